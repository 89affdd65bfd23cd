// What a file is, without converting it: its version and format id, whether
// it is password-protected, its pages and their names, its extent, how many
// named ranges and cell records it holds, and whether it is damaged. One
// pass over the record headers, the filter's open (its header pass and
// named-range table) and, for a file it accepts, the filter's run over the
// sheet body with every record dropped, so that a file is damaged exactly
// when its conversion would be. No document is built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/reference_host.h"

namespace vwks::doc {

// The version a file's first record names: 1, 2, or 0 when the file does
// not begin as a worksheet of either version (or cannot be read). A FIFO or
// device is never opened to wait.
int SniffVersion(const std::string& path);
int SniffVersion(const uint8_t* first, size_t size);

// How a file stands, in the order a conversion would meet it.
enum class Verdict {
    Worksheet,    // a worksheet the filter accepts
    NotReadable,  // cannot be read, or not a regular file
    NotWorksheet, // not a worksheet of either version
    Version,      // opened under a format id of the other version
    Protected,    // password-protected
    Damaged,      // a read inside it failed
    NoMemory,     // the host refused memory
    NoFilter,     // the filter could not be loaded
};

struct IdentifyOptions {
    // The filter (entry or library), the code page and the option word; the
    // format id comes from the file unless formatId is given.
    host::HostSettings settings;
    std::optional<uint16_t> formatId;
};

struct PageInfo {
    unsigned number = 1;  // from 1
    std::optional<std::string> name;
};

struct Identity {
    std::string path;
    uint64_t bytes = 0;
    int version = 0;               // 1, 2, or 0
    uint16_t formatId = 0;         // what the file was opened with; 0 when not a worksheet
    bool isProtected = false;
    std::vector<PageInfo> pages;
    std::optional<host::RangeBounds> activeRange;
    std::string extent;            // the active range in A1 notation ("A1:H30"); empty when none
    size_t namedRanges = 0;        // named ranges the filter published (not the active or print range)
    bool printRange = false;
    uint64_t cellRecords = 0;      // blank, integer, number, label and formula records
    uint64_t records = 0;          // records walked, to the end record or the damage
    bool damaged = false;
    uint16_t hostStatus = 0;       // the status behind a damage or refusal; 0 when none
    Verdict verdict = Verdict::NotReadable;
    std::string message;           // what is wrong, as the command says it; empty for a good worksheet
};

Identity IdentifyFile(const std::string& path, const IdentifyOptions& options);

// The identity as one JSON object (docs/identify.md lists its keys).
nlohmann::ordered_json IdentityJson(const Identity& identity);
// The identity as one line of text: "PATH: version 1 worksheet (format id 836), ...".
std::string IdentityLine(const Identity& identity);

}  // namespace vwks::doc
