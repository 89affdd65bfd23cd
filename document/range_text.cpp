/*
 * Joins two cell names with a colon and, on request, appends the page or page span.
 */
#include "document/range_text.h"

namespace vwks::doc {

std::string CellsText(uint32_t firstCol, uint32_t firstRow, uint32_t lastCol, uint32_t lastRow) {
    return CellName(firstCol, firstRow) + ":" + CellName(lastCol, lastRow);
}

std::string RangeText(const RangeRef& r, bool withPages) {
    std::string text = CellsText(r.firstCol, r.firstRow, r.lastCol, r.lastRow);
    if (!withPages) return text;
    // Pages 0 to 2 print as "on pages 1-3"; equal ends print as one page.
    const unsigned first = r.firstPage + 1u, last = r.lastPage + 1u;
    if (first == last) return text + " on page " + std::to_string(first);
    return text + " on pages " + std::to_string(first) + "-" + std::to_string(last);
}

}  // namespace vwks::doc
