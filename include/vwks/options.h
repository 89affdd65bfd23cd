// What a conversion is asked for: the options of `vwks convert`, with the
// help texts the command and the bindings both show.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vwks {

inline constexpr uint64_t DEFAULT_MAX_OUTPUT = 256ull << 20;
// The most a worksheet read from standard input ("-") may hold.
inline constexpr uint64_t DEFAULT_MAX_INPUT = 256ull << 20;

// The help of each option, as `vwks convert --help` gives it.
namespace help {
inline constexpr const char* CODEPAGE = "Code page of the worksheet's text";
inline constexpr const char* RANGE = "Named range to convert, by name or index (default: the active range)";
inline constexpr const char* COLUMNS = "The host's column limit";
inline constexpr const char* NO_FORMULAS = "Convert values only, no formulas";
inline constexpr const char* FORMAT_ID =
    "Host format id to open the file with: 836 or 837 (version 1), 838 (version 2); "
    "default: from the file's first record";
inline constexpr const char* MAX_OUTPUT =
    "Largest output (and document in memory) allowed, in bytes; K, M, G suffixes";
}  // namespace help

struct ReadOptions {
    uint16_t codePage = 437;             // the code page of the worksheet's text
    std::optional<std::string> range;    // a named range's index or name; none: the active range
    unsigned columns = 64;               // the host's column limit: 32, 50 or 64
    bool formulas = true;                // false: values only, no formula texts
    std::optional<uint16_t> formatId;    // none: from the file's first record
    uint64_t maxOutput = DEFAULT_MAX_OUTPUT;  // bound on the document held in memory
    std::string filterPath;              // empty: $VWKS_FILTER, else the installed or built filter
    uint32_t failAllocation = 0;         // refuse the nth memory request (0: never), to test failures
    // Called now and then while the filter converts, with the bytes of the
    // file read so far and the file's size; none: not called.
    std::function<void(uint64_t done, uint64_t total)> progress;
};

}  // namespace vwks
