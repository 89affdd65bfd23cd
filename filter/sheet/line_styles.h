// Line style definitions: each line code a cell or table edge uses is
// defined to the host once per conversion, before its first use.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// The line code of style index (0: no line), writing its definition record
// first when the conversion has not sent it yet.
uint16_t UseLineStyle(WorkArea& wa, uint16_t index);

// Line styles 1 to 4 have the line codes 1 to 4; each has one bit in
// lineStylesSent, set once its definition went out. 0 for no line.
inline constexpr uint16_t kLineStyleLast = 4;
inline constexpr uint8_t LineStyleBit(uint16_t index) {
    return index >= 1 && index <= kLineStyleLast ? static_cast<uint8_t>(1u << (index - 1)) : uint8_t{0};
}

}  // namespace vwks
