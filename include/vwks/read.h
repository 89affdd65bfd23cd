// Reading a worksheet: the whole document, or a quick look at what a file is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "vwks/book.h"
#include "vwks/exit_codes.h"
#include "vwks/export.h"
#include "vwks/options.h"

namespace vwks {

// Converts the worksheet at path (the range options.range names, else the
// active range) into a Book. Throws vwks::Error.
VWKS_API Book Read(const std::string& path, const ReadOptions& options = {});
// The same for a worksheet held in memory; source names it in the Book.
VWKS_API Book ReadBytes(std::span<const uint8_t> bytes, const ReadOptions& options = {},
                        const std::string& source = "");

// What a file is, from one quick pass over its records and the filter's
// open (no conversion): a worksheet of which version, protected or damaged,
// its pages and extent. `vwks identify` tells the same.
struct Identity {
    std::string path;
    uint64_t bytes = 0;
    std::optional<int> version;      // 1 or 2; none: not a worksheet
    std::optional<uint16_t> formatId;
    bool isProtected = false;
    bool damaged = false;            // a read inside the file failed
    uint16_t hostStatus = 0;         // the status behind a refusal or damage; 0: none
    ExitCode code = EXIT_OK;         // what converting it gives
    std::string message;             // the failure's message, empty on success
    // One per page, its name; none for an unnamed page (a version-1 sheet: one, unnamed).
    std::vector<std::optional<std::string>> pages;
    std::string extent;              // the active range, "A1:F12"; empty when unknown
    size_t namedRanges = 0;          // the named ranges the file defines (not the active or print range)
    bool printRange = false;         // the file defines a print range
    size_t cellRecords = 0;          // the cell records it holds (blank, integer, number, label, formula)
};

// Throws vwks::Error only when the file cannot be read at all; every other
// outcome is in the Identity.
VWKS_API Identity Identify(const std::string& path, const ReadOptions& options = {});

}  // namespace vwks
