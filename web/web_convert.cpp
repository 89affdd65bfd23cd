// The page's module: the library's conversion of one file, called from the
// page's worker. The file lies in the module's in-memory file system; the
// filter is linked in and its entry called directly.
//
// Each call takes its options as JSON and leaves its result here until the
// next call: a JSON header (exit code, message, warning) and the output.
#include <emscripten/emscripten.h>

#include <exception>
#include <new>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "api/code_pages.h"
#include "api/document_reader.h"
#include "api/session.h"
#include "vwks/error.h"
#include "vwks/write.h"

namespace vwks::web {
namespace {

using Json = nlohmann::json;

std::string gHeader;
std::string gOutput;

// How far the filter has read, for the page's progress bar.
EM_JS(void, PostProgress, (double done, double total), {
    if (typeof self !== 'undefined' && self.postMessage) self.postMessage({type: 'progress', done, total});
});

// An option of the JSON, or the fallback when it is missing or of another type.
template <typename T>
T Option(const Json& o, const char* name, T fallback) {
    const auto found = o.find(name);
    if (found == o.end()) return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        return found->is_boolean() ? found->get<bool>() : fallback;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return found->is_string() ? found->get<std::string>() : fallback;
    } else {
        return found->is_number_unsigned() ? found->get<T>() : fallback;
    }
}

ReadOptions ReadFrom(const Json& o) {
    ReadOptions read;
    read.codePage = Option<uint16_t>(o, "codePage", 437);
    read.columns = Option<unsigned>(o, "columns", 64);
    read.formulas = Option(o, "formulas", true);
    if (o.contains("range")) read.range = Option<std::string>(o, "range", "");
    read.maxOutput = Option<uint64_t>(o, "maxOutput", DEFAULT_MAX_OUTPUT);
    return read;
}

const char* Finish(ExitCode code, const std::string& message, const std::string& warning) {
    if (code != EXIT_OK) gOutput.clear();
    Json header = {{"code", static_cast<int>(code)},
                   {"message", message},
                   {"warning", warning},
                   {"outputSize", gOutput.size()}};
    gHeader = header.dump(-1, ' ', false, Json::error_handler_t::replace);
    return gHeader.c_str();
}

// Runs work, turning what it throws into the command's exit codes and words.
template <typename Work>
const char* Guarded(Work work) {
    gOutput.clear();
    try {
        return work();
    } catch (const Error& e) {
        return Finish(e.Code(), e.what(), "");
    } catch (const std::bad_alloc&) {
        return Finish(EXIT_NO_MEMORY, "out of memory", "");
    } catch (const std::exception& e) {
        return Finish(EXIT_SEVERAL, std::string("internal error: ") + e.what(), "");
    }
}

}  // namespace
}  // namespace vwks::web

using namespace vwks;

extern "C" {

// Converts the file at path. Options: format ("html", "json", "csv", "text"
// and what else the library writes), range (a name or an index), page (CSV,
// from 1), codePage, columns, formulas, csvGuard, maxOutput (bytes), today
// (what a date field shows).
EMSCRIPTEN_KEEPALIVE const char* vwks_web_convert(const char* path, const char* optionsJson) {
    return web::Guarded([&] {
        const web::Json o = web::Json::parse(optionsJson, nullptr, false);
        if (!o.is_object()) return web::Finish(EXIT_USAGE, "bad options: not a JSON object", "");
        ReadOptions read = web::ReadFrom(o);
        read.progress = [](uint64_t done, uint64_t total) {
            web::PostProgress(static_cast<double>(done), static_cast<double>(total));
        };
        WriteOptions write;
        const std::string formatName = web::Option<std::string>(o, "format", "html");
        const auto format = FormatByName(formatName);
        if (!format) return web::Finish(EXIT_USAGE, "unknown output format \"" + formatName + "\"", "");
        write.format = *format;
        if (o.contains("page")) write.page = web::Option<size_t>(o, "page", 1);
        write.csvGuard = web::Option(o, "csvGuard", true);
        write.today = web::Option<std::string>(o, "today", "");
        write.maxOutput = read.maxOutput;
        std::ostringstream out;
        const std::vector<std::string> warnings = Convert(path, read, write, out);
        web::gOutput = std::move(out).str();
        std::string warning;
        for (const std::string& w : warnings) warning += (warning.empty() ? "" : "; ") + w;
        return web::Finish(EXIT_OK, "", warning);
    });
}

// The named-range table of the file at path, as a JSON list of index, name
// and range text, the same as `vwks ranges --json` gives.
EMSCRIPTEN_KEEPALIVE const char* vwks_web_ranges(const char* path, const char* optionsJson) {
    return web::Guarded([&] {
        const web::Json o = web::Json::parse(optionsJson, nullptr, false);
        if (!o.is_object()) return web::Finish(EXIT_USAGE, "bad options: not a JSON object", "");
        api::Session session(path, api::ToHostOptions(web::ReadFrom(o)));
        auto failure = session.Open(nullptr);
        session.Close();
        if (failure) return web::Finish(failure->code, failure->message, "");
        web::Json list = web::Json::array();
        const auto& ranges = session.Ranges();
        for (size_t i = 0; i < ranges.size(); ++i) {
            web::Json entry = {{"index", i}, {"name", ranges[i].utf8}};
            if (!ranges[i].ranges.empty())
                entry["range"] = api::DescribeRange(ranges[i].ranges.front(), session.Version() == 2);
            list.push_back(std::move(entry));
        }
        web::gOutput = list.dump(-1, ' ', false, web::Json::error_handler_t::replace);
        return web::Finish(EXIT_OK, "", "");
    });
}

// The code pages the module converts, the command's, as a JSON list of numbers.
EMSCRIPTEN_KEEPALIVE const char* vwks_web_code_pages() {
    web::Json list = web::Json::array();
    for (uint16_t page : api::SupportedCodePages()) list.push_back(page);
    web::gHeader = list.dump();
    return web::gHeader.c_str();
}

// The output formats the module writes, as a JSON list of names: the
// library's, but XLSX, whose writer library is not built for WebAssembly.
EMSCRIPTEN_KEEPALIVE const char* vwks_web_formats() {
    web::Json list = web::Json::array();
    for (OutputFormat format : OutputFormats())
        if (format != OutputFormat::Xlsx) list.push_back(FormatName(format));
    web::gHeader = list.dump();
    return web::gHeader.c_str();
}

// The output of the last call, and its size in bytes.
EMSCRIPTEN_KEEPALIVE const char* vwks_web_output() { return web::gOutput.data(); }
EMSCRIPTEN_KEEPALIVE size_t vwks_web_output_size() { return web::gOutput.size(); }

}
