// The input record reader: every byte of the worksheet passes through these
// operations, which keep the bookkeeping of the current record.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// Reads the next record's header: recType, recRemaining, recOffset 4. The
// end-of-file record at the very end of the file may lack its length word:
// it is then read with an empty body and no failure.
uint16_t ReadRecordHeader(WorkArea& wa);
// Copies a failed read's status into readFailure unless a failure is kept.
void NoteReadFailure(WorkArea& wa);
// The host's file position, through its get-position service. False when the
// service fails: the failure is kept as a failed read, status holds it, and
// position is left as it was.
bool TellPosition(WorkArea& wa, uint32_t& position);
// Moves the file to position through the host's set-position service. False
// when the service fails, with the failure kept as for TellPosition. A
// failed position or skip service leaves the file unread (every read fails
// with the kept failure) until a SeekPosition succeeds.
bool SeekPosition(WorkArea& wa, uint32_t position);
uint8_t ReadByte(WorkArea& wa);
uint16_t ReadWord(WorkArea& wa);
// Moves by count bytes (negative moves back), in pieces the host's signed
// 16-bit skip can take; returns the host's first failing skip status, which
// is kept as a failed read as for TellPosition.
uint16_t SkipBytes(WorkArea& wa, int32_t count);
// Reads up to count bytes, stopping when the body is used up.
void ReadBytes(WorkArea& wa, void* destination, uint16_t count);
// Reads the column (byte), page (byte) and row (u16) at the start of a cell
// header, in one host read where it can.
void ReadCellPlace(WorkArea& wa, uint16_t& column, uint16_t& page, uint16_t& row);
void ReadCellAddress(WorkArea& wa, CellAddress& address);
// Reads a cell header into cellCol, cellPage, cellRow (and the version-1
// format byte); returns 1 when the cell lies in the extent.
uint16_t ReadCellHeader(WorkArea& wa, uint8_t& format);
void SkipRecordRest(WorkArea& wa);

}  // namespace vwks
