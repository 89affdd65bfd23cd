#include "driver/reader.h"

#include "driver/failure.h"
#include "driver/host_interface.h"
#include "driver/record_opcodes.h"
#include "driver/status_codes.h"

namespace vwks {

namespace {

// The host's skip takes a signed 16-bit count; longer moves go in pieces.
constexpr int32_t kLargestSkip = 32767;

// The file position as the host holds it. recOffset counts every byte the
// host read or skipped since the current header, so once the position is
// known it stays known through every call that succeeds; a failed call
// leaves it to the host again.
void KnowPosition(WorkArea& wa, uint32_t position) {
    wa.reader.positionBase = position - static_cast<uint32_t>(wa.reader.recOffset);
    wa.reader.positionKnown = 1;
}

// Stores a read's result in status and keeps a failure.
void StoreReadStatus(WorkArea& wa, uint16_t result) {
    wa.reader.status = result;
    if (result != 0) {
        wa.reader.recordReadFailed = 1;
        wa.reader.positionKnown = 0;
        NoteReadFailure(wa);
    }
}

// A failed position or skip service is a failed read, and more: the file
// position is no longer known, so nothing read from there could be trusted.
// The failure is kept as the first failure unless one is kept already, and
// every read, skip or get-position after it is refused with the kept failure
// in status, so that every pass ends on it, until a set-position to a place
// the filter knows succeeds.
void LosePosition(WorkArea& wa, uint16_t result) {
    KeepFailure(wa, result);
    wa.reader.positionKnown = 0;
    wa.reader.positionLost = 1;
    wa.reader.recordReadFailed = 1;
    wa.reader.status = result;
}

// True, with status set to the kept failure, once the position is lost.
bool RefuseLostPosition(WorkArea& wa) {
    if (wa.reader.positionLost == 0) return false;
    wa.reader.status = wa.reader.readFailure != 0 ? wa.reader.readFailure : STATUS_BAD_FORMAT;
    wa.reader.recordReadFailed = 1;
    return true;
}

// The header where the position is lost: no opcode, nothing to read.
[[gnu::noinline]] uint16_t HeaderAtLostPosition(WorkArea& wa) {
    RefuseLostPosition(wa);
    wa.reader.recType = 0;
    wa.reader.recRemaining = 0;
    wa.reader.recOffset = 4;
    return 0;
}

// The header after the host failed to read its four bytes in one piece
// (headerStatus): the opcode and the length alone, their failures kept only
// once it is known that the file did not end on an end-of-file record
// without its length.
[[gnu::noinline]] uint16_t ReadHeaderInPieces(WorkArea& wa, uint16_t headerStatus) {
    uint16_t opcode = 0;
    const uint16_t opcodeStatus =
        HostService<ReadWordFn>(HS_READ_WORD)(gBindings.fileHandle, &opcode);
    if (opcodeStatus != 0) opcode = 0;
    uint16_t length = 0;
    const uint16_t lengthStatus =
        HostService<ReadWordFn>(HS_READ_WORD)(gBindings.fileHandle, &length);
    if (lengthStatus != 0) length = 0;
    wa.reader.recOffset = 4;
    wa.reader.recType = opcode;
    wa.reader.recRemaining = length;
    // The opcode and the length could be read in two pieces though not in
    // one: the host failed a read all the same. The end-of-file record alone
    // is complete without its length word: the sheet ends there.
    if (opcodeStatus == 0 && lengthStatus != 0 && opcode == REC_EOF) {
        wa.reader.status = 0;
        return wa.reader.recType;
    }
    StoreReadStatus(wa, headerStatus);
    if (opcodeStatus != 0) {
        StoreReadStatus(wa, opcodeStatus);
    } else if (lengthStatus != 0) {
        StoreReadStatus(wa, lengthStatus);
    } else {
        // Four bytes that could not be read in one piece but could in two:
        // the header is taken as unread.
        wa.reader.status = headerStatus;
        wa.reader.recType = 0;
    }
    return wa.reader.recType;
}

}  // namespace

// A failed opcode read stays in status even when the length read after it
// succeeds: a header whose opcode could not be read must end the pass. The
// common case, four bytes read in one piece, saves no register for the
// others, which go out of line.
uint16_t ReadRecordHeader(WorkArea& wa) {
    wa.reader.positionBase += static_cast<uint32_t>(wa.reader.recOffset);
    wa.reader.recOffset = 0;
    wa.reader.recordReadFailed = 0;
    if (wa.reader.positionLost != 0) [[unlikely]]
        return HeaderAtLostPosition(wa);
    uint32_t header = 0;
    const uint16_t result = HostService<ReadDwordFn>(HS_READ_DWORD)(gBindings.fileHandle, &header);
    if (result != 0) [[unlikely]] {
        // Nothing was consumed, and the host is asked where the file stands.
        wa.reader.positionKnown = 0;
        return ReadHeaderInPieces(wa, result);
    }
    wa.reader.recOffset = 4;
    wa.reader.status = 0;
    wa.reader.recType = static_cast<uint16_t>(header);
    wa.reader.recRemaining = static_cast<uint16_t>(header >> 16);
    return wa.reader.recType;
}

// Keeps the first failed read of the open or of the conversion: the next
// read overwrites status, and a failure inside a record body would otherwise
// be lost to the good reads after it.
void NoteReadFailure(WorkArea& wa) {
    KeepFailure(wa, wa.reader.status);
}

bool AskPosition(WorkArea& wa, uint32_t& position) {
    if (RefuseLostPosition(wa)) return false;
    uint32_t told = 0;
    const uint16_t result = gBindings.getPosition(gBindings.fileHandle, &told, 1);
    if (result != 0) {
        LosePosition(wa, result);
        return false;
    }
    position = told;
    KnowPosition(wa, told);
    return true;
}

// A move to a position the filter knows makes the file readable again after
// a lost position; the failure stays kept.
bool SeekPosition(WorkArea& wa, uint32_t position) {
    const uint16_t result = gBindings.setPosition(gBindings.fileHandle, position, 1);
    if (result != 0) {
        LosePosition(wa, result);
        return false;
    }
    wa.reader.positionLost = 0;
    KnowPosition(wa, position);
    return true;
}

// A failed read yields 0: the variable is cleared before every call, since the
// host leaves it unchanged when it fails.
uint8_t ReadByte(WorkArea& wa) {
    uint8_t value = 0;
    if (!RefuseLostPosition(wa)) {
        const uint16_t result = HostService<ReadByteFn>(HS_READ_BYTE)(gBindings.fileHandle, &value);
        if (result != 0) value = 0;
        StoreReadStatus(wa, result);
    }
    wa.reader.recOffset += 1;
    wa.reader.recRemaining -= 1;
    return value;
}

uint16_t ReadWord(WorkArea& wa) {
    uint16_t value = 0;
    if (!RefuseLostPosition(wa)) {
        const uint16_t result = HostService<ReadWordFn>(HS_READ_WORD)(gBindings.fileHandle, &value);
        if (result != 0) value = 0;
        StoreReadStatus(wa, result);
    }
    wa.reader.recOffset += 2;
    wa.reader.recRemaining -= 2;
    return value;
}

uint32_t ReadDword(WorkArea& wa) {
    uint32_t value = 0;
    if (!RefuseLostPosition(wa)) {
        const uint16_t result = HostService<ReadDwordFn>(HS_READ_DWORD)(gBindings.fileHandle, &value);
        if (result != 0) value = 0;
        StoreReadStatus(wa, result);
    }
    wa.reader.recOffset += 4;
    wa.reader.recRemaining -= 4;
    return value;
}

bool ReadWordAhead(WorkArea& wa, uint16_t& value, uint16_t& failure) {
    failure = 0;
    if (wa.reader.positionLost != 0) return false;
    uint16_t word = 0;
    failure = HostService<ReadWordFn>(HS_READ_WORD)(gBindings.fileHandle, &word);
    if (failure != 0) {
        wa.reader.positionKnown = 0;
        return false;
    }
    value = word;
    wa.reader.recOffset += 2;
    wa.reader.recRemaining -= 2;
    wa.reader.status = 0;
    return true;
}

bool MarkPlace(WorkArea& wa, ReaderMark& mark) {
    if (!TellPosition(wa, mark.position)) return false;
    mark.offset = wa.reader.recOffset;
    mark.remaining = wa.reader.recRemaining;
    mark.type = wa.reader.recType;
    return true;
}

bool RestorePlace(WorkArea& wa, const ReaderMark& mark) {
    if (!SeekPosition(wa, mark.position)) return false;
    wa.reader.recOffset = mark.offset;
    wa.reader.recRemaining = mark.remaining;
    wa.reader.recType = mark.type;
    KnowPosition(wa, mark.position);
    return true;
}

bool SeekIntoRecord(WorkArea& wa, uint32_t position, uint16_t opcode, uint16_t length,
                    int32_t consumed) {
    if (!SeekPosition(wa, position + 4 + static_cast<uint32_t>(consumed))) return false;
    wa.reader.status = 0;
    wa.reader.recordReadFailed = 0;
    wa.reader.recOffset = 4 + consumed;
    wa.reader.recRemaining = int32_t{length} - consumed;
    wa.reader.recType = opcode;
    wa.reader.positionBase = position;
    return true;
}

void EndRecordHere(WorkArea& wa) { wa.reader.recRemaining = 0; }

void UnreadRecordHeader(WorkArea& wa) {
    ReaderState& r = wa.reader;
    const bool whole = r.recOffset == 4 && r.recRemaining >= 0 && r.status == 0 &&
                       r.recordReadFailed == 0 && r.positionKnown != 0 && r.positionLost == 0;
    r.unreadAt = r.positionBase;
    r.unreadLength = whole ? r.recRemaining : -1;
    r.recRemaining = -r.recOffset;
}

namespace {

// SkipBytes past the common case: a lost position, or a move longer than one
// piece.
[[gnu::noinline]] uint16_t SkipInPieces(WorkArea& wa, int32_t count) {
    if (RefuseLostPosition(wa)) return wa.reader.status;
    SkipFn skip = HostService<SkipFn>(HS_SKIP);
    // Every piece moves by at most 32767 bytes towards 0, so the loop ends;
    // the first failing piece ends it, since the pieces after it would start
    // from a place the host did not say.
    while (count != 0) {
        int32_t piece = count;
        if (piece > kLargestSkip) piece = kLargestSkip;
        if (piece < -kLargestSkip) piece = -kLargestSkip;
        const uint16_t result = skip(gBindings.fileHandle, static_cast<int16_t>(piece));
        if (result != 0) {
            LosePosition(wa, result);
            return result;
        }
        count -= piece;
    }
    return 0;
}

}  // namespace

uint16_t SkipBytes(WorkArea& wa, int32_t count) {
    wa.reader.recOffset += count;
    wa.reader.recRemaining -= count;
    if (count == 0) return 0;
    if (wa.reader.positionLost != 0 || count > kLargestSkip || count < -kLargestSkip) [[unlikely]]
        return SkipInPieces(wa, count);
    const uint16_t result = HostService<SkipFn>(HS_SKIP)(gBindings.fileHandle, static_cast<int16_t>(count));
    if (result != 0) [[unlikely]]
        LosePosition(wa, result);
    return result;
}

void ReadBytes(WorkArea& wa, void* destination, uint16_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    uint16_t i = 0;
    // Groups of four while the body holds them, each in one call of the
    // host's 4-byte read and stored straight into the destination. A group
    // the host cannot read whole is read byte by byte below, as ReadPlace
    // does. Only LosePosition loses the position, so one check before
    // the groups holds for all of them.
    // The service and the handle are taken once for all the groups.
    if (count >= 4 && wa.reader.recRemaining >= 4 && !RefuseLostPosition(wa)) {
        const int32_t remaining = wa.reader.recRemaining;
        const uint32_t bytes = count < remaining ? count : static_cast<uint32_t>(remaining);
        const uint16_t groupBytes = static_cast<uint16_t>(bytes & ~3u);
        const ReadDwordFn read = HostService<ReadDwordFn>(HS_READ_DWORD);
        const uint64_t handle = gBindings.fileHandle;
        uint16_t result = 0;
        do {
            uint32_t value;
            result = read(handle, &value);
            if (result != 0) break;
            StoreField<uint32_t>(out, i, value);
            i = static_cast<uint16_t>(i + 4);
        } while (i != groupBytes);
        if (i != 0) {
            wa.reader.recOffset += i;
            wa.reader.recRemaining -= i;
            wa.reader.status = 0;
        }
        if (result != 0) StoreReadStatus(wa, result);
    }
    for (; i < count; ++i) {
        if (wa.reader.recRemaining <= 0) return;
        out[i] = ReadByte(wa);
    }
}

void EndFailedGroupRead(WorkArea& wa, uint8_t* out, uint16_t done, uint16_t count, uint16_t result) {
    if (done != 0) {
        wa.reader.recOffset += done;
        wa.reader.recRemaining -= done;
        wa.reader.status = 0;
    }
    StoreReadStatus(wa, result);
    for (uint16_t i = done; i < count; ++i) {
        if (wa.reader.recRemaining <= 0) return;
        out[i] = ReadByte(wa);
    }
}

namespace {

// ReadCellPlace after the host failed the four bytes in one piece, or with
// the position lost: the single reads, each failing as it fails.
[[gnu::noinline]] uint32_t ReadPlaceInPieces(WorkArea& wa) {
    const uint32_t column = ReadByte(wa);
    const uint32_t page = ReadByte(wa);
    const uint32_t row = ReadWord(wa);
    return column | page << 8 | row << 16;
}

}  // namespace

uint32_t ReadPlace(WorkArea& wa) {
    if (wa.reader.positionLost != 0) [[unlikely]] {
        RefuseLostPosition(wa);
        return ReadPlaceInPieces(wa);
    }
    uint32_t place = 0;
    const uint16_t result = HostService<ReadDwordFn>(HS_READ_DWORD)(gBindings.fileHandle, &place);
    if (result != 0) [[unlikely]] {
        // A host does not move over a failed read, so nothing is consumed,
        // and the same bytes read one piece at a time give what they give
        // (a place cut by the end of the file); the failure is kept.
        wa.reader.positionKnown = 0;
        StoreReadStatus(wa, result);
        return ReadPlaceInPieces(wa);
    }
    wa.reader.recOffset += 4;
    wa.reader.recRemaining -= 4;
    wa.reader.status = 0;
    return place;
}

void ReadCellAddress(WorkArea& wa, CellAddress& address) {
    address.column = ReadByte(wa);
    if (IsVersion2(wa)) {
        ReadByte(wa);
        address.row = ReadWord(wa);
        address.page = ReadWord(wa);
    } else {
        address.page = ReadByte(wa);
        address.row = ReadWord(wa);
    }
}

uint16_t ReadCellHeader(WorkArea& wa, uint8_t& format) {
    if (!IsVersion2(wa)) format = ReadByte(wa);
    ReadCellPlace(wa, wa.reader.cellCol, wa.reader.cellPage, wa.reader.cellRow);
    return CellInExtent(wa, wa.reader.cellRow, wa.reader.cellCol);
}

// A negative remainder after an over-read moves back to the end of the body.
// Not so once a read of the record has failed: the host did not move over
// the failed bytes, so stepping back would land before them, and a loop over
// the records could read the same header again and again.
void SkipRecordRest(WorkArea& wa) {
    if (wa.reader.recRemaining < 0 && wa.reader.recordReadFailed != 0) {
        wa.reader.recOffset += wa.reader.recRemaining;
        wa.reader.recRemaining = 0;
        wa.reader.positionKnown = 0;
        return;
    }
    SkipBytes(wa, wa.reader.recRemaining);
}

bool ReadVersion1CellStart(WorkArea& wa, uint8_t& format, uint32_t& place) {
    ReaderState& r = wa.reader;
    if (r.positionLost != 0) [[unlikely]] {
        const uint16_t opcode = ReadRecordHeader(wa);
        if (r.status != 0 || !IsCellOpcode(opcode)) return false;
        format = ReadByte(wa);
        place = ReadPlace(wa);
        return true;
    }
    const uint64_t handle = gBindings.fileHandle;
    const ReadDwordFn readDword = HostService<ReadDwordFn>(HS_READ_DWORD);
    r.positionBase += static_cast<uint32_t>(r.recOffset);
    r.recOffset = 0;
    r.recordReadFailed = 0;
    uint32_t header = 0;
    const uint16_t headerRead = readDword(handle, &header);
    if (headerRead != 0) [[unlikely]] {
        r.positionKnown = 0;
        const uint16_t opcode = ReadHeaderInPieces(wa, headerRead);
        if (r.status != 0 || !IsCellOpcode(opcode)) return false;
        format = ReadByte(wa);
        place = ReadPlace(wa);
        return true;
    }
    const auto opcode = static_cast<uint16_t>(header);
    const auto length = static_cast<uint16_t>(header >> 16);
    r.status = 0;
    r.recType = opcode;
    if (!IsCellOpcode(opcode)) {
        r.recOffset = 4;
        r.recRemaining = length;
        return false;
    }
    uint8_t formatByte = 0;
    const uint16_t formatRead = HostService<ReadByteFn>(HS_READ_BYTE)(handle, &formatByte);
    if (formatRead != 0) [[unlikely]] {
        r.recOffset = 5;
        r.recRemaining = int32_t{length} - 1;
        StoreReadStatus(wa, formatRead);
        format = 0;
        place = ReadPlace(wa);
        return true;
    }
    uint32_t word = 0;
    const uint16_t placeRead = readDword(handle, &word);
    if (placeRead != 0) [[unlikely]] {
        r.recOffset = 5;
        r.recRemaining = int32_t{length} - 1;
        format = formatByte;
        r.positionKnown = 0;
        StoreReadStatus(wa, placeRead);
        place = ReadPlaceInPieces(wa);
        return true;
    }
    r.recOffset = 9;
    r.recRemaining = int32_t{length} - 5;
    format = formatByte;
    place = word;
    return true;
}

RunPassEnd PassOverRunCells(WorkArea& wa, int32_t last) {
    ReaderState& r = wa.reader;
    RunPassEnd end{RunPass::Declined, false, 0, 0, 0};
    if (last < 0 || r.status != 0 || r.recordReadFailed != 0 || r.positionKnown == 0 ||
        r.positionLost != 0 || r.recOffset != 4)
        return end;
    const ReadDwordFn read = HostService<ReadDwordFn>(HS_READ_DWORD);
    const SkipFn skip = HostService<SkipFn>(HS_SKIP);
    const uint64_t handle = gBindings.fileHandle;
    // The current record while the loop runs: its header stands at base,
    // read whole, with nothing of its body read; status 0 and the position
    // known all along. r's fields are brought up to date before every
    // return and before any other reader operation; cellCol and cellPage
    // from the four bytes of the last record passed over (passed).
    uint32_t base = r.positionBase;
    uint16_t type = r.recType;
    int32_t remaining = r.recRemaining;
    uint32_t passed = 0;
    bool anyPassed = false;
    const auto keepPlace = [&] {
        if (!anyPassed) return;
        r.cellCol = static_cast<uint8_t>(passed >> 8);
        r.cellPage = static_cast<uint8_t>(passed >> 16);
    };
    // Stops on the current record with the first four bytes of its body read.
    const auto stopAfterFirstWord = [&](RunPass pass) {
        keepPlace();
        end.pass = pass;
        end.bodyEnd = base + 4 + static_cast<uint32_t>(remaining);
        end.keptBefore = r.readFailure;
        r.positionBase = base;
        r.recType = type;
        r.recOffset = 8;
        r.recRemaining = remaining - 4;
    };
    while (IsCellOpcode(type) && remaining > 4 && remaining <= kLargestSkip + 4) {
        uint32_t value;
        const uint16_t result = read(handle, &value);
        if (result != 0) [[unlikely]] {
            stopAfterFirstWord(RunPass::Failed);
            StoreReadStatus(wa, result);
            return end;
        }
        if (static_cast<int32_t>(static_cast<uint8_t>(value >> 8)) > last) {
            stopAfterFirstWord(RunPass::Column);
            end.first = value;
            return end;
        }
        passed = value;
        anyPassed = true;
        const int32_t rest = remaining - 4;
        const uint16_t skipped = skip(handle, static_cast<int16_t>(rest));
        if (skipped != 0) [[unlikely]] {
            keepPlace();
            r.positionBase = base;
            r.recType = type;
            r.recOffset = 8 + rest;
            r.recRemaining = 0;
            LosePosition(wa, skipped);
            ReadRecordHeader(wa);
            return end;
        }
        const uint16_t previous = type;
        base += 4 + static_cast<uint32_t>(remaining);
        uint32_t header;
        const uint16_t headerRead = read(handle, &header);
        if (headerRead == 0) [[likely]] {
            type = static_cast<uint16_t>(header);
            remaining = static_cast<uint16_t>(header >> 16);
            if (previous != REC_FORMULA) continue;
            r.positionBase = base;
            r.recType = type;
            r.recRemaining = remaining;
        } else {
            r.positionBase = base;
            r.recOffset = 0;
            r.recordReadFailed = 0;
            r.positionKnown = 0;
            ReadHeaderInPieces(wa, headerRead);
        }
        // After a formula (or a failed header), as the record-by-record pass
        // goes on.
        keepPlace();
        if (previous == REC_FORMULA &&
            (r.recType == REC_FORMULA_STRING || r.recType == REC_CELL_ATTRIBUTES)) {
            if (r.recType == REC_CELL_ATTRIBUTES) end.attributesPassed = true;
            SkipRecordRest(wa);
            ReadRecordHeader(wa);
        }
        if (r.status != 0 || r.recordReadFailed != 0 || r.positionKnown == 0 || r.positionLost != 0 ||
            r.recOffset != 4)
            return end;
        base = r.positionBase;
        type = r.recType;
        remaining = r.recRemaining;
    }
    keepPlace();
    r.positionBase = base;
    r.recType = type;
    r.recRemaining = remaining;
    return end;
}

}  // namespace vwks
