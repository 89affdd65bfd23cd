// vwks: converts worksheets of the Vorlan DOS worksheet format to HTML, JSON,
// CSV and text, lists their named ranges and dumps the filter's records.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <map>
#include <set>

#include <CLI/CLI.hpp>

#include "api/output_file.h"
#include "tool/arguments.h"
#include "tool/batch.h"
#include "tool/convert.h"
#include "tool/identify.h"
#include "tool/recursive.h"

#ifndef VWKS_VERSION
// Must be a string literal, since Run joins it to its neighbours at compile time; this value
// serves a build that defines none.
#define VWKS_VERSION "0"
#endif

namespace vwks::tool {
namespace {

// The file name without its folder and last extension: "in/q1.old.wks" gives "q1.old". A dot in
// first place is kept as part of the name, so ".wks" stays ".wks" instead of becoming empty. Run
// builds the names under --out-dir from it.
std::string StemOf(const std::string& path) {
    if (api::IsStandardInput(path)) return "stdin";
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// Prints the one line and returns the code, so that a check in Run can end with "return
// Usage(...)".
int Usage(const std::string& message) {
    std::fputs(("vwks: " + message + "\n").c_str(), stderr);
    return EXIT_USAGE;
}

// The options every subcommand shares; the code page and the input bound
// are read as text and checked after the parse (CheckHostOptions).
struct HostText {
    // The default goes through ParseCodePage just as a given value does, so host.codePage is set
    // from here whenever CheckHostOptions succeeds.
    std::string codePage = "437";
    // Empty means not given: host.maxInput then keeps the value HostOptions starts with.
    std::string maxInput;
};

// The options are bound by reference and filled in during app.parse, so host and text must live at
// least until the parse is over. Each subcommand passes its own pair, which keeps one subcommand's
// values out of another's.
void AddHostOptions(CLI::App* cmd, HostOptions& host, HostText& text) {
    cmd->add_option("--codepage", text.codePage, help::CODEPAGE)->default_str("437");
    cmd->add_option("--format-id", host.formatId,
                    help::FORMAT_ID)
        ->check(OneOf({836, 837, 838}));
    cmd->add_option("--max-input", text.maxInput,
                    "Largest worksheet read from standard input (FILE \"-\"), in bytes; K, M, G suffixes "
                    "(default 256M)");
    cmd->add_option("--filter", host.filterPath, "The filter library to load (default: $VWKS_FILTER, "
                                                 "else the installed one)")
        ->group("Advanced");
    cmd->add_option("--fail-allocation", host.failAllocation,
                    "Make the host refuse its Nth memory request, to see how a failure is reported")
        ->check(WholeNumber(1, UINT32_MAX))
        ->group("Advanced");
}

// Call it after the parse and before host is used: until then codePage and maxInput do not reflect
// the command line. Returns the message for Usage, or nothing when both texts are good. The code
// page is checked first, so with two bad values only that one is reported.
std::optional<std::string> CheckHostOptions(HostOptions& host, const HostText& text) {
    std::string error;
    const std::optional<uint16_t> page = ParseCodePage(text.codePage, error);
    if (!page) return error;
    host.codePage = *page;
    if (!text.maxInput.empty()) {
        const std::optional<uint64_t> bound = ParseSize(text.maxInput, "--max-input", error);
        if (!bound) return error;
        host.maxInput = *bound;
    }
    return std::nullopt;
}

// The byte bound of --max-output, checked; the default when not given.
std::optional<std::string> CheckMaxOutput(const std::string& text, uint64_t& bound) {
    // bound is left alone here, so the default is whatever the caller put in it beforehand.
    if (text.empty()) return std::nullopt;
    std::string error;
    const std::optional<uint64_t> n = ParseSize(text, "--max-output", error);
    if (!n) return error;
    bound = *n;
    return std::nullopt;
}

// What an output path is, for choosing its format and for the checks below.
bool IsSpecialFile(const std::string& path) {
    struct stat info {};
    // A path that stat cannot find is not special, so a new output file with an unknown extension
    // still has to name its format. /dev/null and a FIFO give true.
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// An output that is an input would be lost the moment it is written: each
// job's file, and standard output when a job writes there, against every
// input, links followed. Refused before anything runs.
std::optional<std::string> OutputIsAnInput(const std::vector<Job>& jobs) {
    // Each file is looked at once (a batch may hold many thousands): the
    // inputs by device and inode, then each output against them.
    std::map<std::pair<dev_t, ino_t>, const std::string*> inputs;
    for (const Job& job : jobs) {
        struct stat info {};
        if (!api::IsStandardInput(job.input) && stat(job.input.c_str(), &info) == 0) {
            // Device and inode together identify a file whatever name or link leads to it. When
            // two inputs are the same file, emplace keeps the first, and that name appears in the
            // message. The map points into jobs, which must not change while it is in use.
            inputs.emplace(std::make_pair(info.st_dev, info.st_ino), &job.input);
        }
    }
    struct stat standardOutput {};
    const bool haveStdout = fstat(STDOUT_FILENO, &standardOutput) == 0;
    for (const Job& job : jobs) {
        const bool toStdout = job.output.empty() || job.output == "-";
        struct stat info {};
        // An output that does not exist yet cannot be an input, so a failed stat passes the job
        // over. The same goes for a standard output that fstat could not describe.
        if (toStdout ? !haveStdout : stat(job.output.c_str(), &info) != 0) continue;
        if (toStdout) info = standardOutput;
        // With input a.wks and -o b.html, where b.html is a symbolic link to a.wks, stat gives the
        // inode of a.wks for both names and the lookup finds it.
        const auto found = inputs.find(std::make_pair(info.st_dev, info.st_ino));
        if (found == inputs.end()) continue;
        const std::string& in = *found->second;
        return toStdout ? "standard output is the input " + in + " itself"
                        : "the output " + job.output + " is the input " + in + " itself";
    }
    return std::nullopt;
}

// A closed standard descriptor gets /dev/null, read-only: a file opened
// later cannot take its number, and writes to a closed standard output still
// fail as they should.
void KeepStandardDescriptors() {
    // Goes upward because open returns the lowest free number. If 0 is open and 1 is closed, open
    // returns 1, which is already the number wanted, and the descriptor is simply left open.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0 && null != fd) {
            // Covers the case where open returned another number: the copy takes the wanted one
            // and the extra descriptor is closed.
            dup2(null, fd);
            close(null);
        }
    }
}

// Declared here because Main, which must be outside the unnamed namespace, calls it before its
// definition.
int Run(int argc, char** argv);

}  // namespace

// Every failure is one line and an exit code, memory refused included.
int Main(int argc, char** argv) {
    // Comes before anything that opens a file, since a file opened earlier could already have
    // taken number 0, 1 or 2.
    KeepStandardDescriptors();
    api::RemoveTemporaryFilesOnSignals();
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to come first. The text is a
        // plain literal because joining strings here would ask for memory again.
        std::fputs("vwks: out of memory\n", stderr);
        return EXIT_NO_MEMORY;
    } catch (const std::exception& e) {
        // OneLine is applied because the text of an exception may hold line breaks, and a failure
        // is to stay on one line.
        std::fputs(("vwks: internal error: " + OneLine(e.what()) + "\n").c_str(), stderr);
        return EXIT_SEVERAL;
    }
}

