/*
 * Finds a code's character with two binary searches: the page by its number, then that page's last
 * run starting at or before the code. Both rely on the tables being sorted and do not check it,
 * while an index outside the tables gives the replacement character.
 */
#include "host/code_pages/code_page_table.h"

#include <algorithm>

#include "host/iconv_character.h"

namespace vwks::host {

uint16_t TableCharacter(uint16_t codePage, uint16_t code) {
    const CodePageTables& t = BuiltInCodePages();
    const CodePageEntry* pagesEnd = t.pages + t.pageCount;
    const CodePageEntry* page = std::lower_bound(
        t.pages, pagesEnd, codePage, [](const CodePageEntry& e, uint16_t n) { return e.codePage < n; });
    if (page == pagesEnd || page->codePage != codePage) return code < 0x80 ? code : REPLACEMENT_CHARACTER;
    // Tested by subtraction because firstRun + runCount could wrap in 32 bits and pass.
    if (page->firstRun > t.runCount || page->runCount > t.runCount - page->firstRun) return REPLACEMENT_CHARACTER;

    // The last run that starts at or before the code.
    const CodePageRun* first = t.runs + page->firstRun;
    const CodePageRun* last = first + page->runCount;
    const CodePageRun* after = std::upper_bound(
        first, last, code, [](uint16_t c, const CodePageRun& r) { return c < r.firstCode; });
    if (after == first) return REPLACEMENT_CHARACTER;
    const CodePageRun& run = after[-1];
    const uint32_t offset = uint32_t{code} - run.firstCode;
    // A run from 0x40 with count 3 ends at 0x42, so code 0x45 has offset 5 and lies in the gap
    // after it.
    if (offset >= run.count) return REPLACEMENT_CHARACTER;
    if ((run.unitIndex & CODE_PAGE_RUN_LINEAR) != 0)
        return static_cast<uint16_t>((run.unitIndex & 0xFFFF) + offset);
    const size_t index = size_t{run.unitIndex} + offset;
    return index < t.unitCount ? t.units[index] : REPLACEMENT_CHARACTER;
}

}  // namespace vwks::host
