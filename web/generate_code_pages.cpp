// Writes the code-page tables of host/code_pages/code_page_table.h as C++
// source: every page the command supports (those of its list that the C
// library's iconv knows), every code of it converted as the reference host
// converts it. Built and run on the build machine; the page's module, whose
// C library lacks most pages, converts through what it writes.
//
//   generate_code_pages OUT.cpp
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "api/code_pages.h"
#include "host/iconv_character.h"

namespace {

using vwks::host::IconvCharacter;
using vwks::host::REPLACEMENT_CHARACTER;

// A linear stretch shorter than this is cheaper listed.
constexpr uint32_t kMinLinear = 8;

// Consecutive codes from firstCode. With the top bit of unitIndex set, the low 16 bits are the
// first code's unit and the rest follow by adding one; with it clear, unitIndex is where the run's
// units start in Tables::units.
struct Run {
    uint16_t firstCode;
    uint16_t count;
    uint32_t unitIndex;
};

// The page's runs are the runCount entries of Tables::runs from firstRun on.
struct Page {
    uint16_t codePage;
    uint32_t firstRun;
    uint32_t runCount;
};

struct Tables {
    std::vector<Page> pages;
    std::vector<Run> runs;
    std::vector<uint16_t> units;
};

// How many codes from start on have units rising one by one.
uint32_t LinearLength(const std::vector<uint16_t>& unit, uint32_t start, uint32_t end) {
    // Expects start < end, so the result is at least 1. The 0xFFFF bound stops a wrap from
    // counting as rising: units 0xFFFE, 0xFFFF, 0 give 2.
    uint32_t n = 1;
    while (start + n < end && unit[start + n] == static_cast<uint16_t>(unit[start] + n) &&
           unit[start] + n <= 0xFFFF)
        ++n;
    return n;
}

// Converts all 65536 codes first, so that the search for runs can look ahead, then appends the
// page's runs in rising code order.
void AddPage(Tables& t, uint16_t codePage) {
    std::vector<uint16_t> unit(65536);
    for (uint32_t code = 0; code < 65536; ++code)
        unit[code] = IconvCharacter(codePage, static_cast<uint16_t>(code));

    Page page{codePage, static_cast<uint32_t>(t.runs.size()), 0};
    uint32_t code = 0;
    while (code < 65536) {
        // Codes without a character go into no run, so a gap between runs means there is no
        // mapping.
        if (unit[code] == REPLACEMENT_CHARACTER) {
            ++code;
            continue;
        }
        // A stretch is capped at 0xFFFF codes because Run::count has 16 bits; if every code were
        // mapped, code 65535 would start a second stretch.
        uint32_t end = code;
        while (end < 65536 && unit[end] != REPLACEMENT_CHARACTER && end - code < 0xFFFF) ++end;
        // Split the stretch [code, end) into linear and listed runs.
        while (code < end) {
            const uint32_t linear = LinearLength(unit, code, end);
            if (linear >= kMinLinear) {
                // Codes 0x20 to 0x7E mapping to themselves become {0x20, 95, 0x80000020} and add
                // nothing to units.
                t.runs.push_back({static_cast<uint16_t>(code), static_cast<uint16_t>(linear),
                                  0x80000000u | unit[code]});
                code += linear;
                continue;
            }
            // The list grows until a linear run long enough to stand alone begins, or the stretch
            // ends. The code at its start was just found too short, so each pass takes at least
            // one.
            uint32_t listEnd = code + 1;
            while (listEnd < end && LinearLength(unit, listEnd, end) < kMinLinear) ++listEnd;
            t.runs.push_back({static_cast<uint16_t>(code), static_cast<uint16_t>(listEnd - code),
                              static_cast<uint32_t>(t.units.size())});
            t.units.insert(t.units.end(), unit.begin() + code, unit.begin() + listEnd);
            code = listEnd;
        }
    }
    page.runCount = static_cast<uint32_t>(t.runs.size()) - page.firstRun;
    t.pages.push_back(page);
}

bool Write(const Tables& t, const char* path) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return false;
    std::fputs("// Made at build time by generate_code_pages from the C library's iconv.\n"
               "#include \"host/code_pages/code_page_table.h\"\n\n"
               "namespace vwks::host {\nnamespace {\n\n",
               out);
    std::fputs("constexpr CodePageEntry kPages[] = {\n", out);
    for (const Page& p : t.pages) std::fprintf(out, "    {%u, %u, %u},\n", p.codePage, p.firstRun, p.runCount);
    std::fputs("};\n\nconstexpr CodePageRun kRuns[] = {\n", out);
    for (const Run& r : t.runs) std::fprintf(out, "    {%u, %u, 0x%X},\n", r.firstCode, r.count, r.unitIndex);
    std::fputs("};\n\nconstexpr uint16_t kUnits[] = {\n", out);
    // Twelve units to a row, the newline coming after the twelfth.
    for (size_t i = 0; i < t.units.size(); ++i)
        std::fprintf(out, "%s0x%X,%s", i % 12 == 0 ? "    " : "", t.units[i], i % 12 == 11 ? "\n" : "");
    // The closing 0 keeps kUnits from being an empty array, which C++ does not allow; the count
    // written below subtracts it. The newline is needed only after a partial row, such as 13
    // units.
    std::fprintf(out, "%s    0};\n\n}  // namespace\n\n", t.units.size() % 12 == 0 ? "" : "\n");
    std::fputs("const CodePageTables& BuiltInCodePages() {\n"
               "    static constexpr CodePageTables tables{kPages, sizeof kPages / sizeof kPages[0],\n"
               "                                           kRuns, sizeof kRuns / sizeof kRuns[0],\n"
               "                                           kUnits, sizeof kUnits / sizeof kUnits[0] - 1};\n"
               "    return tables;\n}\n\n}  // namespace vwks::host\n",
               out);
    const bool ok = std::ferror(out) == 0;
    // fclose comes first in the condition so that the file is closed even after a write error; it
    // can also fail itself while flushing.
    return std::fclose(out) == 0 && ok;
}

}  // namespace

// Exits with 2 for a wrong argument count, and with 1 when there is no page to write or the output
// fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: generate_code_pages OUT.cpp\n", stderr);
        return 2;
    }
    Tables tables;
    for (uint16_t page : vwks::api::SupportedCodePages()) AddPage(tables, page);
    if (tables.pages.empty()) {
        std::fputs("generate_code_pages: the C library's iconv knows no code page\n", stderr);
        return 1;
    }
    if (!Write(tables, argv[1])) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(stderr, "generate_code_pages: %zu pages, %zu runs, %zu units\n", tables.pages.size(),
                 tables.runs.size(), tables.units.size());
    return 0;
}
