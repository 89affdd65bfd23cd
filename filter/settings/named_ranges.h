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

// The named-range table in the bound DriverBlock and its count, for the
// formula translator: null and 0 when none was published.
struct NamedRangeTable {
    const uint8_t* entries;
    uint16_t count;
};
NamedRangeTable PublishedNamedRanges();

}  // namespace vwks
