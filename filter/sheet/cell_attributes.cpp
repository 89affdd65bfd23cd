// Cell attributes: the CellAttributes word of a cell, from its version-2
// style or from the version-1 attribute records, which are reached through a
// cursor per column.
#include <cstdint>

#include "driver/reader.h"
#include "driver/record_opcodes.h"
#include "sheet/sheet_internal.h"
#include "sheet/cell_attributes.h"
#include "sheet/traversal.h"

namespace vwks {

namespace {

// Version-1 fonts: the REC_FONTS table has eight.
constexpr uint32_t kVersion1Fonts = 8;

// Fields of a version-1 attribute record, after its 5-byte cell header.
constexpr int32_t kAttributeWordAt = 5;

}  // namespace

uint32_t StyleAttributes(const StyleEntry& style) {
    uint32_t word = style.edgeLines;
    word |= uint32_t{style.shading} << CELL_SHADING_SHIFT;
    word |= uint32_t{(style.alignment >> 3) & 0x07u} << CELL_ALIGNMENT_SHIFT;
    word |= uint32_t{(style.alignment >> 1) & 0x03u} << 19;
    word |= uint32_t{style.fontIndex & 0x07FFu} << CELL_FONT_SHIFT;
    return word;
}

namespace {

// A version-1 attribute word w: edges from bits 0-3, shading from bits 4-5,
// alignment from bits 6-7 and the font from bits 10-15. A font past the
// eight of the font table is font 0.
uint32_t PackAttributeWord(uint16_t w) {
    uint32_t word = w & 0x000Fu;
    word |= uint32_t{(w >> 4) & 0x03u} << CELL_SHADING_SHIFT;
    word |= uint32_t{(w >> 6) & 0x03u} << CELL_ALIGNMENT_SHIFT;
    uint32_t font = (w >> 10) & 0x3Fu;
    if (font >= kVersion1Fonts) font = 0;
    word |= font << CELL_FONT_SHIFT;
    return word;
}

// Moves a column's attribute cursor on to its first record at or below row.
// Each step reads the record after the one the cursor stands on; the cursor
// ends (0, 0) at a record that is not an attribute record of this column or
// at a failed read.
void WalkAttributeCursor(WorkArea& wa, ColumnCursor& cursor, uint16_t row, uint16_t column) {
    while (cursor.position != 0) {
        if (!SeekTo(wa, cursor.position)) {
            cursor = ColumnCursor{};
            return;
        }
        ReadRecordHeader(wa);
        SkipRecordRest(wa);
        if (!TellPosition(wa, cursor.position)) {
            cursor = ColumnCursor{};
            return;
        }
        ReadRecordHeader(wa);
        if (wa.reader.status != 0 || wa.reader.recType != REC_CELL_ATTRIBUTES) {
            cursor = ColumnCursor{};
            return;
        }
        ReadByte(wa);  // format byte
        const uint8_t recordColumn = ReadByte(wa);
        ReadByte(wa);  // page
        const uint16_t recordRow = ReadWord(wa);
        if (wa.reader.status != 0 || recordColumn != column) {
            cursor = ColumnCursor{};
            return;
        }
        cursor.row = recordRow;
        if (recordRow >= row) return;
    }
}

}  // namespace

// The current record is a REC_CELL_ATTRIBUTES whose header has been read.
// Within the run, the first record of each column (columns increasing) sets
// that column's cursor. The run ends at the first other record, which is
// left to be read again: the file stands at its header with nothing pending.
void ReadAttributeRun(WorkArea& wa) {
    int32_t last = -1;
    do {
        uint8_t format = 0;
        const uint16_t inside = ReadCellHeader(wa, format);
        // A record cut by the end of the file ends the run.
        if (wa.reader.status != 0) break;
        TakeRunCursor(wa, wa.attrCursors, inside, last);
        SkipRecordRest(wa);
        ReadRecordHeader(wa);
    } while (wa.reader.status == 0 && wa.reader.recType == REC_CELL_ATTRIBUTES);

    // After a failed read there is no header to return to.
    if (wa.reader.status == 0) SkipBytes(wa, -4);
    EndRecordHere(wa);
}

uint32_t LookupCellAttributes(WorkArea& wa, uint16_t row, uint16_t column) {
    if (IsVersion2(wa)) return StyleAttributes(wa.currentStyle);

    const uint32_t slot = ColumnSlot(wa, column);
    if (slot >= static_cast<uint32_t>(kMaxColumns)) return 0;
    ColumnCursor& cursor = wa.attrCursors[slot];
    if (cursor.position == 0) return 0;
    if (cursor.row > row) return 0;

    // A failed position service leaves the cell without attributes, and the
    // kept failure ends the conversion.
    ReaderMark saved{};
    if (!MarkPlace(wa, saved)) return 0;

    if (cursor.row < row) WalkAttributeCursor(wa, cursor, row, column);
    uint32_t attributes = 0;
    if (cursor.position != 0 && cursor.row == row && SeekTo(wa, cursor.position)) {
        ReadRecordHeader(wa);
        SkipBytes(wa, kAttributeWordAt);
        const uint16_t w = ReadWord(wa);
        if (wa.reader.status == 0) attributes = PackAttributeWord(w);
    }

    NoteFailure(wa);
    RestorePlace(wa, saved);
    return attributes;
}

}  // namespace vwks
