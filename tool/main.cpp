// vwks: converts worksheets of the Vorlan DOS worksheet format to HTML, JSON,
// CSV and text, lists their named ranges and dumps the filter's records.
#include <unistd.h>

#include <cstdio>
#include <set>

#include <CLI/CLI.hpp>

#include "tool/batch.h"
#include "tool/convert.h"
#include "api/output_file.h"
#include "tool/identify.h"
#include "tool/recursive.h"

#ifndef VWKS_VERSION
#define VWKS_VERSION "0"
#endif

namespace vwks::tool {
namespace {

std::string StemOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

int Usage(const std::string& message) {
    std::fputs(("vwks: " + message + "\n").c_str(), stderr);
    return EXIT_USAGE;
}

void AddHostOptions(CLI::App* cmd, HostOptions& host) {
    cmd->add_option("--codepage", host.codePage, help::CODEPAGE)
        ->default_val(437)
        ->check(CLI::Range(1, 65535));
    cmd->add_option("--format-id", host.formatId,
                    help::FORMAT_ID)
        ->check(CLI::IsMember({836, 837, 838}));
    cmd->add_option("--filter", host.filterPath, "The filter library to load (default: $VWKS_FILTER, "
                                                 "else the installed one)")
        ->group("Advanced");
    cmd->add_option("--fail-allocation", host.failAllocation,
                    "Make the host refuse its Nth memory request, to see how a failure is reported")
        ->group("Advanced");
}

}  // namespace

int Main(int argc, char** argv) {
    CLI::App app{"vwks " VWKS_VERSION ": converts Vorlan DOS worksheets (versions 1 and 2) to HTML, JSON, CSV "
                 "and text.\nExit codes: docs/exit-codes.md (installed in share/doc/vwks/; man vwks).", "vwks"};
    app.set_version_flag("--version", std::string("vwks ") + VWKS_VERSION + " (filter " + FindFilter() + ")");
    app.require_subcommand(1);
    app.fallthrough(false);

    // ---- convert ----------------------------------------------------------------
    ConvertOptions convert;
    std::vector<std::string> inputs;
    std::string output, outDir, to;
    std::string range;
    size_t page = 0;
    bool noFormulas = false, noGuard = false;
    unsigned jobs = 1;
    bool recursive = false, skipExisting = false, quiet = false;
    std::string manifestPath;
    CLI::App* cmdConvert = app.add_subcommand("convert", "Convert worksheets to HTML, JSON, CSV, text or XLSX");
    cmdConvert->add_option("FILE", inputs, "Worksheet files (folders with --recursive)")->required();
    auto* optOut = cmdConvert->add_option("-o,--output", output,
                                          "Output file; its extension gives the format (.html .json .csv .txt .xlsx)");
    auto* optDir = cmdConvert->add_option("--out-dir", outDir, "Folder for one output file per input");
    optOut->excludes(optDir);
    cmdConvert->add_option("--to", to, "Output format (default: from -o's extension; html with --out-dir; "
                                       "else text)")
        ->check(CLI::IsMember({"html", "json", "ndjson", "csv", "text", "xlsx"}));
    cmdConvert->add_option("--range", range, help::RANGE);
    cmdConvert->add_option("--page", page, "The page to write as CSV, from 1 (default 1)")->check(CLI::PositiveNumber);
    cmdConvert->add_option("--columns", convert.host.columns, help::COLUMNS)
        ->default_val(64)
        ->check(CLI::IsMember({32, 50, 64}));
    cmdConvert->add_flag("--no-formulas", noFormulas, help::NO_FORMULAS);
    cmdConvert->add_flag("--strict", convert.strict,
                         "Fail a file (exit 12) that gives a warning: cells, columns or named ranges the "
                         "conversion could not carry");
    cmdConvert->add_flag("--no-csv-guard", noGuard,
                         "Leave CSV label texts that begin with = + - @ as they are");
    cmdConvert->add_option("--max-output", convert.maxOutput,
                           help::MAX_OUTPUT)
        ->transform(CLI::AsSizeValue(false))
        ->default_val(DEFAULT_MAX_OUTPUT);
    cmdConvert->add_option("-j,--jobs", jobs, "Files converted at once, by that many worker processes")
        ->default_val(1)
        ->check(CLI::Range(1, 256));
    cmdConvert->add_flag("-r,--recursive", recursive,
                         "The FILE arguments are folders: convert every worksheet under them, found by its "
                         "content whatever its name, into the same paths under --out-dir");
    cmdConvert->add_option("--manifest", manifestPath,
                           "Append a JSON line per input to this file as each finishes: hashes, status, "
                           "outputs (docs/manifest.md)");
    cmdConvert->add_flag("--skip-existing", skipExisting,
                         "Skip an input whose output exists and is not older than it");
    cmdConvert->add_flag("-q,--quiet", quiet, "No progress line and no closing summary");
    AddHostOptions(cmdConvert, convert.host);

    // ---- identify -----------------------------------------------------------------
    HostOptions identifyHost;
    std::vector<std::string> identifyInputs;
    bool identifyJson = false;
    unsigned identifyJobs = 1;
    CLI::App* cmdIdentify = app.add_subcommand(
        "identify", "Tell what each file is: version and format id, protection, pages, extent, named ranges, "
                    "cell records, damage (no conversion)");
    cmdIdentify->add_option("FILE", identifyInputs, "Files to look at")->required();
    cmdIdentify->add_flag("--json", identifyJson, "One JSON object a line (docs/identify.md)");
    cmdIdentify->add_option("-j,--jobs", identifyJobs, "Files looked at at once, each in a worker process")
        ->default_val(1)
        ->check(CLI::Range(1, 256));
    AddHostOptions(cmdIdentify, identifyHost);

    // ---- ranges -------------------------------------------------------------------
    HostOptions rangesHost;
    std::string rangesInput;
    bool rangesJson = false;
    CLI::App* cmdRanges = app.add_subcommand("ranges", "List a worksheet's named ranges");
    cmdRanges->add_option("FILE", rangesInput, "Worksheet file")->required();
    cmdRanges->add_flag("--json", rangesJson, "Write the list as JSON");
    AddHostOptions(cmdRanges, rangesHost);

    // ---- dump ---------------------------------------------------------------------
    ConvertOptions dump;
    std::string dumpInput, dumpOutput, dumpRange;
    bool dumpNoFormulas = false;
    CLI::App* cmdDump = app.add_subcommand("dump", "Write the filter's record stream, one JSON object a line");
    cmdDump->add_option("FILE", dumpInput, "Worksheet file")->required();
    cmdDump->add_option("-o,--output", dumpOutput, "Output file (default: standard output)");
    cmdDump->add_option("--range", dumpRange, "Named range to convert, by name or index");
    cmdDump->add_option("--columns", dump.host.columns, help::COLUMNS)
        ->default_val(64)
        ->check(CLI::IsMember({32, 50, 64}));
    cmdDump->add_flag("--no-formulas", dumpNoFormulas, help::NO_FORMULAS);
    cmdDump->add_option("--max-output", dump.maxOutput, "Largest output allowed, in bytes; K, M, G suffixes")
        ->transform(CLI::AsSizeValue(false))
        ->default_val(DEFAULT_MAX_OUTPUT);
    AddHostOptions(cmdDump, dump.host);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? EXIT_OK : EXIT_USAGE;
    }

