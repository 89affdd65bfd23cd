// Fonts, styles and the colour palette.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// The three palette bytes of a colour index; indexes past the palette give
// colour 0 (black), so no reader ever leaves the table.
const uint8_t* PaletteColour(uint32_t index);

// REC_FONTS (version 1): the eight fonts of the sheet into a font table.
void ReadFonts(WorkArea& wa);
// Reads a font description of a style record (face, attributes, size,
// colour) into entry fontIndex of the font table.
void ReadFontDescription(WorkArea& wa, uint16_t fontIndex);
// Writes the font record of entry fontIndex and makes it the current font;
// an index past the table writes nothing.
void SelectFont(WorkArea& wa, uint16_t fontIndex);
// Header-pass handler of the first style record of a run: counts the run,
// reads its styles into new style and font tables and leaves the file after
// the run.
void ReadStyleTable(WorkArea& wa);
// Reads the style record at the reader into entry styleIndex of the style
// table; the style with the default id becomes defaultStyle.
void ReadStyleEntry(WorkArea& wa, uint16_t styleIndex);
// Makes the first style with styleId the current style; an id not in the
// table keeps the style selected before.
void SelectStyle(WorkArea& wa, uint16_t styleId);
// The index of the first style with styleId, or styleCount when no style has
// it or there is no table.
uint16_t FindStyle(const WorkArea& wa, uint16_t styleId);
// Makes the entry at index the current style, as SelectStyle does for the id
// FindStyle gave index for: an index past the table keeps the style selected
// before.
inline void SelectStyleAt(WorkArea& wa, uint16_t index) {
    if (wa.styleTable != nullptr && index < wa.styleCount) wa.currentStyle = wa.styleTable[index];
}

}  // namespace vwks
