/*
 * Turns command options into calls on the reading and writing layers and turns what comes back
 * into one Outcome for the job. Conversions hand read and write options to the api functions,
 * which throw Error, while the range listing and the record dump drive a Session themselves and
 * get a Failure back. Text goes straight to the caller's sink, so a failed job may already have
 * written part of it. A sink's own failure is kept apart from the job's and is worded by
 * SinkFailure, which the owner of the sink calls.
 */
#include "tool/convert.h"

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "api/document_reader.h"
#include "api/stream_convert.h"
#include "document/record_json.h"
#include "document/text_units.h"
#include "vwks/error.h"

namespace vwks::tool {
namespace {

// Leaves range and maxOutput unset, since they are not part of HostOptions; each caller fills them
// in afterwards.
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

// Runs a piece of work inside the record sink, where nothing may be thrown
// through the filter: memory refused, or any other fault, becomes a status.
template <typename Work>
uint16_t Guarded(Work&& work, std::optional<Failure>& failure) {
    // bad_alloc has to be caught first because it derives from std::exception and would otherwise
    // be reported as an internal error.
    try {
        work();
        return 0;
    } catch (const std::bad_alloc&) {
        failure = Failure{EXIT_NO_MEMORY, "out of memory"};
    } catch (const std::exception& e) {
        failure = Failure{EXIT_SEVERAL, std::string("internal error: ") + e.what()};
    }
    // Both faults return the same status, which only has to be nonzero to stop the run; the real
    // reason travels in failure.
    return host::HOST_OUT_OF_MEMORY;
}

}  // namespace

// Returns nullopt for a sink that has not failed, so a caller can ask after any job.
std::optional<Outcome> SinkFailure(const doc::OutputSink& out, const std::string& name) {
    switch (out.GetState()) {
        case doc::OutputSink::State::TooLarge: return Fail(EXIT_TOO_LARGE, api::TooLargeMessage(out.Bound()));
        case doc::OutputSink::State::WriteFailed:
            return Fail(EXIT_NOT_WRITABLE, "cannot write " + name + ": " + out.Error());
        default: return std::nullopt;
    }
}

// The strict flag is not passed on: the convert functions apply it themselves once the warnings
// are known.
static WriteOptions WriteOptionsOf(const ConvertOptions& options) {
    WriteOptions write;
    write.format = options.format;
    write.pages = options.pages;
    write.csvGuard = options.csvGuard;
    write.csvShown = options.csvShown;
    write.csvDelimiter = options.csvDelimiter;
    write.csvBom = options.csvBom;
    write.skipHidden = options.skipHidden;
    write.today = options.today;
    write.maxOutput = options.maxOutput;
    return write;
}

namespace {

// The folder and the stem the page files of output are named from.
std::pair<std::string, std::string> FolderAndStem(const std::string& output) {
    // For example, "out/a.b.csv" gives folder "out" and stem "a.b", and "report.csv" gives "." and
    // "report".
    const size_t slash = output.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : output.substr(0, slash);
    std::string stem = slash == std::string::npos ? output : output.substr(slash + 1);
    // Only the last extension is cut, and a dot in first place is kept, so ".csv" does not become
    // an empty stem.
    if (const size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.erase(dot);
    return {std::move(folder), std::move(stem)};
}

}  // namespace

// Builds its options and its folder and stem just as ConvertPages does; the two must stay in step,
// or the predicted names will differ from the files written.
std::vector<std::string> PageFiles(const std::string& path, const std::string& output, const ConvertOptions& options,
                                   const std::function<bool(const std::string&)>& wanted) {
    ReadOptions read = ReadOptionsOf(options.host);
    read.range = options.range;
    read.maxOutput = options.maxOutput;
    const auto [folder, stem] = FolderAndStem(output);
    return api::PageFilesOf(path, folder, stem, read, WriteOptionsOf(options), wanted);
}

Outcome ConvertPages(const std::string& path, const std::string& output, const ConvertOptions& options) {
    ReadOptions read = ReadOptionsOf(options.host);
    read.range = options.range;
    read.maxOutput = options.maxOutput;
    const auto [folder, stem] = FolderAndStem(output);
    Outcome out;
    try {
        const std::vector<std::string> warnings = ConvertToFolder(path, folder, stem, read, WriteOptionsOf(options),
                                                                  out.outputs);
        // Warnings are joined into one line: "a" and "b" become "a; b".
        for (const std::string& w : warnings) out.warning += (out.warning.empty() ? "" : "; ") + w;
    } catch (const Error& e) {
        return Fail(e.Code(), e.what());
    }
    if (options.strict && !out.warning.empty()) return Fail(EXIT_WARNED, out.warning + " (--strict)");
    return out;
}

Outcome ConvertFile(const std::string& path, const ConvertOptions& options, doc::OutputSink& sink) {
    ReadOptions read = ReadOptionsOf(options.host);
    read.range = options.range;
    read.maxOutput = options.maxOutput;
    const WriteOptions write = WriteOptionsOf(options);
    Outcome out;
    try {
        api::Session session(path, options.host);
        const std::vector<std::string> warnings = api::ConvertInto(session, read, write, sink);
        for (const std::string& w : warnings) out.warning += (out.warning.empty() ? "" : "; ") + w;
    } catch (const Error& e) {
        return Fail(e.Code(), e.what());
    }
    // The check comes after the conversion, so under strict the text has already reached the sink
    // when the job is reported as failed.
    if (options.strict && !out.warning.empty()) return Fail(EXIT_WARNED, out.warning + " (--strict)");
    return out;
}

Outcome ListRanges(const std::string& path, const HostOptions& host, bool json, doc::OutputSink& sink) {
    Session session(path, host);
    auto failure = session.Open(nullptr);
    // Closed before the result is looked at, so success and failure share one path; the ranges and
    // the version are read from the closed session below.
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
            // An entry without bounds keeps its index and name but gets no range, first or last
            // key.
            if (!ranges[i].ranges.empty()) {
                const host::RangeBounds& r = ranges[i].ranges.front();
                j["range"] = DescribeRange(r, session.Version() == 2);
                j["first"] = {{"row", r.firstRow}, {"column", r.firstCol}, {"page", r.firstPage}};
                j["last"] = {{"row", r.lastRow}, {"column", r.lastCol}, {"page", r.LastPage()}};
            }
            list.push_back(std::move(j));
        }
        // The replace handler substitutes malformed UTF-8 in a name, where the default handler
        // would throw and lose the whole listing.
        sink.Write(list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
        return out;
    }
    // Starts at the length of the heading "name", so the subtraction in the heading line cannot
    // wrap below zero.
    size_t nameWidth = 4;
    std::vector<std::string> names;
    for (size_t i = 0; i < ranges.size(); ++i) {
        std::string name = ranges[i].utf8;
        // Only the text table labels an unnamed first entry; the JSON form leaves its name empty.
        if (i == 0 && name.empty()) name = "(active range)";
        names.push_back(name);
        nameWidth = std::max(nameWidth, doc::Utf8Length(name));
    }
    sink.Write("index  " + std::string("name") + std::string(nameWidth - 4 + 2, ' ') + "range\n");
    for (size_t i = 0; i < ranges.size() && !sink.Failed(); ++i) {
        std::string idx = std::to_string(i);
        // Index and padding fill seven columns, the width of "index  ": "3" gets six spaces and
        // "12" gets five. The cap of 6 leaves at least one space after a longer index and keeps
        // the unsigned subtraction from wrapping.
        std::string line = idx + std::string(7 - std::min<size_t>(idx.size(), 6), ' ') + names[i] +
                           std::string(nameWidth - doc::Utf8Length(names[i]) + 2, ' ');
        line += ranges[i].ranges.empty() ? "(none)" : DescribeRange(ranges[i].ranges.front(), session.Version() == 2);
        line += "\n";
        sink.Write(line);
    }
    return out;
}

Outcome DumpRecords(const std::string& path, const ConvertOptions& options, doc::OutputSink& out) {
    Session session(path, options.host);
    size_t index = 0;
    std::optional<Failure> stopped;
    std::string line;
    auto sink = [&](const host::RecordView& record) -> uint16_t {
        // Once a record has failed, later ones are refused without being formatted or written.
        if (stopped || out.Failed()) return host::HOST_OUTPUT_LIMIT;
        const uint16_t status = Guarded(
            [&] {
                line = doc::RecordJsonLine(index++, record);
                line += '\n';
                out.Write(line);
            },
            stopped);
        if (status != 0) return status;
        // Checked again because this very write may have failed; the run then ends here and not at
        // the next record.
        return out.Failed() ? host::HOST_OUTPUT_LIMIT : 0;
    };
    // Picks the most specific cause: a fault caught in the callback, then a failed sink, and only
    // then the session's own failure, which may merely echo the status the callback returned.
    auto failed = [&](const Failure& f) {
        session.Close();
        if (stopped) return Fail(stopped->code, stopped->message);
        if (out.Failed()) return Fail(EXIT_NOT_WRITABLE, "");  // the sink's owner names its failure
        return Fail(f.code, f.message);
    };
    // The callback refers to locals of this function, so each return from here on closes the
    // session while they still exist.
    if (auto f = session.Open(sink)) return failed(*f);
    if (auto f = session.Select(options.range)) return failed(*f);
    if (auto f = session.Run()) return failed(*f);
    session.Close();
    return Outcome{};
}

}  // namespace vwks::tool
