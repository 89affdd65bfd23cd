// Row-order traversal of a page's cells and the cell attribute lookup.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// Fields of the CellAttributes word.
inline constexpr uint32_t CELL_EDGES = 0x000000FF;
inline constexpr uint32_t CELL_SHADING = 0x0000FF00;
inline constexpr uint32_t CELL_ALIGNMENT = 0x00070000;
inline constexpr uint32_t CELL_FONT = 0xFFE00000;
inline constexpr int CELL_SHADING_SHIFT = 8;
inline constexpr int CELL_ALIGNMENT_SHIFT = 16;
inline constexpr int CELL_FONT_SHIFT = 21;

void ConvertPageCells(WorkArea& wa);
void FillGap(WorkArea& wa, uint16_t row, uint16_t column);
uint16_t CursorHasCell(const WorkArea& wa, uint16_t row, uint16_t column);
void ReadAttributeRun(WorkArea& wa);
uint32_t LookupCellAttributes(WorkArea& wa, uint16_t row, uint16_t column);

}  // namespace vwks