namespace {

// Works in three stages. First it binds the options of each subcommand to local variables, then
// app.parse fills them, then the block of the subcommand that was given checks them, builds a list
// of Jobs and passes it to RunBatch. Checks that need more than one option come after the parse,
// and they all return before RunBatch, so a usage error leaves no output behind.
int Run(int argc, char** argv) {
    CLI::App app{"vwks " VWKS_VERSION ": converts Vorlan DOS worksheets (versions 1 and 2) to HTML, JSON, CSV "
                 "and text.\nExit codes: docs/exit-codes.md (installed in share/doc/vwks/; man vwks).", "vwks"};
    // The text is built before the parse, so it names the filter that FindFilter gives, not one
    // passed with --filter.
    app.set_version_flag("--version", std::string("vwks ") + VWKS_VERSION + " (filter " + FindFilter() + ")");
    app.require_subcommand(1);
    // An option that a subcommand does not know is an error there and is not tried against the
    // main app.
    app.fallthrough(false);

    // ---- convert ----------------------------------------------------------------
    ConvertOptions convert;
    std::vector<std::string> inputs;
    std::string output, outDir, to;
    std::string range;
    std::string pageText, maxOutputText;
    HostText convertText;
    bool noFormulas = false, noGuard = false;
    unsigned jobs = 1;
    bool recursive = false, skipExisting = false, quiet = false;
    std::string manifestPath;
    CLI::App* cmdConvert = app.add_subcommand("convert", "Convert worksheets to HTML, JSON, CSV, text or XLSX");
    cmdConvert->add_option("FILE", inputs, "Worksheet files (folders with --recursive)")->required();
    auto* optOut = cmdConvert->add_option("-o,--output", output,
                                          "Output file; its extension gives the format (.html .json .csv .txt .xlsx)");
    auto* optDir = cmdConvert->add_option("--out-dir", outDir, "Folder for one output file per input");
    // The parser refuses -o together with --out-dir, so the branches below never have to choose
    // between them.
    optOut->excludes(optDir);
    cmdConvert->add_option("--to", to, "Output format (default: from -o's extension; html with --out-dir; "
                                       "else text)")
        ->check(CLI::IsMember({"html", "json", "ndjson", "csv", "text", "xlsx"}));
    cmdConvert->add_option("--range", range, help::RANGE);
    cmdConvert->add_option("--page", pageText,
                           "The pages to write, from 1: 2, 1,3 or 2-4 (default: every page; a CSV file holds one)");
    cmdConvert->add_option("--columns", convert.host.columns, help::COLUMNS)
        ->default_val(64)
        ->check(OneOf({32, 50, 64}));
    cmdConvert->add_flag("--no-formulas", noFormulas, help::NO_FORMULAS);
    cmdConvert->add_flag("--strict", convert.strict,
                         "Fail a file (exit 12) that gives a warning: cells, columns or named ranges the "
                         "conversion could not carry");
    cmdConvert->add_flag("--no-csv-guard", noGuard,
                         "Leave CSV texts that begin with = + - @, a tab or a carriage return as they are");
    std::string csvValues = "raw", delimiter = ",";
    cmdConvert->add_option("--values", csvValues,
                           "CSV fields: raw (numbers as numbers, dates and times in ISO 8601, labels as text) "
                           "or shown (the texts the worksheet shows)")
        ->check(CLI::IsMember({"raw", "shown"}))
        ->capture_default_str();
    cmdConvert->add_option("--delimiter", delimiter, "CSV field separator: one character, or \\t for a tab")
        ->capture_default_str();
    cmdConvert->add_flag("--bom", convert.csvBom, "Begin a CSV file with a UTF-8 byte order mark");
    cmdConvert->add_flag("--skip-hidden", convert.skipHidden,
                         "Leave hidden columns out of a CSV file (they are kept with their values otherwise)");
    cmdConvert->add_option("--max-output", maxOutputText,
                           "Largest output written, in bytes; K, M, G suffixes (default 256M)");
    cmdConvert->add_option("-j,--jobs", jobs, "Files converted at once, by that many worker processes")
        ->default_val(1)
        ->check(WholeNumber(1, 256));
    cmdConvert->add_flag("-r,--recursive", recursive,
                         "The FILE arguments are folders: convert every worksheet under them, found by its "
                         "content whatever its name, into the same paths under --out-dir");
    cmdConvert->add_option("--manifest", manifestPath,
                           "Append a JSON line per input to this file as each finishes: hashes, status, "
                           "outputs (docs/manifest.md)");
    cmdConvert->add_flag("--skip-existing", skipExisting,
                         "Skip an input whose output exists and is not older than it");
    cmdConvert->add_flag("-q,--quiet", quiet, "No progress line and no closing summary");
    AddHostOptions(cmdConvert, convert.host, convertText);

    // ---- identify -----------------------------------------------------------------
    HostOptions identifyHost;
    HostText identifyText;
    std::vector<std::string> identifyInputs;
    bool identifyJson = false;
    unsigned identifyJobs = 1;
    std::string identifyMaxOutput;
    uint64_t identifyBound = DEFAULT_MAX_OUTPUT;
    CLI::App* cmdIdentify = app.add_subcommand(
        "identify", "Tell what each file is: version and format id, protection, pages, extent, named ranges, "
                    "cell records, damage (no conversion)");
    cmdIdentify->add_option("FILE", identifyInputs, "Files to look at")->required();
    cmdIdentify->add_flag("--json", identifyJson, "One JSON object a line (docs/identify.md)");
    cmdIdentify->add_option("--max-output", identifyMaxOutput,
                            "Largest output written for each file, in bytes; K, M, G suffixes (default 256M)");
    cmdIdentify->add_option("-j,--jobs", identifyJobs, "Files looked at at once, each in a worker process")
        ->default_val(1)
        ->check(WholeNumber(1, 256));
    AddHostOptions(cmdIdentify, identifyHost, identifyText);

    // ---- ranges -------------------------------------------------------------------
    HostOptions rangesHost;
    HostText rangesText;
    std::string rangesInput, rangesMaxOutput;
    uint64_t rangesBound = DEFAULT_MAX_OUTPUT;
    bool rangesJson = false;
    CLI::App* cmdRanges = app.add_subcommand("ranges", "List a worksheet's named ranges");
    cmdRanges->add_option("FILE", rangesInput, "Worksheet file")->required();
    cmdRanges->add_flag("--json", rangesJson, "Write the list as JSON");
    cmdRanges->add_option("--max-output", rangesMaxOutput,
                          "Largest output written, in bytes; K, M, G suffixes (default 256M)");
    AddHostOptions(cmdRanges, rangesHost, rangesText);

    // ---- dump ---------------------------------------------------------------------
    ConvertOptions dump;
    std::string dumpInput, dumpOutput, dumpRange, dumpMaxOutput;
    HostText dumpText;
    bool dumpNoFormulas = false;
    CLI::App* cmdDump = app.add_subcommand("dump", "Write the filter's record stream, one JSON object a line");
    cmdDump->add_option("FILE", dumpInput, "Worksheet file")->required();
    cmdDump->add_option("-o,--output", dumpOutput, "Output file (default: standard output)");
    cmdDump->add_option("--range", dumpRange, "Named range to convert, by name or index");
    cmdDump->add_option("--columns", dump.host.columns, help::COLUMNS)
        ->default_val(64)
        ->check(OneOf({32, 50, 64}));
    cmdDump->add_flag("--no-formulas", dumpNoFormulas, help::NO_FORMULAS);
    cmdDump->add_option("--max-output", dumpMaxOutput,
                        "Largest output written, in bytes; K, M, G suffixes (default 256M)");
    AddHostOptions(cmdDump, dump.host, dumpText);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and the version go to standard output; an error is one line.
        if (e.get_exit_code() == 0) {
            // Help and version requests also arrive as a ParseError, with exit code 0, and
            // app.exit prints their text. Output is buffered, so a full disk or a closed
            // descriptor may show only at the flush; without it ferror could still report success.
            app.exit(e);
            std::fflush(stdout);
            return ferror(stdout) != 0 ? EXIT_NOT_WRITABLE : EXIT_OK;
        }
        return Usage(OneLine(e.what()));
    }

