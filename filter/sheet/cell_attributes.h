// Cell attributes: the CellAttributes word of a cell, from its version-2
// style or from the version-1 attribute records.
#pragma once

#include <cstdint>

#include "driver/reader.h"
#include "driver/work_area.h"

namespace vwks {

// Fields of the CellAttributes word.
inline constexpr uint32_t CELL_EDGES = 0x000000FF;
inline constexpr uint32_t CELL_SHADING = 0x0000FF00;
inline constexpr uint32_t CELL_ALIGNMENT = 0x00070000;
inline constexpr uint32_t CELL_FONT = 0xFFE00000;
inline constexpr int CELL_SHADING_SHIFT = 8;
inline constexpr int CELL_ALIGNMENT_SHIFT = 16;
inline constexpr int CELL_FONT_SHIFT = 21;

// The CellAttributes word of a version-2 style: edges, shading, alignment
// and the style's own font.
inline uint32_t StyleAttributes(const StyleEntry& style) {
    uint32_t word = style.edgeLines;
    word |= uint32_t{style.shading} << CELL_SHADING_SHIFT;
    word |= uint32_t{(style.alignment >> 3) & 0x07u} << CELL_ALIGNMENT_SHIFT;
    word |= uint32_t{(style.alignment >> 1) & 0x03u} << 19;
    word |= uint32_t{style.fontIndex & 0x07FFu} << CELL_FONT_SHIFT;
    return word;
}

// The current record is a REC_CELL_ATTRIBUTES whose header has been read:
// the first record of each column in the run (columns increasing) sets that
// column's attribute cursor. The run ends at the first other record, which
// is left to be read again.
void ReadAttributeRun(WorkArea& wa);

// The CellAttributes of the cell at (row, column): on a version-2 sheet of
// the selected style; on a version-1 sheet from the column's attribute
// cursor, which is walked forward to row (rows must not go back). Reads the
// file and comes back to where it stood.
uint32_t LookupCellAttributes(WorkArea& wa, uint16_t row, uint16_t column);

// The lookups of one row share one mark of where the file stood: each
// lookup that reads marks it when it is not marked yet, and
// EndAttributeLookups goes back to it after the last. Every read of a lookup
// begins with a move to its record, so nothing between two lookups needs
// the file's place.
struct AttributeLookups {
    ReaderMark saved{};
    bool marked = false;
};
uint32_t LookupCellAttributes(WorkArea& wa, AttributeLookups& lookups, uint16_t row, uint16_t column);
void EndAttributeLookups(WorkArea& wa, AttributeLookups& lookups);

// False when a version-1 attribute cursor can give row nothing, so that
// LookupCellAttributes would give 0 without reading: it stands on no record,
// or on one of a row below.
inline bool AttributesMayStandAt(const ColumnCursor& cursor, uint16_t row) {
    return cursor.position != 0 && cursor.row <= row;
}

}  // namespace vwks
