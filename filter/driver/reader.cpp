#include "driver/reader.h"

#include "driver/host_interface.h"

namespace vwks {

namespace {

// The host's skip takes a signed 16-bit count; longer moves go in pieces.
constexpr int32_t kLargestSkip = 32767;

}  // namespace

// A failed opcode read stays in status even when the length read after it
// succeeds: a header whose opcode could not be read must end the pass.
uint16_t ReadRecordHeader(WorkArea& wa) {
    wa.recOffset = 0;
    wa.recordReadFailed = 0;
    wa.recType = ReadWord(wa);
    const uint16_t opcodeStatus = wa.status;
    wa.recRemaining = ReadWord(wa);
    if (opcodeStatus != 0) wa.status = opcodeStatus;
    return wa.recType;
}

// Keeps the first failed read of the open or of the conversion: the next
// read overwrites status, and a failure inside a record body would otherwise
// be lost to the good reads after it.
void NoteReadFailure(WorkArea& wa) {
    if (wa.status != 0 && wa.readFailure == 0) wa.readFailure = wa.status;
}

namespace {

// Stores a read's result in status and keeps a failure.
void StoreReadStatus(WorkArea& wa, uint16_t result) {
    wa.status = result;
    if (result != 0) {
        wa.recordReadFailed = 1;
        NoteReadFailure(wa);
    }
}

}  // namespace

// A failed read yields 0: the variable is cleared before every call, since the
// host leaves it unchanged when it fails.
uint8_t ReadByte(WorkArea& wa) {
    uint8_t value = 0;
    const uint16_t result = HostService<ReadByteFn>(HS_READ_BYTE)(gBindings.fileHandle, &value);
    if (result != 0) value = 0;
    StoreReadStatus(wa, result);
    wa.recOffset += 1;
    wa.recRemaining -= 1;
    return value;
}

uint16_t ReadWord(WorkArea& wa) {
    uint16_t value = 0;
    const uint16_t result = HostService<ReadWordFn>(HS_READ_WORD)(gBindings.fileHandle, &value);
    if (result != 0) value = 0;
    StoreReadStatus(wa, result);
    wa.recOffset += 2;
    wa.recRemaining -= 2;
    return value;
}

uint16_t SkipBytes(WorkArea& wa, int32_t count) {
    wa.recOffset += count;
    wa.recRemaining -= count;
    SkipFn skip = HostService<SkipFn>(HS_SKIP);
    uint16_t result = 0;
    // Every piece moves by at most 32767 bytes towards 0, so the loop ends;
    // the first failing piece's status is the one returned.
    while (count != 0) {
        int32_t piece = count;
        if (piece > kLargestSkip) piece = kLargestSkip;
        if (piece < -kLargestSkip) piece = -kLargestSkip;
        const uint16_t pieceStatus = skip(gBindings.fileHandle, static_cast<int16_t>(piece));
        if (result == 0) result = pieceStatus;
        count -= piece;
    }
    return result;
}

void ReadBytes(WorkArea& wa, void* destination, uint16_t count) {
    auto* out = static_cast<uint8_t*>(destination);
    for (uint16_t i = 0; i < count; ++i) {
        if (wa.recRemaining <= 0) return;
        out[i] = ReadByte(wa);
    }
}

void ReadCellAddress(WorkArea& wa, CellAddress& address) {
    address.column = ReadByte(wa);
    if (wa.level == 4) {
        ReadByte(wa);
        address.row = ReadWord(wa);
        address.page = ReadWord(wa);
    } else {
        address.page = ReadByte(wa);
        address.row = ReadWord(wa);
    }
}

uint16_t ReadCellHeader(WorkArea& wa, uint8_t& format) {
    if (wa.level != 4) format = ReadByte(wa);
    wa.cellCol = ReadByte(wa);
    wa.cellPage = ReadByte(wa);
    wa.cellRow = ReadWord(wa);
    return (wa.firstRow <= wa.cellRow && wa.cellRow <= wa.lastRow && wa.firstCol <= wa.cellCol &&
            wa.cellCol <= wa.lastCol)
               ? 1
               : 0;
}

// A negative remainder after an over-read moves back to the end of the body.
// Not so once a read of the record has failed: the host did not move over
// the failed bytes, so stepping back would land before them, and a loop over
// the records could read the same header again and again.
void SkipRecordRest(WorkArea& wa) {
    if (wa.recRemaining < 0 && wa.recordReadFailed != 0) {
        wa.recOffset += wa.recRemaining;
        wa.recRemaining = 0;
        return;
    }
    SkipBytes(wa, wa.recRemaining);
}

}  // namespace vwks
