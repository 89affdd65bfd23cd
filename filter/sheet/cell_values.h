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

// The format of the cell in progress, whose header the walk established
// (wa.cell): 1 when the cell is written, 0 when it lies outside the extent
// or a span covers it. Reads a version-2 style word (or takes the one the
// walk kept for the cell), selects the style and maps the format byte to
// wa.cell.formatWord.
uint16_t TakeCellFormat(WorkArea& wa);
// Reads a cell header at the reader, then takes the cell's format as
// TakeCellFormat does: for a record that follows a cell's own.
uint16_t ReadCellFormat(WorkArea& wa);
void ShowValue(WorkArea& wa, double& value);
void ConvertBlank(WorkArea& wa);
void ConvertInteger(WorkArea& wa);
void ConvertNumber(WorkArea& wa);
void ConvertLabel(WorkArea& wa);

}  // namespace vwks
