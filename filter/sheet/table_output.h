// Table, row and cell output: records written from the WorkArea and the
// row plan, never from the file.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// Writes the table definition that starts a page: column count, widths and
// default formats, row count, title rows, page name and edge line codes; the
// output position goes to the extent's first row and column.
void BeginTable(WorkArea& wa);
// Writes the record that starts the row at out.row, with its height, after
// setting the spans of its cells from the row plan (row_plan.h); labels
// holds the positions of the plan that hold a label, as PlanRow gives them.
void BeginRow(WorkArea& wa, uint64_t labels);
// Writes the cell record at the output position, with its edges, shading,
// format word, value and value block, then its hidden-text and colour
// records, and moves the output position past the columns it covers. A
// position covered by a span to its left writes nothing and moves one column.
void EmitCell(WorkArea& wa, uint8_t alignment);
// Writes the empty cells of the row from the output position up to column
// end (at most one past the extent's last column), as EmitCell writes each
// with left alignment and nothing gathered for it.
void EmitEmptyCells(WorkArea& wa, uint32_t end);

}  // namespace vwks
