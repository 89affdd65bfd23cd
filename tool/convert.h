// The work of the three commands on one file: convert it to a format, list
// its named ranges, or dump its record stream.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "api/session.h"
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
    std::optional<size_t> page;        // CSV: the page to write, from 1
    bool csvGuard = true;
    bool strict = false;               // a warning fails the file (EXIT_WARNED)
    uint64_t maxOutput = DEFAULT_MAX_OUTPUT;
    Format format = Format::Text;
    std::string today;                 // what a date field shows
};

struct Outcome {
    ExitCode code = EXIT_OK;
    std::string message;  // empty on success
    std::string output;
    std::string warning;  // on success: something the user should know
};

inline Outcome Fail(ExitCode code, std::string message) {
    Outcome o;
    o.code = code;
    o.message = std::move(message);
    return o;
}

// Converts one file into the chosen format (the text is in Outcome::output).
Outcome ConvertFile(const std::string& path, const ConvertOptions& options);

// The named-range table of one file, as aligned text or as JSON.
Outcome ListRanges(const std::string& path, const HostOptions& host, bool json);

// The record stream of one file, one JSON object a line, each line handed
// to emit as the filter writes it; emit returns false to stop (too much).
Outcome DumpRecords(const std::string& path, const ConvertOptions& options,
                    const std::function<bool(const std::string& line)>& emit);

}  // namespace vwks::tool
