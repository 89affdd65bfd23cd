// Row-order traversal of a page's cells and the cell attribute lookup.
#pragma once

#include <cstdint>

#include "driver/work_area.h"
#include "sheet/cell_attributes.h"

namespace vwks {

void ConvertPageCells(WorkArea& wa);
uint16_t CursorHasCell(const WorkArea& wa, uint16_t row, uint16_t column);

}  // namespace vwks
