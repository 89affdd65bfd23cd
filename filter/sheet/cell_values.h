// Cell value conversion: blanks, integers, numbers, labels and the display
// format mapping.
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

// Cell alignment codes as the cell record carries them. ALIGN_GENERAL is
// never written: numbers turn it into ALIGN_RIGHT, blanks into ALIGN_LEFT.
inline constexpr uint8_t ALIGN_LEFT = 0;
inline constexpr uint8_t ALIGN_CENTRE = 2;
inline constexpr uint8_t ALIGN_RIGHT = 3;
inline constexpr uint8_t ALIGN_GENERAL = 5;

uint16_t ReadCellFormat(WorkArea& wa);
uint16_t MapFormatByte(WorkArea& wa, uint8_t formatByte);
void ShowValue(WorkArea& wa, double& value);
void ConvertBlank(WorkArea& wa);
void ConvertInteger(WorkArea& wa);
void ConvertNumber(WorkArea& wa);
void ConvertLabel(WorkArea& wa);

}  // namespace vwks
