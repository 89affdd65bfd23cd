// Table, row and cell output.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

uint16_t UseLineStyle(WorkArea& wa, uint16_t index);
void BeginTable(WorkArea& wa);
void BeginRow(WorkArea& wa);
void EmitCell(WorkArea& wa, uint8_t alignment);

}  // namespace vwks
