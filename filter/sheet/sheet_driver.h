// The sheet conversion driver: the entry the host calls to convert the body.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

extern "C" uint16_t RunConversion(uint8_t* driverBlock);
void PreScanPage(WorkArea& wa);
void BuildCellCursors(WorkArea& wa);

}  // namespace vwks