    const bool progress = isatty(STDERR_FILENO) != 0;

    if (cmdConvert->parsed()) {
        convert.host.formulas = !noFormulas;
        convert.csvGuard = !noGuard;
        if (!range.empty()) convert.range = range;
        if (page != 0) convert.pages = {{page, page}};
        convert.today = TodayText();
        std::optional<Format> format;
        if (!to.empty()) format = FormatByName(to);
        std::vector<Job> list;
        std::vector<std::string> walkErrors;
        if (recursive) {
            if (outDir.empty()) return Usage("--recursive needs --out-dir");
            if (!format) format = Format::Html;
            TreeWalk walk = WalkTrees(inputs, outDir, FormatExtension(*format));
            if (walk.usage) return Usage(*walk.usage);
            walkErrors = std::move(walk.errors);
            for (FoundFile& f : walk.files) {
                Job job(f.path, f.output);
                job.name = f.relative;
                job.root = f.root;
                job.onlyWorksheets = true;
                job.makeFolders = true;
                job.skip = f.skip;
                list.push_back(std::move(job));
            }
        } else if (!output.empty()) {
            if (inputs.size() != 1) return Usage("-o takes one input file; use --out-dir for several");
            if (!format) format = FormatByExtension(output);
            if (!format) return Usage("cannot tell the format of " + output + " from its extension; give --to");
            list.push_back(Job{inputs[0], output, ""});
        } else if (!outDir.empty()) {
            if (!format) format = Format::Html;
            std::set<std::string> seen;
            for (const std::string& in : inputs) {
                std::string out = outDir + "/" + StemOf(in) + "." + FormatExtension(*format);
                if (!seen.insert(out).second) return Usage("two inputs would both write " + out);
                list.push_back(Job{in, out, ""});
            }
        } else {
            if (!format) format = Format::Text;
            if (inputs.size() > 1 && *format != Format::Text)
                return Usage("several files to standard output: give --out-dir");
            // A workbook is binary: it goes to a file or a pipe, not a terminal.
            if (*format == Format::Xlsx && isatty(STDOUT_FILENO) != 0)
                return Usage("an XLSX workbook is not for a terminal: give -o FILE.xlsx");
            for (const std::string& in : inputs)
                list.push_back(Job{in, "", inputs.size() > 1 ? "==> " + in + " <==\n" : ""});
        }
        convert.format = *format;
        BatchOptions batch;
        batch.workers = jobs;
        batch.progress = progress && !quiet && list.size() > 1;
        batch.summary = !quiet && (list.size() > 1 || recursive || !manifestPath.empty());
        batch.skipExisting = skipExisting;
        batch.manifest = manifestPath;
        batch.maxOutput = convert.maxOutput;
        for (const std::string& line : walkErrors) std::fputs(line.c_str(), stderr);
        const int code =
            RunBatch(list, [&convert](const Job& job, doc::OutputSink& out) { return ConvertFile(job.input, convert, out); },
                     batch);
        if (walkErrors.empty() || code == EXIT_NOT_READABLE) return code;
        return code == EXIT_OK ? EXIT_NOT_READABLE : EXIT_SEVERAL;
    }

