// Label text and header/footer text conversion.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

inline constexpr uint8_t OS_BREAK_NEXT_ROW = 0x20;
inline constexpr uint8_t OS_HEADER_FOOTER = 0x80;

void ConvertLabelText(WorkArea& wa, uint16_t n);
// The text of count bytes already read, converted as ConvertLabelText
// converts them in a code page without lead bytes.
void ConvertTextBytes(WorkArea& wa, const uint8_t* bytes, uint32_t count);
void ReadHeader(WorkArea& wa);
void ReadFooter(WorkArea& wa);

}  // namespace vwks
