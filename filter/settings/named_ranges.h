// Blocks, named ranges and the sheet extent.
#pragma once

#include "driver/work_area.h"

namespace vwks {

void ReadActiveRange(WorkArea& wa);
void ReadNamedRange(WorkArea& wa);
void ReadPrintRange(WorkArea& wa);
// Hands the named-range table to the host (DriverBlock +98, +106).
void PublishNamedRanges(WorkArea& wa);
// Takes the range the host marked as the extent and rebases the table.
void ComputeExtent(WorkArea& wa);

}  // namespace vwks
