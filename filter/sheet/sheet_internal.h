// Helpers shared by the sheet body's files.
#pragma once

#include <cstdint>

#include "driver/failure.h"
#include "driver/host_interface.h"
#include "driver/reader.h"
#include "driver/record_opcodes.h"
#include "driver/status_codes.h"
#include "driver/work_area.h"

namespace vwks {

// Keeps the conversion's first failure: every read overwrites status, so a
// failed read would otherwise be lost to the next good one.
inline void NoteFailure(WorkArea& wa) { KeepStatus(wa); }

// Moves the file to a stored position. The reads after a seek can succeed
// where the reads before it failed, so the failure is noted first. False
// when the host failed the move: status then holds the kept failure.
inline bool SeekTo(WorkArea& wa, uint32_t position) {
    NoteFailure(wa);
    return SeekPosition(wa, position);
}

// Moves the file to the record a column cursor stands on and reads its
// header. A header the cursor was set from is not read again: the file goes
// to the record's body and the header's fields are restored as a read of
// them leaves them. A failed move gives opcode 0 with status nonzero.
inline uint16_t SeekToCursorRecord(WorkArea& wa, const ColumnCursor& cursor) {
    if (cursor.opcode == 0) {
        if (!SeekTo(wa, cursor.position)) return 0;
        return ReadRecordHeader(wa);
    }
    NoteFailure(wa);
    if (!SeekIntoRecord(wa, cursor.position, cursor.opcode, cursor.length, 0)) return 0;
    return wa.reader.recType;
}

// The longest label body: prefix, length byte, 255 characters and a zero.
inline constexpr int32_t kLabelBodyLimit = 2 + 255 + 1;

// A version-1 label's whole body (prefix, length byte, text and its zero),
// in a code page without lead bytes, is read in groups of four: the file goes
// back over up to three bytes of the cell header, so that the last group ends
// where the body ends. Returns those bytes, or -1 for a body read byte by
// byte: one too short for a prefix and a length byte, or longer than the
// longest label, or one the file may cut (wa.groupedLabels): a cut body fails
// where the reads one by one, which stop where the prefix and the length
// say, would not.
inline int32_t LabelBodyLead(const WorkArea& wa, const ColumnCursor& cursor, int32_t headerBytes) {
    if (cursor.opcode != REC_LABEL || wa.groupedLabels == 0) return -1;
    const int32_t body = int32_t{cursor.length} - headerBytes;
    if (body < 2 || body > kLabelBodyLimit) return -1;
    return (4 - body % 4) % 4;
}

// Goes to the cell record a column cursor stands on, for the cell's own
// conversion, and establishes its cell header in cellRow, cellCol, cellPage
// and wa.cell (format byte, inside the extent, a version-2 style word the
// cursor kept): restored from the cursor when the cursor was set from the
// whole header, read otherwise. The file is left past the header and the
// kept style word, or wa.cell.bodyLead bytes before the header's end for a
// label to be read in groups (wa.cell.bodyGrouped, LabelBodyLead). A failed
// move gives opcode 0 with status nonzero.
inline uint16_t EnterCell(WorkArea& wa, const ColumnCursor& cursor, uint16_t column) {
    wa.cell.styleKept = 0;
    wa.cell.bodyGrouped = 0;
    if (cursor.placeKnown == 0) {
        const uint16_t opcode = SeekToCursorRecord(wa, cursor);
        if (wa.reader.positionLost != 0) return 0;
        uint8_t formatByte = 0;
        wa.cell.inExtent = static_cast<uint8_t>(ReadCellHeader(wa, formatByte));
        wa.cell.formatByte = formatByte;
        return opcode;
    }
    // The format byte (version 1) and the place; on version 2 the style word
    // after them too, when the cursor has it.
    const int32_t headerBytes = !IsVersion2(wa) ? 5 : cursor.styleKnown != 0 ? 6 : 4;
    const int32_t lead = LabelBodyLead(wa, cursor, headerBytes);
    NoteFailure(wa);
    if (!SeekIntoRecord(wa, cursor.position, cursor.opcode, cursor.length, headerBytes - (lead > 0 ? lead : 0)))
        return 0;
    wa.cell.styleWord = cursor.style;
    wa.cell.styleKept = cursor.styleKnown;
    if (lead >= 0) {
        wa.cell.bodyGrouped = 1;
        wa.cell.bodyLead = static_cast<uint8_t>(lead);
    }
    wa.reader.cellCol = column;
    wa.reader.cellPage = cursor.page;
    wa.reader.cellRow = cursor.row;
    wa.cell.formatByte = cursor.format;
    wa.cell.inExtent = 1;
    return wa.reader.recType;
}

// The cell record opcodes whose conversion begins with the cell header.
inline bool CellHeaderReadFirst(uint16_t opcode) {
    return opcode == REC_BLANK || opcode == REC_INTEGER || opcode == REC_NUMBER ||
           opcode == REC_LABEL || opcode == REC_FORMULA;
}

// The extent position of a file column, or kMaxColumns when the column lies
// before the extent or past the column tables.
inline uint32_t ColumnSlot(const WorkArea& wa, uint32_t column) {
    if (column < wa.firstCol) return kMaxColumns;
    const uint32_t slot = column - wa.firstCol;
    return slot < static_cast<uint32_t>(kMaxColumns) ? slot : kMaxColumns;
}

// In a run of cell or attribute records whose header fields have just been
// read, the first record of each column (columns increasing) takes that
// column's cursor: it gets the record's row and the position of its header,
// where the file is left. Returns the cursor, or null when the record takes
// none.
inline ColumnCursor* TakeRunCursor(WorkArea& wa, ColumnCursor (&cursors)[kMaxColumns],
                                   uint16_t inside, int32_t& last) {
    if (inside == 0 || (last != -1 && wa.reader.cellCol <= last)) return nullptr;
    last = wa.reader.cellCol;
    const uint32_t slot = ColumnSlot(wa, wa.reader.cellCol);
    if (slot >= static_cast<uint32_t>(kMaxColumns)) return nullptr;
    ColumnCursor& cursor = cursors[slot];
    // A failed move or position leaves the cursor empty; status ends the run.
    if (SkipBytes(wa, -wa.reader.recOffset) != 0 || !TellPosition(wa, cursor.position)) {
        cursor = ColumnCursor{};
        return nullptr;
    }
    cursor.row = wa.reader.cellRow;
    return &cursor;
}

// Columns of the extent that the 64-entry column tables hold.
inline uint32_t TableColumns(const WorkArea& wa) {
    return wa.colCount < kMaxColumns ? wa.colCount : static_cast<uint32_t>(kMaxColumns);
}

}  // namespace vwks