    if (cmdIdentify->parsed()) {
        std::vector<Job> list;
        for (const std::string& in : identifyInputs) list.push_back(Job{in, "", ""});
        BatchOptions batch;
        batch.workers = identifyJobs;
        batch.failureLines = false;
        return RunBatch(
            list, [&](const Job& job, doc::OutputSink&) { return IdentifyOne(job.input, identifyHost, identifyJson); },
            batch);
    }

    if (cmdRanges->parsed()) {
        std::vector<Job> list = {Job{rangesInput, "", ""}};
        return RunBatch(
            list,
            [&](const Job& job, doc::OutputSink& out) { return ListRanges(job.input, rangesHost, rangesJson, out); },
            {});
    }

    if (cmdDump->parsed()) {
        dump.host.formulas = !dumpNoFormulas;
        if (!dumpRange.empty()) dump.range = dumpRange;
        std::vector<Job> list = {Job{dumpInput, dumpOutput, ""}};
        BatchOptions batch;
        batch.maxOutput = dump.maxOutput;
        return RunBatch(
            list, [&](const Job& job, doc::OutputSink& out) { return DumpRecords(job.input, dump, out); }, batch);
    }
    return EXIT_USAGE;
}

}  // namespace vwks::tool

int main(int argc, char** argv) { return vwks::tool::Main(argc, argv); }
