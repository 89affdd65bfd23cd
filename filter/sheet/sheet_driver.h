// The page pass of the sheet conversion: what each page reads before its
// cells are walked.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// Reads the page's settings records up to its first cell record, its end or
// the end of the file (version 1: the whole file), through the version's
// pre-scan table. Ends with status 0 or a failure status. Returns true when
// the page's cell cursors were built on the way (version 1), as
// BuildCellCursors builds them.
bool PreScanPage(WorkArea& wa);
// The file stands at the page's first cell record: each column of the extent
// gets a cursor on its first cell record in the page's run of cell records;
// the file is left at the record that ended the run.
void BuildCellCursors(WorkArea& wa);

}  // namespace vwks
