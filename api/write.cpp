// Write and ConvertFile: a Book through the renderers into a stream or a
// file, with the command's formats and bounds.
#include "vwks/write.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <cstdlib>
#include <new>
#include <deque>
#include <functional>
#include <set>
#include <sstream>

#include "api/book_document.h"
#include "api/document_reader.h"
#include "api/output_file.h"
#include "api/page_files.h"
#include "api/stream_convert.h"
#include "document/render.h"
#ifdef VWKS_XLSX
#include "document/xlsx/xlsx_stream.h"
#endif
#include "vwks/error.h"
#include "vwks/read.h"

#ifndef VWKS_VERSION
// Without a version from the build, Generator() gives "vwks 0".
#define VWKS_VERSION "0"
#endif

namespace vwks {
namespace {

// name is what FormatByName matches; extension has no dot. The two differ for text: "text" and
// "txt".
struct FormatEntry {
    OutputFormat format;
    const char* name;
    const char* extension;
};

// The order is the one OutputFormats returns, and EntryOf falls back on a row by its index, so a
// row added before Text must change that index too.
constexpr FormatEntry FORMATS[] = {
    {OutputFormat::Html, "html", "html"},
    {OutputFormat::Json, "json", "json"},
    {OutputFormat::Ndjson, "ndjson", "ndjson"},
    {OutputFormat::Csv, "csv", "csv"},
    {OutputFormat::Text, "text", "txt"},
    {OutputFormat::Xlsx, "xlsx", "xlsx"},
};

const FormatEntry& EntryOf(OutputFormat format) {
    for (const FormatEntry& e : FORMATS) {
        if (e.format == format) return e;
    }
    // Row 4 is Text, the same fallback that MakeRenderer uses.
    return FORMATS[4];
}

// The seconds since 1970 that SOURCE_DATE_EPOCH gives, if it is set.
[[maybe_unused]] std::optional<int64_t> SourceDateEpoch() {
    // An empty variable counts as unset. The only caller is the workbook renderer's factory, so a
    // build without VWKS_XLSX leaves this function unused.
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0') return std::nullopt;
    return static_cast<int64_t>(std::strtoll(epoch, nullptr, 10));
}

#ifdef VWKS_XLSX
// The workbook's renderer: the writer's own file goes to the sink at the end.
std::unique_ptr<doc::xlsx::XlsxStreamRenderer> MakeXlsx(doc::OutputSink& out, const doc::RenderOptions& render) {
    doc::xlsx::XlsxOptions options;
    // Without SOURCE_DATE_EPOCH this stays empty and the workbook writer gets no time from here.
    options.created = SourceDateEpoch();
    options.generator = Generator();
    return doc::xlsx::MakeXlsxRenderer(out, render, options);
}
#else
// This build has no workbook writer.
[[noreturn]] void NoXlsx() { throw Error(EXIT_USAGE, "this build of vwks writes no XLSX"); }
#endif

// A sink over a C++ stream: each buffer goes to the stream and is checked.
class StreamSink final : public doc::OutputSink {
public:
    // Keeps a reference, so the stream must outlive the sink. The bound is the base class's to
    // keep.
    StreamSink(std::ostream& out, uint64_t bound) : OutputSink(bound), out_(out) {}

protected:
    bool Deliver(std::string_view bytes, std::string& error) override {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A stream's failed state lasts until it is cleared, so after one refused write the later
        // ones report failure too.
        if (!out_) error = "the stream refused the output";
        return static_cast<bool>(out_);
    }
    bool Finish(std::string& error) override {
        // Bytes may still sit in the stream's buffer; the flush brings out a failure the earlier
        // writes did not show.
        out_.flush();
        if (!out_) error = "the stream refused the output";
        return static_cast<bool>(out_);
    }

private:
    std::ostream& out_;
};

// A failed sink as the library's error.
[[noreturn]] void ThrowSinkFailure(const doc::OutputSink& out, const std::string& name) {
    // Passing the bound has its own exit code, so a caller can tell it from a refused write.
    if (out.GetState() == doc::OutputSink::State::TooLarge) throw Error(EXIT_TOO_LARGE, api::TooLargeMessage(out.Bound()));
    throw Error(EXIT_NOT_WRITABLE, "cannot write " + name + ": " + out.Error());
}

// Why a worksheet of several pages cannot go to one CSV file.
std::string SeveralPagesMessage() {
    // Shared by WriteDocument and OnePageGuard, so a finished book and a running conversion give
    // the same advice.
    return "the worksheet has several pages and a CSV file holds one: give --page N for one of them, "
           "or --out-dir for a file each";
}

// Highest() is compared with a count, so pages are numbered from 1: asking for page 5 of a
// conversion with 3 tables throws "no page 5: the conversion has 3". Callers that stream can ask
// only after the reading, when the count is known.
void CheckPages(const doc::RenderOptions& render, size_t tables) {
    const size_t highest = render.pages.Highest();
    if (highest > tables) {
        throw Error(EXIT_NO_SUCH_RANGE,
                    "no page " + std::to_string(highest) + ": the conversion has " + std::to_string(tables));
    }
}

// The whole document is at hand here, so both page checks come before the first byte of output.
// Only the XLSX branch yields warnings; for the other formats the list comes back empty.
std::vector<std::string> WriteDocument(const doc::Document& d, const WriteOptions& options, std::ostream& stream) {
    const doc::RenderOptions render = api::RenderOptionsOf(options);
    CheckPages(render, d.tables.size());
    if (options.format == OutputFormat::Csv) {
        size_t selected = 0;
        // Selects takes the table's index from 0, while the user's page numbers start at 1.
        for (size_t t = 0; t < d.tables.size(); ++t) selected += render.pages.Selects(t) ? 1 : 0;
        if (selected > 1) throw Error(EXIT_USAGE, SeveralPagesMessage());
    }
    StreamSink out(stream, options.maxOutput);
    std::vector<std::string> warnings;
    try {
        if (options.format == OutputFormat::Xlsx) {
#ifdef VWKS_XLSX
            auto renderer = MakeXlsx(out, render);
            // Replay feeds the finished document to the kind of renderer that a running conversion
            // uses, so both ways share one writer per format.
            doc::Replay(d, *renderer);
            // Asked for after the replay, once the renderer has seen the whole document.
            warnings = renderer->Warnings();
#else
            NoXlsx();
#endif
        } else {
            auto renderer = api::MakeRenderer(options.format, out, render);
            doc::Replay(d, *renderer);
        }
    } catch (const std::bad_alloc&) {
        throw Error(EXIT_NO_MEMORY, "out of memory");
    }
    // Nothing looks at the sink during the replay, so a refused write or a passed bound is turned
    // into an error here.
    if (!out.Close()) ThrowSinkFailure(out, "the output");
    return warnings;
}

}  // namespace

std::vector<OutputFormat> OutputFormats() {
    std::vector<OutputFormat> all;
    for (const FormatEntry& e : FORMATS) all.push_back(e.format);
    return all;
}

// The match is exact and minds case: "csv" is found, "CSV" is not. FormatByExtension, in contrast,
// ignores case.
std::optional<OutputFormat> FormatByName(std::string_view name) {
    for (const FormatEntry& e : FORMATS) {
        if (name == e.name) return e.format;
    }
    return std::nullopt;
}

std::optional<OutputFormat> FormatByExtension(std::string_view path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: in "out.d/report" the dot is at 3 and the
    // slash at 5, so there is no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    std::string ext(path.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Spellings accepted on input that the table does not list, since it holds the one extension
    // used for writing.
    if (ext == "htm") return OutputFormat::Html;
    if (ext == "text") return OutputFormat::Text;
    if (ext == "jsonl") return OutputFormat::Ndjson;
    for (const FormatEntry& e : FORMATS) {
        if (ext == e.extension) return e.format;
    }
    return std::nullopt;
}

const char* FormatName(OutputFormat format) { return EntryOf(format).name; }
const char* FormatExtension(OutputFormat format) { return EntryOf(format).extension; }

std::string TodayText() {
    std::time_t now = std::time(nullptr);
    // The same variable that dates a workbook, so a set value fixes both.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    }
    std::tm parts {};
    // UTC, so the day does not depend on the machine's time zone.
    gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d-%b-%y", &parts);
    std::string text = buffer;
    // The day loses its leading zero: time 0 gives "01-Jan-70" and then "1-Jan-70".
    if (text[0] == '0') text.erase(0, 1);
    return text;
}

std::string Generator() { return std::string("vwks ") + VWKS_VERSION; }

void Write(const Book& book, const WriteOptions& options, std::ostream& out) {
    // Refused before the stream is touched.
    if (!book.document) throw Error(EXIT_USAGE, "the book holds no document");
    WriteDocument(book.document->model, options, out);
}

std::vector<std::string> Convert(const std::string& input, const ReadOptions& read, const WriteOptions& write,
                                 std::ostream& stream) {
    // Building the session reads nothing yet; the input is first touched inside ConvertInto.
    api::Session session(input, api::ToHostOptions(read));
    StreamSink out(stream, write.maxOutput);
    std::vector<std::string> warnings;
    try {
        warnings = api::ConvertInto(session, read, write, out);
    } catch (const Error&) {
        // ConvertInto cannot know what the output is called, so a failure of the sink is worded
        // again here. Other errors pass on unchanged.
        if (out.Failed()) ThrowSinkFailure(out, "the output");
        throw;
    }
    // Closed only after a conversion that succeeded; the last flush can still fail, and that
    // counts as a failed conversion.
    if (!out.Close()) ThrowSinkFailure(out, "the output");
    return warnings;
}

std::vector<std::string> ConvertFile(const std::string& input, const std::string& output, const ReadOptions& read,
                 std::optional<WriteOptions> write) {
    WriteOptions options;
    if (write) {
        // Given options settle the format, even when the output's extension says otherwise; the
        // extension is consulted only without them.
        options = *write;
    } else {
        const std::optional<OutputFormat> format = FormatByExtension(output);
        if (!format) throw Error(EXIT_USAGE, "cannot tell the format of " + output + " from its extension");
        options.format = *format;
    }
    // Comes before the output is opened, so that the input is not replaced by its own conversion.
    // An output that does not exist yet passes.
    if (api::SameFile(input, output)) throw Error(EXIT_USAGE, "the output " + output + " is the input itself");
    std::string error;
    // The output is opened before the input is read, so a target that cannot be written is
    // reported without the cost of a conversion.
    std::unique_ptr<api::OutputFile> file = api::OutputFile::Open(output, options.maxOutput, error);
    if (!file) throw Error(EXIT_NOT_WRITABLE, "cannot write " + output + ": " + error);
    api::Session session(input, api::ToHostOptions(read));
    std::vector<std::string> warnings;
    try {
        warnings = api::ConvertInto(session, read, options, file->Sink());
    } catch (const Error&) {
        if (file->Sink().Failed()) ThrowSinkFailure(file->Sink(), output);
        throw;
    }
    // Reached only after a complete conversion; an error above leaves the function with the file
    // uncommitted.
    if (auto failure = file->Commit()) throw Error(EXIT_NOT_WRITABLE, "cannot write " + output + ": " + *failure);
    return warnings;
}

std::vector<std::string> ConvertToFolder(const std::string& input, const std::string& outputDir,
                                         const std::string& stem, const ReadOptions& read, const WriteOptions& write,
                                         std::vector<std::string>& files);

namespace api {
namespace {

// A CSV file for each page: a page's file opens when its table begins and
// takes its rows; all are committed together once the conversion is done.
class PageFilesRenderer final : public doc::StreamRenderer {
public:
    // A renderer that only names: it opens no file and writes nothing, and
    // Names() gives the paths the conversion would write; it stops at the
    // first path that wanted refuses.
    PageFilesRenderer(std::string input, std::string folder, std::string stem, const doc::RenderOptions& render,
                      uint64_t bound, bool onlyNames = false, std::function<bool(const std::string&)> wanted = {})
        : input_(std::move(input)), folder_(std::move(folder)), stem_(std::move(stem)), render_(render), bound_(bound),
          onlyNames_(onlyNames), wanted_(std::move(wanted)) {}

