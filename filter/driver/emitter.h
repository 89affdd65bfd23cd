// The output record emitter: the only caller of the host's write service.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

void EmitRecord(WorkArea& wa, uint8_t kind, uint8_t subkind, uint16_t length, uint16_t count);

// Widens a zero-terminated byte string to OUT_TEXT records; a text longer
// than the data buffer holds goes out as several runs.
void EmitText(WorkArea& wa, const char* text);

}  // namespace vwks
