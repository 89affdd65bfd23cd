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

// What a file is, without a document kept: a worksheet of which version,
// protected or damaged, its pages and extent.
struct Identity {
    std::string path;
    std::optional<int> version;      // 1 or 2; none: not a worksheet
    std::optional<uint16_t> formatId;
    bool isProtected = false;
    bool damaged = false;            // a read inside the file failed
    ExitCode code = EXIT_OK;         // what converting it gives
    std::string message;             // the failure's message, empty on success
    std::vector<std::string> pages;  // the page names, one per page
    std::string extent;              // the active range, "A1:F12"; empty when unknown
    size_t namedRanges = 0;          // entries of the named-range table, the active range included
    size_t cellRecords = 0;          // cells the conversion wrote
};

// Throws vwks::Error only when the file cannot be read at all; every other
// outcome is in the Identity.
VWKS_API Identity Identify(const std::string& path, const ReadOptions& options = {});

}  // namespace vwks
