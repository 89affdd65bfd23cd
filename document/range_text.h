// The one notation of a cell range in every output and command: "B3:D9",
// and where the worksheet has pages, the pages as the worksheet numbers them
// (from 1): "B3:D9 on page 2", "B3:D9 on pages 1-3".
#pragma once

#include <string>

#include "document/document.h"

namespace vwks::doc {

// "B3:D9": the first and last cells, columns and rows from 0.
std::string CellsText(uint32_t firstCol, uint32_t firstRow, uint32_t lastCol, uint32_t lastRow);

// The range with its pages (from 0 here) when withPages, else its cells only.
std::string RangeText(const RangeRef& range, bool withPages);

}  // namespace vwks::doc