    // A range over one page gives one file named after the input; a range
    // over several, a file a page named after the page too.
    void BeginDocument(const doc::Document& d) override {
        for (const doc::DocumentRange& r : d.ranges) {
            if (!r.converted) continue;
            uint32_t first = r.range.firstPage, last = r.range.lastPage;
            // Cuts the pages to the active range's last page, as Session::Select does for the
            // origin, so that names follow the pages converted. Pages 1 to 3 with an active range
            // ending at page 1 come down to one page, and so to one plain name.
            if (!d.ranges.empty() && d.ranges[0].index == 0) {
                first = std::min<uint32_t>(first, d.ranges[0].range.lastPage);
                last = std::min<uint32_t>(last, d.ranges[0].range.lastPage);
            }
            // Version 1 stays with a single file whatever its page fields hold.
            perPage_ = d.version == 2 && last > first;
        }
    }

    void BeginTable(const doc::Document& d, size_t index) override {
        // Cleared before the selection is tested, so the rows of a page left out find no file and
        // are dropped by AddRow.
        current_ = nullptr;
        if (!render_.pages.Selects(index)) return;
        // The page number counts from 1 over the whole worksheet: with origin page 2, table 0 is
        // page 3. used_ is carried from page to page, so a name can be checked against earlier
        // ones.
        const std::string name =
            perPage_ ? PageFileStem(stem_, d.tables[index].pageName, d.originPage + index + 1, used_) : stem_;
        const std::string path = folder_ + "/" + name + ".csv";
        // Naming returns with current_ still null, so the table's rows are ignored and no file is
        // opened. The throw for a refused path is caught in PageFilesOf, which then returns an
        // empty list.
        if (onlyNames_) {
            // A file that will not do ends the reading: the conversion must run.
            if (wanted_ && !wanted_(path)) throw Error(EXIT_OK, "not wanted");
            names_.push_back(path);
            return;
        }
        // Tested for each page, as its path is known only when its table begins.
        if (SameFile(input_, path)) throw Error(EXIT_USAGE, "the output " + path + " is the input itself");
        std::string error;
        // The bound applies to each file by itself, not to their sum.
        std::unique_ptr<OutputFile> file = OutputFile::Open(path, bound_, error);
        if (!file) throw Error(EXIT_NOT_WRITABLE, "cannot write " + path + ": " + error);
        doc::RenderOptions options = render_;
        options.pages.ranges.clear();  // each file's renderer writes the one table it is given
        // Stored first, so the file has its final owner before a renderer is built on its sink.
        pages_.push_back(Page{path, std::move(file), nullptr});
        pages_.back().renderer = doc::MakeCsvRenderer(pages_.back().file->Sink(), options);
        current_ = &pages_.back();
        current_->renderer->BeginTable(d, index);
        Check();
    }
    void AddRow(const doc::Document& d, size_t index, const doc::Row& row) override {
        // Null for a page that was not selected, and throughout when only names are wanted.
        if (current_ == nullptr) return;
        current_->renderer->AddRow(d, index, row);
        Check();
    }
    void EndTable(const doc::Document& d, size_t index) override {
        if (current_ != nullptr) current_->renderer->EndTable(d, index);
        current_ = nullptr;
    }

