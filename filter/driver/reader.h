// The input record reader: every byte of the worksheet passes through these
// operations, which keep the bookkeeping of the current record.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

uint16_t ReadRecordHeader(WorkArea& wa);
// Copies a failed read's status into readFailure unless a failure is kept.
void NoteReadFailure(WorkArea& wa);
uint8_t ReadByte(WorkArea& wa);
uint16_t ReadWord(WorkArea& wa);
// Moves by count bytes (negative moves back), in pieces the host's signed
// 16-bit skip can take; returns the host's last skip status.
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
