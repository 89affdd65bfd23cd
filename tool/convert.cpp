#include "tool/convert.h"

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "document/record_json.h"
#include "document/text_units.h"
#include "vwks/error.h"

namespace vwks::tool {
namespace {

ReadOptions ReadOptionsOf(const HostOptions& host) {
    ReadOptions read;
    read.codePage = host.codePage;
    read.columns = host.columns;
    read.formulas = host.formulas;
    read.formatId = host.formatId;
    read.filterPath = host.filterPath;
    read.failAllocation = host.failAllocation;
    return read;
}

std::string TooLarge(uint64_t limit) {
    return "the output would be larger than --max-output (" + std::to_string(limit) + " bytes)";
}

}  // namespace

Outcome ConvertFile(const std::string& path, const ConvertOptions& options) {
    ReadOptions read = ReadOptionsOf(options.host);
    read.range = options.range;
    read.maxOutput = options.maxOutput;
    WriteOptions write;
    write.format = options.format;
    write.page = options.page;
    write.csvGuard = options.csvGuard;
    write.today = options.today;
    write.maxOutput = options.maxOutput;
    Outcome out;
    try {
        std::ostringstream text;
        const std::vector<std::string> warnings = Convert(path, read, write, text);
        out.output = std::move(text).str();
        for (const std::string& w : warnings) out.warning += (out.warning.empty() ? "" : "; ") + w;
    } catch (const Error& e) {
        return Fail(e.Code(), e.what());
    }
    if (options.strict && !out.warning.empty()) return Fail(EXIT_WARNED, out.warning + " (--strict)");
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
