#include "tool/convert.h"

#include <algorithm>
#include <ctime>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "document/document_builder.h"
#include "document/record_json.h"
#include "document/render.h"
#include "document/text_units.h"

#ifndef VWKS_VERSION
#define VWKS_VERSION "0"
#endif

namespace vwks::tool {
namespace {

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TooLarge(uint64_t limit) {
    return "the output would be larger than --max-output (" + std::to_string(limit) + " bytes)";
}

}  // namespace

std::optional<Format> FormatByName(const std::string& name) {
    if (name == "html") return Format::Html;
    if (name == "json") return Format::Json;
    if (name == "csv") return Format::Csv;
    if (name == "text") return Format::Text;
    return std::nullopt;
}

std::optional<Format> FormatByExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "html" || ext == "htm") return Format::Html;
    if (ext == "json") return Format::Json;
    if (ext == "csv") return Format::Csv;
    if (ext == "txt" || ext == "text") return Format::Text;
    return std::nullopt;
}

const char* FormatExtension(Format format) {
    switch (format) {
        case Format::Html: return "html";
        case Format::Json: return "json";
        case Format::Csv: return "csv";
        case Format::Text: return "txt";
    }
    return "txt";
}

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

Outcome ConvertFile(const std::string& path, const ConvertOptions& options) {
    Session session(path, options.host);
    doc::BuildContext context;
    context.codePage = options.host.codePage;
    context.convertCharacter = &host::Conversion::ConvertCharacter;
    doc::DocumentBuilder builder(context);
    bool tooLarge = false;
    auto sink = [&](const host::Record& record) -> uint16_t {
        if (tooLarge) return host::HOST_OUTPUT_LIMIT;
        builder.Add(record);
        if (builder.ApproximateBytes() > options.maxOutput) {
            tooLarge = true;
            return host::HOST_OUTPUT_LIMIT;
        }
        return 0;
    };
    auto failed = [&](const Failure& f) {
        session.Close();
        if (tooLarge) return Fail(EXIT_TOO_LARGE, TooLarge(options.maxOutput));
        return Fail(f.code, f.message);
    };
    if (auto f = session.Open(sink)) return failed(*f);
    if (auto f = session.Select(options.range)) return failed(*f);
    builder.SetOrigin(session.OriginRow(), session.OriginCol(), session.OriginPage());
    if (auto f = session.Run()) return failed(*f);
    session.Close();

    doc::Document document = builder.Finish();
    document.source = BaseName(path);
    document.version = session.Version();
    document.formatId = session.FormatId();
    document.formulas = options.host.formulas;
    for (size_t i = 0; i < session.Ranges().size(); ++i) {
        const host::NamedRange& entry = session.Ranges()[i];
        if (entry.ranges.empty()) continue;
        const host::RangeBounds& r = entry.ranges.front();
        doc::DocumentRange d;
        d.index = i;
        d.name = entry.utf8;
        d.range = {r.firstRow, r.firstCol, r.firstPage, r.lastRow, r.lastCol, r.LastPage()};
        d.converted = i == session.Selected();
        document.ranges.push_back(std::move(d));
    }

    doc::RenderOptions render;
    render.csvGuard = options.csvGuard;
    render.today = options.today.empty() ? TodayText() : options.today;
    render.generator = std::string("vwks ") + VWKS_VERSION;
    Outcome out;
    switch (options.format) {
        case Format::Html: out.output = doc::RenderHtml(document, render); break;
        case Format::Json: out.output = doc::RenderJson(document, render); break;
        case Format::Text: out.output = doc::RenderText(document, render); break;
        case Format::Csv: {
            const size_t page = options.page.value_or(1);
            if (page == 0 || page > document.tables.size()) {
                return Fail(EXIT_NO_SUCH_RANGE,
                               "no page " + std::to_string(page) + ": the conversion has " +
                                   std::to_string(document.tables.size()));
            }
            render.page = page - 1;
            out.output = doc::RenderCsv(document, render);
            break;
        }
    }
    if (out.output.size() > options.maxOutput) return Fail(EXIT_TOO_LARGE, TooLarge(options.maxOutput));
    if (!document.anomalies.empty()) {
        out.warning = std::to_string(document.anomalies.size()) +
                      " record(s) of the conversion could not be placed (the first: record " +
                      std::to_string(document.anomalies[0].record) + ", " + document.anomalies[0].reason +
                      "); vwks dump shows them";
    }
    return out;
}

Outcome ListRanges(const std::string& path, const HostOptions& host, bool json) {
    Session session(path, host);
    auto failure = session.Open(nullptr);
    session.Close();
    if (failure) return Fail(failure->code, failure->message);
    Outcome out;
    const auto& ranges = session.Ranges();
    if (json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (size_t i = 0; i < ranges.size(); ++i) {
            nlohmann::ordered_json j;
            j["index"] = i;
            j["name"] = ranges[i].utf8;
            if (!ranges[i].ranges.empty()) {
                const host::RangeBounds& r = ranges[i].ranges.front();
                j["range"] = DescribeRange(r, session.Version() == 2);
                j["first"] = {{"row", r.firstRow}, {"column", r.firstCol}, {"page", r.firstPage}};
                j["last"] = {{"row", r.lastRow}, {"column", r.lastCol}, {"page", r.LastPage()}};
            }
            list.push_back(std::move(j));
        }
        out.output = list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
        return out;
    }
    size_t nameWidth = 4;
    std::vector<std::string> names;
    for (size_t i = 0; i < ranges.size(); ++i) {
        std::string name = ranges[i].utf8;
        if (i == 0 && name.empty()) name = "(active range)";
        names.push_back(name);
        nameWidth = std::max(nameWidth, doc::Utf8Length(name));
    }
    out.output = "index  " + std::string("name") + std::string(nameWidth - 4 + 2, ' ') + "range\n";
    for (size_t i = 0; i < ranges.size(); ++i) {
        std::string idx = std::to_string(i);
        out.output += idx + std::string(7 - std::min<size_t>(idx.size(), 6), ' ') + names[i] +
                      std::string(nameWidth - doc::Utf8Length(names[i]) + 2, ' ');
        out.output += ranges[i].ranges.empty() ? "(none)" : DescribeRange(ranges[i].ranges.front(), session.Version() == 2);
        out.output += "\n";
    }
    return out;
}

Outcome DumpRecords(const std::string& path, const ConvertOptions& options,
                    const std::function<bool(const std::string& line)>& emit) {
    Session session(path, options.host);
    size_t index = 0;
    bool stopped = false;
    auto sink = [&](const host::Record& record) -> uint16_t {
        if (stopped || !emit(doc::RecordJsonLine(index++, record))) {
            stopped = true;
            return host::HOST_OUTPUT_LIMIT;
        }
        return 0;
    };
    auto failed = [&](const Failure& f) {
        session.Close();
        if (stopped) return Fail(EXIT_TOO_LARGE, TooLarge(options.maxOutput));
        return Fail(f.code, f.message);
    };
    if (auto f = session.Open(sink)) return failed(*f);
    if (auto f = session.Select(options.range)) return failed(*f);
    if (auto f = session.Run()) return failed(*f);
    session.Close();
    return Outcome{};
}

}  // namespace vwks::tool