    const bool progress = isatty(STDERR_FILENO) != 0;

    if (cmdConvert->parsed()) {
        if (auto error = CheckHostOptions(convert.host, convertText)) return Usage(*error);
        if (auto error = CheckMaxOutput(maxOutputText, convert.maxOutput)) return Usage(*error);
        // Asks whether the option was given, not whether its text is empty, so an empty --page
        // value reaches ParsePages instead of silently meaning every page.
        if (cmdConvert->count("--page") != 0) {
            std::string error;
            auto pages = ParsePages(pageText, error);
            if (!pages) return Usage(error);
            convert.pages = std::move(*pages);
        }
        convert.host.formulas = !noFormulas;
        convert.csvGuard = !noGuard;
        convert.csvShown = csvValues == "shown";
        // A shell usually passes \t as two characters, a backslash and a t, so that spelling is
        // turned into a real tab before the length check. The word tab is taken as well.
        if (delimiter == "\\t" || delimiter == "tab") delimiter = "\t";
        // The length is counted in bytes, so an empty value and a character of several UTF-8 bytes
        // are both refused. A quote or a line end would be confused with CSV's own quoting and row
        // ends.
        if (delimiter.size() != 1 || delimiter == "\"" || delimiter == "\r" || delimiter == "\n") {
            return Usage("--delimiter takes one character other than a quote or a line end, not \"" + delimiter + "\"");
        }
        convert.csvDelimiter = delimiter[0];
        if (!range.empty()) convert.range = range;
        // Taken once before the batch, so that a run that passes midnight gives the same text to
        // every file.
        convert.today = TodayText();
        // The first job to read standard input uses it up, and a second \"-\" would find nothing
        // left.
        size_t fromStdin = 0;
        for (const std::string& in : inputs) fromStdin += api::IsStandardInput(in) ? 1 : 0;
        if (fromStdin > 1) return Usage("standard input (\"-\") can be read once only");
        std::optional<Format> format;
        if (!to.empty()) format = FormatByName(to);
        std::vector<Job> list;
        std::vector<std::string> walkErrors;
        if (recursive) {
            // Since -o excludes --out-dir, this also turns away --recursive with -o.
            if (outDir.empty()) return Usage("--recursive needs --out-dir");
            if (!format) format = Format::Html;
            TreeWalk walk = WalkTrees(inputs, outDir, FormatExtension(*format));
            // The walk reports two kinds of trouble. A usage error ends the run here, while the
            // errors met under the folders are kept, printed before the batch starts and counted
            // in the exit code at the end.
            if (walk.usage) return Usage(*walk.usage);
            walkErrors = std::move(walk.errors);
            for (FoundFile& f : walk.files) {
                Job job(f.path, f.output);
                job.name = f.relative;
                job.root = f.root;
                job.onlyWorksheets = true;
                job.makeFolders = true;
                job.skip = f.skip;
                // A CSV file holds one page, so such a job writes its own files through
                // ConvertPages instead of the batch's sink.
                job.filePerPage = *format == Format::Csv;
                list.push_back(std::move(job));
            }
        } else if (!output.empty()) {
            if (inputs.size() != 1) return Usage("-o takes one input file; use --out-dir for several");
            // The format is settled in this order: --to, the extension, then text for standard
            // output or a special file. So \"-o a.json\" gives JSON, \"-o -\" gives text, and a
            // regular or new file whose extension names no format is refused unless --to is given.
            const std::optional<Format> named = output == "-" ? std::nullopt : FormatByExtension(output);
            // Reached only when both sources name a format: \"-o a.csv --to html\" stops here
            // instead of putting HTML in a file called .csv.
            if (format && named && *format != *named) {
                return Usage("-o " + output + " names " + FormatName(*named) + " output but --to is " + to);
            }
            if (!format) format = named;
            // Standard output and a device or FIFO have no extension to go by.
            if (!format && (output == "-" || IsSpecialFile(output))) format = Format::Text;
            if (!format) return Usage("cannot tell the format of " + output + " from its extension; give --to");
            if (*format == Format::Xlsx && output == "-" && isatty(STDOUT_FILENO) != 0)
                return Usage("an XLSX workbook is not for a terminal: give -o FILE.xlsx");
            list.push_back(Job{inputs[0], output, ""});
        } else if (!outDir.empty()) {
            if (!format) format = Format::Html;
            std::set<std::string> seen;
            for (const std::string& in : inputs) {
                std::string out = outDir + "/" + StemOf(in) + "." + FormatExtension(*format);
                // Folders and extensions are dropped from the names, so a/x.wks and b/x.wks would
                // both become x.html under --out-dir. The set catches this before the first one
                // could be overwritten by the second.
                if (!seen.insert(out).second) return Usage("two inputs would both write " + out);
                Job job(in, out, "");
                job.makeFolders = true;
                job.filePerPage = *format == Format::Csv;  // a file for each page
                list.push_back(std::move(job));
            }
        } else {
            if (!format) format = Format::Text;
            // Only text can be joined end to end with a heading between files; several JSON or
            // XLSX outputs in a row would not form one valid document.
            if (inputs.size() > 1 && *format != Format::Text)
                return Usage("several files to standard output: give --out-dir");
            // A workbook is binary: it goes to a file or a pipe, not a terminal.
            if (*format == Format::Xlsx && isatty(STDOUT_FILENO) != 0)
                return Usage("an XLSX workbook is not for a terminal: give -o FILE.xlsx");
            // The heading is added only when there are several inputs, so a single file gives its
            // text and nothing else.
            for (const std::string& in : inputs)
                list.push_back(Job{in, "", inputs.size() > 1 ? "==> " + in + " <==\n" : ""});
        }
        // Every branch above has either set format or returned, so it holds a value here.
        convert.format = *format;
        // Has to come after the list is complete and before RunBatch, because it compares each
        // output with the inputs of all jobs, not just its own.
        if (auto error = OutputIsAnInput(list)) return Usage(*error);
        BatchOptions batch;
        batch.workers = jobs;
        // The progress line needs a terminal on standard error and more than one job. The summary
        // does not need a terminal, and a recursive run or a manifest brings it even for a single
        // job; --quiet turns off both.
        batch.progress = progress && !quiet && list.size() > 1;
        batch.summary = !quiet && (list.size() > 1 || recursive || !manifestPath.empty());
        batch.skipExisting = skipExisting;
        batch.manifest = manifestPath;
        batch.maxOutput = convert.maxOutput;
        // Both lambdas hold convert by reference. It must be complete by now, and it outlives the
        // batch because RunBatch returns before Run does.
        batch.pageFiles = [&convert](const Job& job, const std::function<bool(const std::string&)>& fresh) {
            return PageFiles(job.input, job.output, convert, fresh);
        };
        for (const std::string& line : walkErrors) std::fputs(line.c_str(), stderr);
        const int code =
            RunBatch(list,
                     [&convert](const Job& job, doc::OutputSink& out) {
                         return job.filePerPage ? ConvertPages(job.input, job.output, convert)
                                                : ConvertFile(job.input, convert, out);
                     },
                     batch);
        // Joins the walk's errors with the batch's code. If all files converted but a folder could
        // not be read, the result is EXIT_NOT_READABLE; if the batch also failed with some other
        // code, it is EXIT_SEVERAL. A batch that itself ended in EXIT_NOT_READABLE keeps that
        // code, since both failures are of one kind.
        if (walkErrors.empty() || code == EXIT_NOT_READABLE) return code;
        return code == EXIT_OK ? EXIT_NOT_READABLE : EXIT_SEVERAL;
    }

