// The display format of a cell: its format byte (version 1 cell header,
// version 2 style) mapped to the host's format word.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// cellFlags bits.
inline constexpr uint16_t CF_UNPROTECTED = 0x01;
inline constexpr uint16_t CF_HIDDEN = 0x02;
inline constexpr uint16_t CF_VALUE = 0x04;
inline constexpr uint16_t CF_FORMAT = 0x08;
inline constexpr uint16_t CF_TEXT_RESULT = 0x10;

// The host format word of a format byte. Sets CF_UNPROTECTED and CF_HIDDEN
// in cellFlags as the byte says; a column hidden by the settings hides the
// cell at cellCol as well.
uint16_t MapFormatByte(WorkArea& wa, uint8_t formatByte);

}  // namespace vwks
