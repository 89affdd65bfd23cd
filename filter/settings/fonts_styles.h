// Fonts, styles and the colour palette.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// The three palette bytes of a colour index; indexes past the palette give
// colour 0 (black), so no reader ever leaves the table.
const uint8_t* PaletteColour(uint32_t index);

void ReadFonts(WorkArea& wa);
void ReadFontDescription(WorkArea& wa, uint16_t fontIndex);
void SelectFont(WorkArea& wa, uint16_t fontIndex);
void ReadStyleTable(WorkArea& wa);
void ReadStyleEntry(WorkArea& wa, uint16_t styleIndex);
void SelectStyle(WorkArea& wa, uint16_t styleId);

}  // namespace vwks
