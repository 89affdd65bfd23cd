// Code pages as tables built into the program, made at build time from the
// C library's iconv by generate_code_pages, for builds whose own C library
// lacks pages (the WebAssembly build's iconv has no double-byte page).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vwks::host {

// A stretch of consecutive codes that all have a character: either listed
// (units[unitIndex + i]) or linear (unitIndex is the first code's unit, the
// others follow it one by one).
struct CodePageRun {
    uint16_t firstCode;
    uint16_t count;
    uint32_t unitIndex;  // CODE_PAGE_RUN_LINEAR set: the first unit itself
};
inline constexpr uint32_t CODE_PAGE_RUN_LINEAR = 0x80000000u;

struct CodePageEntry {
    uint16_t codePage;
    uint32_t firstRun;
    uint32_t runCount;
};

// The generated tables: pages by number, each page's runs by first code.
struct CodePageTables {
    const CodePageEntry* pages;
    size_t pageCount;
    const CodePageRun* runs;
    size_t runCount;
    const uint16_t* units;
    size_t unitCount;
};
const CodePageTables& BuiltInCodePages();

// One code as IconvCharacter gives it on the machine that made the tables:
// a page not in them converts only ASCII, and a code without a character
// gives U+FFFD.
uint16_t TableCharacter(uint16_t codePage, uint16_t code);

}  // namespace vwks::host
