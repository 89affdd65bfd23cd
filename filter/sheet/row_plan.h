// The row plan: at the start of each row, one pass over the column cursors
// reads what the row's output needs, so that the row record, the spans and
// the cell records are written from the plan without reading the file.
#pragma once

#include <cstdint>

#include "driver/work_area.h"
#include "sheet/cell_attributes.h"

namespace vwks {

// The positions of a planned row that hold a cell record: bit i for the
// column at slot i, as the column cursors stood when the row was planned.
struct RowCells {
    uint64_t slots = 0;
    uint64_t labels = 0;  // those that hold a label, by the same bits
};

// Fills rowPlan for the row at out.row: the cell record at each position, and
// each position's CellAttributes (version 1: from the attribute records;
// version 2: a cell's style, selected in column order as the cells' own
// conversion selects it, so that currentStyle is left at the last cell's).
// Reads the file; moves no cell cursor.
RowCells PlanRow(WorkArea& wa);

// Version 1: the attribute records of the columns after slot are looked up
// again for the planned row, after an attribute run met behind a cell has
// set their cursors anew.
void ReplanAttributesAfter(WorkArea& wa, uint32_t slot);

// The CellAttributes of the position at slot as its output uses them: the
// plan's on a version-1 sheet, the selected style's on a version-2 sheet.
inline uint32_t PositionAttributes(const WorkArea& wa, uint32_t slot) {
    if (IsVersion2(wa)) return StyleAttributes(wa.currentStyle);
    return slot < static_cast<uint32_t>(kMaxColumns) ? wa.rowPlan[slot].attributes : 0;
}

}  // namespace vwks
