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

// The cursor keeps the header of the attribute record it was just set from,
// so the record is not read from its header again.
void KeepAttributeHeader(const WorkArea& wa, ColumnCursor& cursor) {
    cursor.opcode = wa.reader.recType;
    cursor.length = static_cast<uint16_t>(wa.reader.recRemaining + wa.reader.recOffset - 4);
}

// Moves the file past the record a cursor stands on: to its end at once when
// the cursor kept its header, else through the header and over the body.
// False when the host failed the move to the record.
bool PassCursorRecord(WorkArea& wa, const ColumnCursor& cursor) {
    if (cursor.opcode == 0) {
        if (!SeekTo(wa, cursor.position)) return false;
        ReadRecordHeader(wa);
        SkipRecordRest(wa);
        return true;
    }
    NoteFailure(wa);
    return SeekIntoRecord(wa, cursor.position, cursor.opcode, cursor.length, cursor.length);
}

// Moves a column's attribute cursor on to its first record at or below row.
// Each step reads the record after the one the cursor stands on; the cursor
// ends (0, 0) at a record that is not an attribute record of this column or
// at a failed read.
void WalkAttributeCursor(WorkArea& wa, ColumnCursor& cursor, uint16_t row, uint16_t column) {
    while (cursor.position != 0) {
        if (!PassCursorRecord(wa, cursor)) {
            cursor = ColumnCursor{};
            return;
        }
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
        uint16_t recordColumn = 0, page = 0, recordRow = 0;
        ReadCellPlace(wa, recordColumn, page, recordRow);
        if (wa.reader.status != 0 || recordColumn != column) {
            cursor = ColumnCursor{};
            return;
        }
        cursor.row = recordRow;
        KeepAttributeHeader(wa, cursor);
        if (recordRow >= row) return;
    }
}

// Goes to the attribute word of the record the cursor stands on, straight
// when the cursor kept its header, else through the header. False when the
// host failed the move.
bool SeekToAttributeWord(WorkArea& wa, const ColumnCursor& cursor) {
    if (cursor.opcode == 0) {
        if (!SeekTo(wa, cursor.position)) return false;
        ReadRecordHeader(wa);
        SkipBytes(wa, kAttributeWordAt);
        return true;
    }
    NoteFailure(wa);
    return SeekIntoRecord(wa, cursor.position, cursor.opcode, cursor.length, kAttributeWordAt);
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
        if (ColumnCursor* cursor = TakeRunCursor(wa, wa.attrCursors, inside, last))
            KeepAttributeHeader(wa, *cursor);
        SkipRecordRest(wa);
        ReadRecordHeader(wa);
    } while (wa.reader.status == 0 && wa.reader.recType == REC_CELL_ATTRIBUTES);

    // After a failed read there is no header to return to.
    if (wa.reader.status == 0) SkipBytes(wa, -4);
    EndRecordHere(wa);
}

uint32_t LookupCellAttributes(WorkArea& wa, AttributeLookups& lookups, uint16_t row, uint16_t column) {
    if (IsVersion2(wa)) return StyleAttributes(wa.currentStyle);

    const uint32_t slot = ColumnSlot(wa, column);
    if (slot >= static_cast<uint32_t>(kMaxColumns)) return 0;
    ColumnCursor& cursor = wa.attrCursors[slot];
    if (cursor.position == 0) return 0;
    if (cursor.row > row) return 0;

    // A failed position service leaves the cell without attributes, and the
    // kept failure ends the conversion.
    if (!lookups.marked) {
        if (!MarkPlace(wa, lookups.saved)) return 0;
        lookups.marked = true;
    }

    if (cursor.row < row) WalkAttributeCursor(wa, cursor, row, column);
    uint32_t attributes = 0;
    if (cursor.position != 0 && cursor.row == row && SeekToAttributeWord(wa, cursor)) {
        const uint16_t w = ReadWord(wa);
        if (wa.reader.status == 0) attributes = PackAttributeWord(w);
    }

    NoteFailure(wa);
    return attributes;
}

void EndAttributeLookups(WorkArea& wa, AttributeLookups& lookups) {
    if (lookups.marked) RestorePlace(wa, lookups.saved);
    lookups.marked = false;
}

uint32_t LookupCellAttributes(WorkArea& wa, uint16_t row, uint16_t column) {
    AttributeLookups lookups;
    const uint32_t attributes = LookupCellAttributes(wa, lookups, row, column);
    EndAttributeLookups(wa, lookups);
    return attributes;
}

}  // namespace vwks