    // Commits every file; the paths written.
    std::vector<std::string> Commit() {
        std::vector<std::string> written;
        // Files are committed in page order. The first failure throws, so the later ones are not
        // committed.
        for (Page& p : pages_) {
            if (auto failure = p.file->Commit()) {
                throw Error(EXIT_NOT_WRITABLE, "cannot write " + p.path + ": " + *failure);
            }
            written.push_back(p.path);
        }
        return written;
    }
    size_t Pages() const { return pages_.size(); }
    const std::vector<std::string>& Names() const { return names_; }

private:
    // The renderer is declared after the file whose sink it writes to, so it is destroyed first,
    // while that sink still exists.
    struct Page {
        std::string path;
        std::unique_ptr<OutputFile> file;
        std::unique_ptr<doc::StreamRenderer> renderer;
    };
    // A page file that failed ends the conversion with its reason.
    void Check() {
        // Needs a current page. BeginTable and AddRow call it right after writing, so a full or
        // refusing file stops the conversion early instead of at the commit.
        const doc::OutputSink& sink = current_->file->Sink();
        if (sink.GetState() == doc::OutputSink::State::TooLarge) throw Error(EXIT_TOO_LARGE, TooLargeMessage(bound_));
        if (sink.Failed()) throw Error(EXIT_NOT_WRITABLE, "cannot write " + current_->path + ": " + sink.Error());
    }

