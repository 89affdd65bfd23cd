// The page's module: the command's conversion of one file, called from the
// page's worker. The file lies in the module's in-memory file system; the
// filter is linked in and its entry called directly.
//
// Each call takes its options as JSON and leaves its result here until the
// next call: a JSON header (exit code, message, warning) and the output.
#include <emscripten/emscripten.h>

#include <new>
#include <string>

#include <nlohmann/json.hpp>

#include "driver/entry.h"
#include "host/code_pages/code_page_table.h"
#include "tool/convert.h"

namespace vwks::web {
namespace {

using Json = nlohmann::json;

std::string gHeader;
std::string gOutput;

// The worker learns from this that an abort was memory refused, which the
// command reports as "out of memory" (its code 8).
EM_JS(void, NoteOutOfMemory, (), { if (typeof self !== 'undefined') self.vwksOutOfMemory = true; });

void OnNewFailure() {
    NoteOutOfMemory();
    std::set_new_handler(nullptr);  // the next failure aborts
}

tool::HostOptions HostFrom(const Json& o) {
    tool::HostOptions host;
    host.entry = &WcvtDrvrInitFr;
    host.codePage = o.value("codePage", uint16_t{437});
    host.columns = o.value("columns", 64u);
    host.formulas = o.value("formulas", true);
    if (o.contains("formatId")) host.formatId = o["formatId"].get<uint16_t>();
    return host;
}

const char* Finish(const tool::Outcome& outcome) {
    gOutput = outcome.code == tool::EXIT_OK ? outcome.output : std::string();
    Json header = {{"code", static_cast<int>(outcome.code)},
                   {"message", outcome.message},
                   {"warning", outcome.warning},
                   {"outputSize", gOutput.size()}};
    gHeader = header.dump(-1, ' ', false, Json::error_handler_t::replace);
    return gHeader.c_str();
}

const char* BadOptions(const char* what) {
    return Finish(tool::Fail(tool::EXIT_USAGE, std::string("bad options: ") + what));
}

}  // namespace
}  // namespace vwks::web

using namespace vwks;

extern "C" {

// Converts the file at path. Options: format ("html", "json", "csv", "text"),
// range (a name or an index), page (CSV, from 1), codePage, columns,
// formulas, csvGuard, maxOutput (bytes), today (what a date field shows).
EMSCRIPTEN_KEEPALIVE const char* vwks_web_convert(const char* path, const char* optionsJson) {
    std::set_new_handler(&web::OnNewFailure);
    const web::Json o = web::Json::parse(optionsJson, nullptr, false);
    if (!o.is_object()) return web::BadOptions("not a JSON object");
    tool::ConvertOptions options;
    options.host = web::HostFrom(o);
    const auto format = tool::FormatByName(o.value("format", std::string("html")));
    if (!format) return web::BadOptions("unknown format");
    options.format = *format;
    if (o.contains("range")) options.range = o["range"].get<std::string>();
    if (o.contains("page")) options.page = o["page"].get<size_t>();
    options.csvGuard = o.value("csvGuard", true);
    options.maxOutput = o.value("maxOutput", tool::DEFAULT_MAX_OUTPUT);
    options.today = o.value("today", std::string());
    return web::Finish(tool::ConvertFile(path, options));
}

// The named-range table of the file at path as the command's JSON list.
EMSCRIPTEN_KEEPALIVE const char* vwks_web_ranges(const char* path, const char* optionsJson) {
    std::set_new_handler(&web::OnNewFailure);
    const web::Json o = web::Json::parse(optionsJson, nullptr, false);
    if (!o.is_object()) return web::BadOptions("not a JSON object");
    return web::Finish(tool::ListRanges(path, web::HostFrom(o), true));
}

// The code pages the module converts, as a JSON list of numbers.
EMSCRIPTEN_KEEPALIVE const char* vwks_web_code_pages() {
    const host::CodePageTables& tables = host::BuiltInCodePages();
    web::Json list = web::Json::array();
    for (size_t i = 0; i < tables.pageCount; ++i) list.push_back(tables.pages[i].codePage);
    web::gHeader = list.dump();
    return web::gHeader.c_str();
}

// The output of the last call, and its size in bytes.
EMSCRIPTEN_KEEPALIVE const char* vwks_web_output() { return web::gOutput.data(); }
EMSCRIPTEN_KEEPALIVE size_t vwks_web_output_size() { return web::gOutput.size(); }

}
