// Row-order traversal of a page's cells: the walk over the extent's
// positions row by row, which starts each row, fills empty positions and
// hands each cell record to its handler.
#pragma once

#include <cstdint>

#include "driver/work_area.h"
#include "sheet/cell_attributes.h"

namespace vwks {

// Writes the page as one table: its definition, every row with its cells,
// and its end; on a version-2 sheet the file is left after the page's end.
void ConvertPageCells(WorkArea& wa);

}  // namespace vwks