    std::string input_, folder_, stem_;
    doc::RenderOptions render_;
    uint64_t bound_;
    std::deque<Page> pages_;  // stable addresses for current_
    // Points into pages_ and owns nothing; null between tables.
    Page* current_ = nullptr;
    // Set by BeginDocument and read by BeginTable; with no converted range it stays false and the
    // plain stem is used.
    bool perPage_ = false;
    std::set<std::string> used_;
    bool onlyNames_;
    std::function<bool(const std::string&)> wanted_;
    // Filled only when onlyNames_ is set; otherwise the paths come from Commit.
    std::vector<std::string> names_;
};

// A CSV over one output: a second page stops the conversion, before any
// byte of it is written, with the way to choose.
class OnePageGuard final : public doc::StreamRenderer {
public:
    OnePageGuard(std::unique_ptr<doc::StreamRenderer> inner, const doc::PageSelection& pages)
        : inner_(std::move(inner)), pages_(pages) {}
    void BeginDocument(const doc::Document& d) override { inner_->BeginDocument(d); }
    void BeginTable(const doc::Document& d, size_t index) override {
        // Tables that are not selected are not counted, so one chosen page out of five passes. The
        // throw comes before the inner renderer hears of the second selected table.
        if (pages_.Selects(index) && ++tables_ > 1) {
            throw Error(EXIT_USAGE, SeveralPagesMessage());
        }
        inner_->BeginTable(d, index);
    }
    void AddRow(const doc::Document& d, size_t index, const doc::Row& row) override { inner_->AddRow(d, index, row); }
    void EndTable(const doc::Document& d, size_t index) override { inner_->EndTable(d, index); }
    void EndDocument(const doc::Document& d) override { inner_->EndDocument(d); }

private:
    std::unique_ptr<doc::StreamRenderer> inner_;
    // A copy, so the guard does not depend on the caller's options staying alive.
    doc::PageSelection pages_;
    size_t tables_ = 0;
};

}  // namespace

doc::RenderOptions RenderOptionsOf(const WriteOptions& options) {
    doc::RenderOptions render;
    render.csvGuard = options.csvGuard;
    render.csvValues = options.csvShown ? doc::CsvValues::Shown : doc::CsvValues::Raw;
    render.csvDelimiter = options.csvDelimiter;
    render.csvBom = options.csvBom;
    render.skipHidden = options.skipHidden;
    // An empty date means the current day, or the one SOURCE_DATE_EPOCH sets.
    render.today = options.today.empty() ? TodayText() : options.today;
    render.generator = Generator();
    render.pages.ranges = options.pages;
    // A single page joins the list as a range of one, so page 3 becomes 3 to 3 and adds to the
    // ranges given rather than replacing them.
    if (options.page) render.pages.ranges.emplace_back(*options.page, *options.page);
    return render;
}

std::unique_ptr<doc::StreamRenderer> MakeRenderer(OutputFormat format, doc::OutputSink& out,
                                                  const doc::RenderOptions& render) {
    switch (format) {
        case OutputFormat::Html: return doc::MakeHtmlRenderer(out, render);
        case OutputFormat::Json: return doc::MakeJsonRenderer(out, render);
        case OutputFormat::Ndjson: return doc::MakeNdjsonRenderer(out, render);
        case OutputFormat::Csv: return doc::MakeCsvRenderer(out, render);
        case OutputFormat::Text:
        // The callers here branch off for XLSX before they come this far; if it does arrive, it
        // gets the text renderer.
        case OutputFormat::Xlsx: break;
    }
    return doc::MakeTextRenderer(out, render);
}

std::vector<std::string> ConvertInto(Session& session, const ReadOptions& read, const WriteOptions& write,
                                     doc::OutputSink& out) {
    const doc::RenderOptions render = RenderOptionsOf(write);
    // Declared outside the try block, because its tables and warnings are used after it.
    DocumentResult result;
    try {
        if (write.format == OutputFormat::Xlsx) {
#ifdef VWKS_XLSX
            auto renderer = MakeXlsx(out, render);
            result = ReadDocument(session, read, renderer.get(), &out);
            // The number of tables is known only once the reading is over. A missing page
            // therefore throws after output has gone to the sink, and it is the sink's owner who
            // must not commit it.
            CheckPages(render, result.document.tables.size());
            // The reader's warnings come first, then those of the workbook renderer.
            result.warnings.insert(result.warnings.end(), renderer->Warnings().begin(), renderer->Warnings().end());
            return std::move(result.warnings);
#else
            NoXlsx();
#endif
        }
        std::unique_ptr<doc::StreamRenderer> renderer = MakeRenderer(write.format, out, render);
        // One CSV holds one page.
        if (write.format == OutputFormat::Csv) renderer = std::make_unique<OnePageGuard>(std::move(renderer), render.pages);
        // The renderer is driven from within ReadDocument, which also gets the sink itself.
        result = ReadDocument(session, read, renderer.get(), &out);
    } catch (const std::bad_alloc&) {
        throw Error(EXIT_NO_MEMORY, "out of memory");
    }
    CheckPages(render, result.document.tables.size());
    // Moved explicitly, since returning a member of a local object would otherwise copy it.
    return std::move(result.warnings);
}

std::vector<std::string> PageFilesOf(const std::string& input, const std::string& outputDir, const std::string& stem,
                                     const ReadOptions& read, const WriteOptions& write,
                                     const std::function<bool(const std::string&)>& wanted) {
    const doc::RenderOptions render = RenderOptionsOf(write);
    try {
        Session session(input, ToHostOptions(read));
        // Goes through the same renderer class as the real conversion, so both arrive at the same
        // names; the price is a reading of the worksheet.
        PageFilesRenderer names(input, outputDir, stem, render, write.maxOutput, true, wanted);
        const DocumentResult result = ReadDocument(session, read, &names, nullptr);
        // A page that does not exist gives an empty list, as the conversion itself would fail.
        CheckPages(render, result.document.tables.size());
        return names.Names();
    } catch (const std::exception&) {
        return {};  // the conversion itself tells what is wrong
    }
}

}  // namespace api

std::vector<std::string> ConvertToFolder(const std::string& input, const std::string& outputDir,
                                         const std::string& stem, const ReadOptions& read, const WriteOptions& write,
                                         std::vector<std::string>& files) {
    // Emptied first and filled only on success, so after an exception the caller finds no paths in
    // it.
    files.clear();
    // The other formats hold several pages in one file, so they go through ConvertFile: stem
    // "report" as text gives "report.txt".
    if (write.format != OutputFormat::Csv) {
        const std::string path = outputDir + "/" + stem + "." + FormatExtension(write.format);
        std::vector<std::string> warnings = ConvertFile(input, path, read, write);
        files.push_back(path);
        return warnings;
    }
    const doc::RenderOptions render = api::RenderOptionsOf(write);
    api::Session session(input, api::ToHostOptions(read));
    api::PageFilesRenderer pages(input, outputDir, stem, render, write.maxOutput);
    api::DocumentResult result;
    try {
        // There is no single sink to hand over, as each page has its own; PageFilesRenderer checks
        // them itself.
        result = api::ReadDocument(session, read, &pages, nullptr);
    } catch (const std::bad_alloc&) {
        throw Error(EXIT_NO_MEMORY, "out of memory");
    }
    // Comes before the commit, so a request for a missing page puts no file in place.
    CheckPages(render, result.document.tables.size());
    files = pages.Commit();
    return std::move(result.warnings);
}

}  // namespace vwks
