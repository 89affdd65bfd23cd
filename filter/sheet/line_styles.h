// Line style definitions: each line code a cell or table edge uses is
// defined to the host once per conversion, before its first use.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// The line code of style index (0: no line), writing its definition record
// first when the conversion has not sent it yet.
uint16_t UseLineStyle(WorkArea& wa, uint16_t index);

}  // namespace vwks
