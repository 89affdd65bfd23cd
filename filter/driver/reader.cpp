#include "driver/reader.h"

#include "driver/host_interface.h"

namespace vwks {

namespace {

// The host's skip takes a signed 16-bit count; longer moves go in pieces.
constexpr int32_t kLargestSkip = 32767;

bool ReadFour(WorkArea& wa, uint8_t (&bytes)[4]);

}  // namespace

// A failed opcode read stays in status even when the length read after it
// succeeds: a header whose opcode could not be read must end the pass.
uint16_t ReadRecordHeader(WorkArea& wa) {
    wa.recOffset = 0;
    wa.recordReadFailed = 0;
    uint8_t header[4];
    if (ReadFour(wa, header)) {
        wa.recType = static_cast<uint16_t>(header[0] | header[1] << 8);
        wa.recRemaining = static_cast<uint16_t>(header[2] | header[3] << 8);
        return wa.recType;
    }
    const uint16_t headerStatus = wa.status;
    wa.recType = ReadWord(wa);
    const uint16_t opcodeStatus = wa.status;
    wa.recRemaining = ReadWord(wa);
    if (opcodeStatus != 0) wa.status = opcodeStatus;
    // Four bytes that could not be read in one piece but could in two: the
    // host failed a read all the same, and the header is taken as unread.
    if (wa.status == 0) {
        wa.status = headerStatus;
        wa.recType = 0;
    }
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

// Four bytes of the file in one call of the host's read-u32 service, for the
// places that read a fixed group of fields. When the read fails, nothing is
// consumed and the caller reads the same bytes with its single reads, as it
// would without this: a host does not move over a failed read, so a group
// cut by the end of the file gives what the single reads give. The failure
// is kept all the same.
bool ReadFour(WorkArea& wa, uint8_t (&bytes)[4]) {
    uint32_t value = 0;
    const uint16_t result = HostService<ReadDwordFn>(HS_READ_DWORD)(gBindings.fileHandle, &value);
    StoreReadStatus(wa, result);
    if (result != 0) return false;
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    wa.recOffset += 4;
    wa.recRemaining -= 4;
    return true;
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
    uint16_t i = 0;
    // Groups of four while the body holds them.
    while (count - i >= 4 && wa.recRemaining >= 4) {
        uint8_t four[4];
        if (!ReadFour(wa, four)) break;
        for (int k = 0; k < 4; ++k) out[i + k] = four[k];
        i = static_cast<uint16_t>(i + 4);
    }
    for (; i < count; ++i) {
        if (wa.recRemaining <= 0) return;
        out[i] = ReadByte(wa);
    }
}

void ReadCellPlace(WorkArea& wa, uint16_t& column, uint16_t& page, uint16_t& row) {
    uint8_t four[4];
    if (ReadFour(wa, four)) {
        column = four[0];
        page = four[1];
        row = static_cast<uint16_t>(four[2] | four[3] << 8);
        return;
    }
    column = ReadByte(wa);
    page = ReadByte(wa);
    row = ReadWord(wa);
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
    ReadCellPlace(wa, wa.cellCol, wa.cellPage, wa.cellRow);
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
