// The work of the three commands on one file: convert it to a format, list
// its named ranges, or dump its record stream.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/session.h"
#include "document/output_sink.h"
#include "vwks/write.h"

namespace vwks::tool {

using api::DescribeRange;
using api::Failure;
using api::FindFilter;
using api::HostOptions;
using api::Session;

using Format = OutputFormat;

struct ConvertOptions {
    HostOptions host;
    std::optional<std::string> range;  // a named range's index or name
    std::vector<std::pair<size_t, size_t>> pages;  // from 1; none: every page
    bool csvGuard = true;
    bool csvShown = false;             // CSV: display texts, not values as data
    char csvDelimiter = ',';
    bool csvBom = false;
    bool skipHidden = false;
    bool strict = false;               // a warning fails the file (EXIT_WARNED)
    uint64_t maxOutput = DEFAULT_MAX_OUTPUT;
    Format format = Format::Text;
    std::string today;                 // what a date field shows
};

struct Outcome {
    ExitCode code = EXIT_OK;
    std::string message;  // empty on success
    std::string output;   // a short text written after what the work wrote (identify's line)
    std::string warning;  // on success: something the user should know
    std::vector<std::string> outputs;  // files the work wrote itself (Job::filePerPage)
};

inline Outcome Fail(ExitCode code, std::string message) {
    Outcome o;
    o.code = code;
    o.message = std::move(message);
    return o;
}

// The work of each command writes its text to out while it runs and stops
// as soon as out has failed (passed its bound, or a write was refused); the
// caller, who opened out, reports that failure (SinkFailure) and closes it.

// Converts one file into the chosen format.
Outcome ConvertFile(const std::string& path, const ConvertOptions& options, doc::OutputSink& out);
// Converts one file into the folder of output, one CSV file a page
// (vwks::ConvertToFolder), named from output's stem.
Outcome ConvertPages(const std::string& path, const std::string& output, const ConvertOptions& options);
// The files ConvertPages would write, read from the worksheet without
// writing; none when it cannot be converted or as soon as wanted refuses one.
std::vector<std::string> PageFiles(const std::string& path, const std::string& output, const ConvertOptions& options,
                                   const std::function<bool(const std::string&)>& wanted);

// The named-range table of one file, as aligned text or as JSON.
Outcome ListRanges(const std::string& path, const HostOptions& host, bool json, doc::OutputSink& out);

// The record stream of one file, one JSON object a line, written as the
// filter writes the records.
Outcome DumpRecords(const std::string& path, const ConvertOptions& options, doc::OutputSink& out);

// The failure of a sink that failed, as the command reports it: exit 10 for
// the bound, 9 for a refused write ("cannot write NAME: reason").
std::optional<Outcome> SinkFailure(const doc::OutputSink& out, const std::string& name);

}  // namespace vwks::tool