    if (cmdIdentify->parsed()) {
        if (auto error = CheckHostOptions(identifyHost, identifyText)) return Usage(*error);
        if (auto error = CheckMaxOutput(identifyMaxOutput, identifyBound)) return Usage(*error);
        std::vector<Job> list;
        size_t fromStdin = 0;
        for (const std::string& in : identifyInputs) {
            fromStdin += api::IsStandardInput(in) ? 1 : 0;
            list.push_back(Job{in, "", ""});
        }
        if (fromStdin > 1) return Usage("standard input (\"-\") can be read once only");
        BatchOptions batch;
        batch.workers = identifyJobs;
        batch.maxOutput = identifyBound;
        // IdentifyOne gives an output line for a file that failed as well, so a separate failure
        // line would report it twice.
        batch.failureLines = false;
        return RunBatch(
            list, [&](const Job& job, doc::OutputSink&) { return IdentifyOne(job.input, identifyHost, identifyJson); },
            batch);
    }

    if (cmdRanges->parsed()) {
        if (auto error = CheckHostOptions(rangesHost, rangesText)) return Usage(*error);
        if (auto error = CheckMaxOutput(rangesMaxOutput, rangesBound)) return Usage(*error);
        std::vector<Job> list = {Job{rangesInput, "", ""}};
        // The job has no output path, so this compares standard output with the worksheet, as when
        // it is redirected onto the file being listed.
        if (auto error = OutputIsAnInput(list)) return Usage(*error);
        BatchOptions batch;
        batch.maxOutput = rangesBound;
        return RunBatch(
            list,
            [&](const Job& job, doc::OutputSink& out) { return ListRanges(job.input, rangesHost, rangesJson, out); },
            batch);
    }

    if (cmdDump->parsed()) {
        if (auto error = CheckHostOptions(dump.host, dumpText)) return Usage(*error);
        if (auto error = CheckMaxOutput(dumpMaxOutput, dump.maxOutput)) return Usage(*error);
        dump.host.formulas = !dumpNoFormulas;
        if (!dumpRange.empty()) dump.range = dumpRange;
        std::vector<Job> list = {Job{dumpInput, dumpOutput, ""}};
        // Covers both forms: the file named by -o, or standard output when dumpOutput is empty.
        if (auto error = OutputIsAnInput(list)) return Usage(*error);
        BatchOptions batch;
        batch.maxOutput = dump.maxOutput;
        return RunBatch(
            list, [&](const Job& job, doc::OutputSink& out) { return DumpRecords(job.input, dump, out); }, batch);
    }
    // require_subcommand(1) makes the parse fail when no subcommand is given, so one of the blocks
    // above has normally returned already.
    return EXIT_USAGE;
}

}  // namespace

}  // namespace vwks::tool

int main(int argc, char** argv) { return vwks::tool::Main(argc, argv); }
