// Cell value conversion: blanks, integers, numbers, labels and the display
// format mapping.
#pragma once

#include <cstdint>

#include "driver/work_area.h"
#include "settings/format_byte.h"

namespace vwks {


// Cell alignment codes as the cell record carries them. ALIGN_GENERAL is
// never written: numbers turn it into ALIGN_RIGHT, blanks into ALIGN_LEFT.
inline constexpr uint8_t ALIGN_LEFT = 0;
inline constexpr uint8_t ALIGN_CENTRE = 2;
inline constexpr uint8_t ALIGN_RIGHT = 3;
inline constexpr uint8_t ALIGN_GENERAL = 5;

uint16_t ReadCellFormat(WorkArea& wa);
void ShowValue(WorkArea& wa, double& value);
void ConvertBlank(WorkArea& wa);
void ConvertInteger(WorkArea& wa);
void ConvertNumber(WorkArea& wa);
void ConvertLabel(WorkArea& wa);

}  // namespace vwks
