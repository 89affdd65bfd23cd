// Write and ConvertFile: a Book through the renderers into a stream or a
// file, with the command's formats and bounds.
#include "vwks/write.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

#include "api/book_document.h"
#include "api/document_reader.h"
#include "api/whole_file.h"
#include "document/render.h"
#ifdef VWKS_XLSX
#include "document/xlsx/render_xlsx.h"
#endif
#include "vwks/error.h"
#include "vwks/read.h"

#ifndef VWKS_VERSION
#define VWKS_VERSION "0"
#endif

namespace vwks {
namespace {

struct FormatEntry {
    OutputFormat format;
    const char* name;
    const char* extension;
};

constexpr FormatEntry FORMATS[] = {
    {OutputFormat::Html, "html", "html"},
    {OutputFormat::Json, "json", "json"},
    {OutputFormat::Csv, "csv", "csv"},
    {OutputFormat::Text, "text", "txt"},
    {OutputFormat::Xlsx, "xlsx", "xlsx"},
};

const FormatEntry& EntryOf(OutputFormat format) {
    for (const FormatEntry& e : FORMATS) {
        if (e.format == format) return e;
    }
    return FORMATS[3];
}

// The seconds since 1970 that SOURCE_DATE_EPOCH gives, if it is set.
std::optional<int64_t> SourceDateEpoch() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0') return std::nullopt;
    return static_cast<int64_t>(std::strtoll(epoch, nullptr, 10));
}

// The workbook's bytes: the writer takes a file name, so it writes a private
// temporary file, read back and removed.
std::string RenderXlsx(const doc::Document& d, std::vector<std::string>& warnings) {
#ifdef VWKS_XLSX
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vwks-xlsx-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) throw Error(EXIT_NOT_WRITABLE, std::string("cannot make a temporary file: ") + std::strerror(errno));
    close(fd);
    doc::xlsx::XlsxOptions options;
    options.path = name.data();
    options.created = SourceDateEpoch();
    options.generator = Generator();
    doc::xlsx::XlsxReport report = doc::xlsx::RenderXlsx(d, options);
    if (report.error) {
        unlink(name.data());
        throw Error(EXIT_NOT_WRITABLE, *report.error);
    }
    std::ifstream in(name.data(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool read = !in.bad();
    unlink(name.data());
    if (!read) throw Error(EXIT_NOT_WRITABLE, "cannot read the workbook back from its temporary file");
    warnings.insert(warnings.end(), report.warnings.begin(), report.warnings.end());
    return bytes;
#else
    (void)d;
    (void)warnings;
    throw Error(EXIT_USAGE, "this build of vwks writes no XLSX");
#endif
}

std::string Render(const doc::Document& d, const WriteOptions& options, std::vector<std::string>& warnings) {
    doc::RenderOptions render;
    render.csvGuard = options.csvGuard;
    render.today = options.today.empty() ? TodayText() : options.today;
    render.generator = Generator();
    switch (options.format) {
        case OutputFormat::Html: return doc::RenderHtml(d, render);
        case OutputFormat::Json: return doc::RenderJson(d, render);
        case OutputFormat::Text: return doc::RenderText(d, render);
        case OutputFormat::Xlsx: return RenderXlsx(d, warnings);
        case OutputFormat::Csv: {
            const size_t page = options.page.value_or(1);
            if (page == 0 || page > d.tables.size()) {
                throw Error(EXIT_NO_SUCH_RANGE, "no page " + std::to_string(page) + ": the conversion has " +
                                                    std::to_string(d.tables.size()));
            }
            render.page = page - 1;
            return doc::RenderCsv(d, render);
        }
    }
    return {};
}

std::vector<std::string> WriteDocument(const doc::Document& d, const WriteOptions& options, std::ostream& out) {
    std::string text;
    std::vector<std::string> warnings;
    try {
        text = Render(d, options, warnings);
    } catch (const std::bad_alloc&) {
        throw Error(EXIT_NO_MEMORY, "out of memory");
    }
    if (text.size() > options.maxOutput) throw Error(EXIT_TOO_LARGE, api::TooLargeMessage(options.maxOutput));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) throw Error(EXIT_NOT_WRITABLE, "cannot write the output");
    return warnings;
}

}  // namespace

std::vector<OutputFormat> OutputFormats() {
    std::vector<OutputFormat> all;
    for (const FormatEntry& e : FORMATS) all.push_back(e.format);
    return all;
}

std::optional<OutputFormat> FormatByName(std::string_view name) {
    for (const FormatEntry& e : FORMATS) {
        if (name == e.name) return e.format;
    }
    return std::nullopt;
}

std::optional<OutputFormat> FormatByExtension(std::string_view path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    std::string ext(path.substr(dot + 1));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "htm") return OutputFormat::Html;
    if (ext == "text") return OutputFormat::Text;
    for (const FormatEntry& e : FORMATS) {
        if (ext == e.extension) return e.format;
    }
    return std::nullopt;
}

const char* FormatName(OutputFormat format) { return EntryOf(format).name; }
const char* FormatExtension(OutputFormat format) { return EntryOf(format).extension; }

std::string TodayText() {
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    }
    std::tm parts {};
    gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d-%b-%y", &parts);
    std::string text = buffer;
    if (text[0] == '0') text.erase(0, 1);
    return text;
}

std::string Generator() { return std::string("vwks ") + VWKS_VERSION; }

void Write(const Book& book, const WriteOptions& options, std::ostream& out) {
    if (!book.document) throw Error(EXIT_USAGE, "the book holds no document");
    WriteDocument(book.document->model, options, out);
}

std::vector<std::string> Convert(const std::string& input, const ReadOptions& read, const WriteOptions& write,
                                 std::ostream& out) {
    api::Session session(input, api::ToHostOptions(read));
    api::DocumentResult result;
    try {
        result = api::ReadDocument(session, read);
    } catch (const std::bad_alloc&) {
        throw Error(EXIT_NO_MEMORY, "out of memory");
    }
    std::vector<std::string> warnings = WriteDocument(result.document, write, out);
    result.warnings.insert(result.warnings.end(), warnings.begin(), warnings.end());
    return std::move(result.warnings);
}

std::vector<std::string> ConvertFile(const std::string& input, const std::string& output, const ReadOptions& read,
                 std::optional<WriteOptions> write) {
    WriteOptions options;
    if (write) {
        options = *write;
    } else {
        const std::optional<OutputFormat> format = FormatByExtension(output);
        if (!format) throw Error(EXIT_USAGE, "cannot tell the format of " + output + " from its extension");
        options.format = *format;
    }
    if (api::SameFile(input, output)) throw Error(EXIT_USAGE, "the output " + output + " is the input itself");
    std::ostringstream text;
    std::vector<std::string> warnings = Convert(input, read, options, text);
    if (auto error = api::WriteFileWhole(output, text.view())) {
        throw Error(EXIT_NOT_WRITABLE, "cannot write " + output + ": " + *error);
    }
    return warnings;
}

}  // namespace vwks
