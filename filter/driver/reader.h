// The input record reader: every byte of the worksheet passes through these
// operations, which keep the bookkeeping of the current record.
#pragma once

#include <cstdint>

#include "driver/host_interface.h"
#include "driver/work_area.h"

namespace vwks {

// Reads the next record's header: recType, recRemaining, recOffset 4. The
// end-of-file record at the very end of the file may lack its length word:
// it is then read with an empty body and no failure.
uint16_t ReadRecordHeader(WorkArea& wa);

// A place in the file with the reader's bookkeeping of the record there, for
// a pass that looks elsewhere and comes back.
struct ReaderMark {
    uint32_t position;
    int32_t offset;
    int32_t remaining;
    uint16_t type;
};
// Notes where the file stands and what of the current record is consumed.
// False when the host's get-position fails (kept as for TellPosition).
bool MarkPlace(WorkArea& wa, ReaderMark& mark);
// Goes back to a marked place and restores the bookkeeping as it was there.
// False when the host's set-position fails.
bool RestorePlace(WorkArea& wa, const ReaderMark& mark);
// Goes to body byte consumed of the record whose header stands at position,
// with the given opcode and body length, and leaves the bookkeeping as a
// read of the header and of consumed body bytes leaves it, with status 0.
// False when the host's set-position fails.
bool SeekIntoRecord(WorkArea& wa, uint32_t position, uint16_t opcode, uint16_t length,
                    int32_t consumed);
// Ends the current record where the file stands: nothing of its body is left
// for the closing skip.
void EndRecordHere(WorkArea& wa);
// Leaves the header just read to be read again: the closing skip of the
// current record moves back over it.
void UnreadRecordHeader(WorkArea& wa);
// Takes the header that UnreadRecordHeader left, where the file still stands
// just after it with nothing read or skipped since: the bookkeeping becomes
// what moving back and reading it again would leave, without a host call,
// and position is where the header stands. False, with nothing changed,
// where that is not known: the caller moves back and reads it.
// Only UnreadRecordHeader leaves a record 4 bytes past its body with nothing
// of it consumed after its header (a body length is never negative), and a
// restored mark puts back the file position with the bookkeeping; so while
// the bookkeeping stands so at the header kept, the file stands just after
// that header.
inline bool TakeUnreadHeader(WorkArea& wa, uint32_t& position) {
    ReaderState& r = wa.reader;
    if (r.recRemaining != -4 || r.unreadLength < 0 || r.recOffset != 4 || r.status != 0 ||
        r.recordReadFailed != 0 || r.positionKnown == 0 || r.positionLost != 0 ||
        r.positionBase != r.unreadAt)
        return false;
    r.recRemaining = r.unreadLength;
    r.unreadLength = -1;
    position = r.positionBase;
    return true;
}
// Leaves the version-1 cell start that ReadVersion1CellStart just read (it
// returned true, from a header read at a known position) to be taken by
// TakeLeftCellStart as it stands: the bookkeeping is kept, and the current
// record is left at its header, so that its closing skip moves back over
// what was read.
inline void LeaveCellStart(WorkArea& wa, uint8_t format, uint32_t place) {
    ReaderState& r = wa.reader;
    r.cellStartLeft = 1;
    r.leftFormat = format;
    r.leftPlace = place;
    r.leftAt = r.positionBase;
    r.leftRemaining = r.recRemaining;
    r.recRemaining = -r.recOffset;
}
// Takes the cell start that LeaveCellStart left, while nothing has read,
// skipped or moved the file since: the bookkeeping becomes what the read
// left, position is where its header stands, and format and place are as
// read. False, with nothing changed, where none is left.
inline bool TakeLeftCellStart(WorkArea& wa, uint32_t& position, uint8_t& format, uint32_t& place) {
    ReaderState& r = wa.reader;
    if (r.cellStartLeft == 0) return false;
    r.cellStartLeft = 0;
    if (r.recRemaining != -r.recOffset || r.positionBase != r.leftAt || r.positionLost != 0) return false;
    r.recRemaining = r.leftRemaining;
    position = r.leftAt;
    format = r.leftFormat;
    place = r.leftPlace;
    return true;
}
// Copies a failed read's status into readFailure unless a failure is kept.
void NoteReadFailure(WorkArea& wa);
// The host's file position, through its get-position service (TellPosition
// asks it only where the reader does not know the position). False when the
// service fails, or the position is lost: the failure is kept as a failed
// read, status holds it, and position is left as it was.
bool AskPosition(WorkArea& wa, uint32_t& position);
// The host's file position. The reader keeps it through every read, skip and
// move that succeeded since a set-position or get-position succeeded; a
// failed one leaves it unknown (and a lost position leaves it unknown until
// a set-position succeeds), and the host is asked.
inline bool TellPosition(WorkArea& wa, uint32_t& position) {
    if (wa.reader.positionKnown == 0) return AskPosition(wa, position);
    position = wa.reader.positionBase + static_cast<uint32_t>(wa.reader.recOffset);
    return true;
}
// Moves the file to position through the host's set-position service. False
// when the service fails, with the failure kept as for TellPosition. A
// failed position or skip service leaves the file unread (every read fails
// with the kept failure) until a SeekPosition succeeds.
bool SeekPosition(WorkArea& wa, uint32_t position);
uint8_t ReadByte(WorkArea& wa);
uint16_t ReadWord(WorkArea& wa);
// Four bytes as one little-endian word, in one call of the host's read-u32
// service; 0 when the read fails.
uint32_t ReadDword(WorkArea& wa);
// Moves by count bytes (negative moves back), in pieces the host's signed
// 16-bit skip can take; returns the host's first failing skip status, which
// is kept as a failed read as for TellPosition.
uint16_t SkipBytes(WorkArea& wa, int32_t count);
// Two bytes of the body as one little-endian word, in one call of the
// host's read-u16 service, for a look ahead that the caller can do without:
// on a failure nothing is consumed and nothing is kept, the position is left
// to the host, and the host's status is handed back in failure (0 when the
// position is lost and the host was not asked).
bool ReadWordAhead(WorkArea& wa, uint16_t& value, uint16_t& failure);
// Reads up to count bytes, stopping when the body is used up.
void ReadBytes(WorkArea& wa, void* destination, uint16_t count);
// The end of a read of count bytes into out made as ReadBytes makes it, whose
// groups of four the caller read straight from the host up to done, where
// the host failed the group with result: the groups booked, the failure
// kept, and the bytes from done to count read one by one, as ReadBytes reads
// them after a failed group.
void EndFailedGroupRead(WorkArea& wa, uint8_t* out, uint16_t done, uint16_t count, uint16_t result);
// ReadBytes(out, count) for a count the body holds that is a multiple of four
// (and at least four): the groups in one loop in the caller, what follows a
// failed group, or a lost position, out of line as ReadBytes does it.
inline void ReadWholeGroups(WorkArea& wa, uint8_t* out, uint16_t count) {
    if (wa.reader.positionLost != 0) [[unlikely]] {
        ReadBytes(wa, out, count);
        return;
    }
    const ReadDwordFn read = HostService<ReadDwordFn>(HS_READ_DWORD);
    const uint64_t handle = gBindings.fileHandle;
    uint16_t i = 0;
    for (; i + 4u <= count; i = static_cast<uint16_t>(i + 4)) {
        uint32_t value;
        const uint16_t result = read(handle, &value);
        if (result != 0) [[unlikely]] {
            EndFailedGroupRead(wa, out, i, count, result);
            return;
        }
        StoreField<uint32_t>(out, i, value);
    }
    wa.reader.recOffset += i;
    wa.reader.recRemaining -= i;
    wa.reader.status = 0;
}
// The column (byte), page (byte) and row (u16) at the start of a cell
// header, as one word (column in bits 0-7, page in bits 8-15, row in bits
// 16-31), in one host read where it can.
uint32_t ReadPlace(WorkArea& wa);
// Reads the column, page and row at the start of a cell header.
inline void ReadCellPlace(WorkArea& wa, uint16_t& column, uint16_t& page, uint16_t& row) {
    const uint32_t place = ReadPlace(wa);
    column = static_cast<uint8_t>(place);
    page = static_cast<uint8_t>(place >> 8);
    row = static_cast<uint16_t>(place >> 16);
}
void ReadCellAddress(WorkArea& wa, CellAddress& address);
// Reads a cell header into cellCol, cellPage, cellRow (and the version-1
// format byte); returns 1 when the cell lies in the extent.
uint16_t ReadCellHeader(WorkArea& wa, uint8_t& format);
// 1 when row and column lie inside the extent, else 0.
inline uint16_t CellInExtent(const WorkArea& wa, uint16_t row, uint16_t column) {
    return wa.firstRow <= row && row <= wa.lastRow && wa.firstCol <= column && column <= wa.lastCol
               ? 1
               : 0;
}
void SkipRecordRest(WorkArea& wa);

// The next record's header, read as ReadRecordHeader reads it, and where it
// is a cell record read whole, the version-1 cell header after it: the
// format byte and the place (as ReadPlace gives it), read as ReadByte and
// ReadPlace read them, in the same calls. True where the cell header was
// read (format and place set; status holds its reads' result), false where
// the header failed or is not a cell record's.
bool ReadVersion1CellStart(WorkArea& wa, uint8_t& format, uint32_t& place);

// How PassOverRunCells stopped.
enum class RunPass : uint8_t {
    Declined,  // at a header it does not take (or after a failure), nothing of that record read
    Column,    // the four bytes after the cell header were read, into first: a column past last
    Failed,    // the read of those four bytes failed; status holds it
};
struct RunPassEnd {
    RunPass pass;
    bool attributesPassed;  // an attribute record after a formula was passed over
    uint16_t keptBefore;    // Column, Failed: the failure kept before the record's read
    uint32_t first;         // Column: the four bytes
    uint32_t bodyEnd;       // Column, Failed: where the record's body ends
};
// The pre-scan's pass over the cell records of a version-1 run that take no
// cursor. From the header just read (read whole, at a known position), while
// it is a cell record whose body holds more than four bytes, the body's first
// four bytes (format byte, column, page, row low byte) are read, and where
// their column is at most last (last >= 0), the body's rest is passed over
// and the next header read; after a formula, a string result or attribute
// record that follows it is passed over too. Makes the same host calls in the
// same order as ReadDword, SkipRecordRest and ReadRecordHeader one record at
// a time, and leaves the bookkeeping as they leave it.
RunPassEnd PassOverRunCells(WorkArea& wa, int32_t last);

}  // namespace vwks
