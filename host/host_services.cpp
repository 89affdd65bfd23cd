// The host services: file reads and positions, record writes, memory,
// characters and text, as the filter calls them.
#include "host/host_services.h"

#include <cstdlib>
#include <cstring>

#include "host/byte_fields.h"
#include "host/file_input.h"

namespace vwks::host {

// Fills the table the filter calls through, one function pointer per byte offset. The casts name
// the type each slot is called by, so a service whose signature drifts from it fails to compile
// instead of being called wrongly.
void Conversion::Services::Install(uint8_t* table) {
    auto slot = [table](size_t offset, auto function) { Store(table, offset, function); };
    slot(VWKS_HS_GET_POSITION, static_cast<VwksGetPosition>(&GetPosition));
    slot(VWKS_HS_SET_POSITION, static_cast<VwksSetPosition>(&SetPosition));
    slot(VWKS_HS_READ_BYTE, static_cast<VwksReadByte>(&ReadByte));
    slot(VWKS_HS_READ_WORD, static_cast<VwksReadWord>(&ReadWord));
    slot(VWKS_HS_READ_DWORD, static_cast<VwksReadDword>(&ReadDword));
    slot(VWKS_HS_SKIP, static_cast<VwksSkip>(&Skip));
    slot(VWKS_HS_ZERO, static_cast<VwksZero>(&Zero));
    slot(VWKS_HS_WRITE_RECORD, static_cast<VwksWriteRecord>(&WriteRecord));
    slot(VWKS_HS_COPY_BYTES, static_cast<VwksCopyBytes>(&CopyBytes));
    slot(VWKS_HS_COMPARE_BYTES, static_cast<VwksCompareBytes>(&CompareBytes));
    slot(VWKS_HS_CHARACTER, static_cast<VwksCharacter>(&Character));
    slot(VWKS_HS_ALLOCATE, static_cast<VwksAllocate>(&Allocate));
    slot(VWKS_HS_RELEASE, static_cast<VwksRelease>(&Release));
    slot(VWKS_HS_COMPLETE_FONT, static_cast<VwksCompleteFont>(&CompleteFont));
    slot(VWKS_HS_UNIT_LENGTH, static_cast<VwksUnitLength>(&UnitLength));
    slot(VWKS_HS_COPY_UNITS, static_cast<VwksCopyUnits>(&CopyUnits));
    slot(VWKS_HS_DIGITS, static_cast<VwksDigits>(&Digits));
}

// A call that named another conversion's handle or DriverBlock: a violation,
// kept out of the way of the calls that do not.
[[gnu::noinline, gnu::cold]] Conversion* Conversion::Services::Foreign(Conversion* c,
                                                                      const char* what) {
    // The null returned makes the checked services refuse the call: those with a status answer
    // HOST_BAD_CALL, CharacterChecked the replacement character.
    c->Violation(what);
    return nullptr;
}

// The active conversion, if the handle is its own.
inline Conversion* Conversion::Services::ForHandle(uint64_t handle) {
    // With no active conversion the result is null too, but no violation is noted, as there is no
    // conversion to note it in.
    Conversion* c = active_;
    if (c != nullptr && handle != c->handle_) [[unlikely]]
        return Foreign(c, "file service called with an unknown handle");
    return c;
}

inline Conversion* Conversion::Services::ForDriverBlock(uint8_t* driverBlock) {
    Conversion* c = active_;
    if (c != nullptr && driverBlock != c->driverBlock_) [[unlikely]]
        return Foreign(c, "service called with a foreign DriverBlock");
    return c;
}

// Answers the plain case itself and leaves a wrong handle, a wrong mode or a set fault to
// GetPositionChecked. The count is raised after that choice, so a call is counted once whichever
// way it goes, and the fault's call number stays right.
uint16_t Conversion::Services::GetPosition(uint64_t handle, uint32_t* out, uint16_t mode) {
    Conversion* c = active_;
    if (c == nullptr || handle != c->handle_ || mode != 1 || c->getPositionFault_.nth != 0)
        [[unlikely]]
        return GetPositionChecked(handle, out, mode);
    ++c->counts_.getPositions;
    Store<uint32_t>(out, 0, static_cast<uint32_t>(c->position_));
    return 0;
}

uint16_t Conversion::Services::GetPositionChecked(uint64_t handle, uint32_t* out, uint16_t mode) {
    Conversion* c = ForHandle(handle);
    if (c == nullptr) return HOST_BAD_CALL;
    ++c->counts_.getPositions;
    // A wrong mode is noted but still answered; an injected fault returns before out is written.
    if (mode != 1) c->Violation("get-position with a mode other than 1");
    if (c->getPositionFault_.Hits(c->counts_.getPositions)) return HOST_INJECTED_POSITION;
    Store<uint32_t>(out, 0, static_cast<uint32_t>(c->position_));
    return 0;
}

// The position moves even when the answer is HOST_SEEK_OUTSIDE. In a file of 100 bytes, 100 is
// accepted as the end, while 101 is reported and kept, and it is the next read that fails.
uint16_t Conversion::Services::SetPosition(uint64_t handle, uint32_t position, uint16_t mode) {
    Conversion* c = active_;
    if (c == nullptr || handle != c->handle_ || mode != 1 || c->setPositionFault_.nth != 0)
        [[unlikely]]
        return SetPositionChecked(handle, position, mode);
    ++c->counts_.setPositions;
    c->position_ = position;
    return position <= c->inputSize_ ? 0 : HOST_SEEK_OUTSIDE;
}

uint16_t Conversion::Services::SetPositionChecked(uint64_t handle, uint32_t position,
                                                  uint16_t mode) {
    Conversion* c = ForHandle(handle);
    if (c == nullptr) return HOST_BAD_CALL;
    ++c->counts_.setPositions;
    if (mode != 1) c->Violation("set-position with a mode other than 1");
    // Unlike a seek past the end, an injected fault leaves the position where it was.
    if (c->setPositionFault_.Hits(c->counts_.setPositions)) return HOST_INJECTED_POSITION;
    c->position_ = position;
    return position <= c->InputSize() ? 0 : HOST_SEEK_OUTSIDE;
}

// The reads: the handle checked here, the rest by ReadInput.
uint16_t Conversion::Services::ReadByte(uint64_t handle, uint8_t* out) {
    Conversion* c = active_;
    if (c == nullptr || handle != c->handle_) [[unlikely]] return ReadChecked<1>(handle, out);
    return c->ReadInput<1>(out);
}

uint16_t Conversion::Services::ReadWord(uint64_t handle, uint16_t* out) {
    Conversion* c = active_;
    if (c == nullptr || handle != c->handle_) [[unlikely]] return ReadChecked<2>(handle, out);
    return c->ReadInput<2>(out);
}

uint16_t Conversion::Services::ReadDword(uint64_t handle, uint32_t* out) {
    Conversion* c = active_;
    if (c == nullptr || handle != c->handle_) [[unlikely]] return ReadChecked<4>(handle, out);
    return c->ReadInput<4>(out);
}

// A refused call does not reach ReadInput and so is not counted, which keeps the read fault's
// numbering to reads made with the conversion's own handle.
template <size_t size>
uint16_t Conversion::Services::ReadChecked(uint64_t handle, void* out) {
    Conversion* c = ForHandle(handle);
    return c == nullptr ? HOST_BAD_CALL : c->ReadInput<size>(out);
}

// Moves by a signed count and keeps the result even outside the file: from position 2 a skip of -5
// leaves -3 and reports it, and a further skip of 3 is back at 0 with status 0.
uint16_t Conversion::Services::Skip(uint64_t handle, int16_t count) {
    Conversion* c = active_;
    if (c == nullptr || handle != c->handle_ || c->skipFault_.nth != 0) [[unlikely]]
        return SkipChecked(handle, count);
    ++c->counts_.skips;
    c->position_ += count;
    // A negative position is far past the end as an unsigned one.
    return static_cast<uint64_t>(c->position_) <= c->inputSize_ ? 0 : HOST_SEEK_OUTSIDE;
}

uint16_t Conversion::Services::SkipChecked(uint64_t handle, int16_t count) {
    Conversion* c = ForHandle(handle);
    if (c == nullptr) return HOST_BAD_CALL;
    ++c->counts_.skips;
    if (c->skipFault_.Hits(c->counts_.skips)) return HOST_INJECTED_POSITION;
    c->position_ += count;
    const bool inside = c->position_ >= 0 && static_cast<uint64_t>(c->position_) <= c->InputSize();
    return inside ? 0 : HOST_SEEK_OUTSIDE;
}

void Conversion::Services::Zero(void* bytes, uint16_t length) {
    // memset needs a valid pointer even for no bytes, so an empty request must not reach it.
    if (length != 0) std::memset(bytes, 0, length);
}

// A written record, counted in the output bytes: a view sink is shown it in
// place, any other sink or the stream is given a copy. The view lives in the
// conversion, so that the sink is called with no frame of the write left.
inline uint16_t Conversion::HandOver(uint16_t subkind, uint16_t length, uint16_t count) {
    // Counted before the sink runs, so a record the sink answers with an error still adds to the
    // output bytes.
    outputBytes_ += length;
    if (!viewSink_) [[unlikely]]
        return KeepRecord(subkind, length, count);
    view_.kind = outputRecord_[VWKS_OR_KIND];
    view_.subkind = static_cast<uint8_t>(subkind);
    view_.count = count;
    view_.length = length;
    // This is the live data buffer, not a copy: the sink must take what it needs before it
    // returns, since the filter reuses the buffer for its next record.
    view_.data = Data();
    return viewSink_(view_);
}

// The common write: the conversion's own DriverBlock, a header that agrees
// with the arguments, a length inside the data buffer, no test mode and no
// fault set. A view sink is shown the record in place; any other is given a
// copy of it.
uint16_t Conversion::Services::WriteRecord(uint8_t* driverBlock, uint16_t subkind, uint16_t length,
                                           uint16_t count) {
    // The data pointer must still be the conversion's own, because HandOver takes the bytes from
    // Data() and not from the header. The subkind argument has 16 bits and the header's one byte,
    // so an argument such as 0x0101 cannot match and goes the checked way.
    Conversion* c = active_;
    if (c == nullptr || driverBlock != c->driverBlock_ || !c->plainWrites_ ||
        length > VWKS_OUTPUT_DATA_SIZE ||
        Load<uint8_t*>(c->outputRecord_, VWKS_OR_DATA) != c->Data() ||
        c->outputRecord_[VWKS_OR_SUBKIND] != subkind ||
        Load<uint16_t>(c->outputRecord_, VWKS_OR_COUNT) != count) [[unlikely]]
        return WriteRecordChecked(driverBlock, subkind, length, count);
    ++c->counts_.writes;
    // A limit of 0 means none. With a limit of 1000 and 990 bytes out, a record of 10 bytes passes
    // and one of 11 is refused; the refused one counts as a write but adds no output bytes.
    if (c->outputLimit_ != 0 && c->outputBytes_ + length > c->outputLimit_) [[unlikely]]
        return HOST_OUTPUT_LIMIT;
    return c->HandOver(subkind, length, count);
}

// Sorts bad writes into two kinds. A moved data pointer or a length past the buffer ends the call,
// as there would be no right bytes to hand over; a subkind or count that differs from the header
// is noted and the record still goes out, with the arguments' values.
uint16_t Conversion::Services::WriteRecordChecked(uint8_t* driverBlock, uint16_t subkind,
                                                  uint16_t length, uint16_t count) {
    Conversion* c = ForDriverBlock(driverBlock);
    if (c == nullptr) return HOST_BAD_CALL;
    ++c->counts_.writes;
    if (c->checks_) c->CheckWrite(subkind, length, count);
    const uint8_t* header = c->outputRecord_;
    if (Load<uint8_t*>(header, VWKS_OR_DATA) != c->Data()) {
        c->Violation("OutputRecord data pointer changed");
        return HOST_BAD_CALL;
    }
    if (length > VWKS_OUTPUT_DATA_SIZE) {
        c->Violation("record length " + std::to_string(length) + " past the data buffer");
        return HOST_BAD_CALL;
    }
    if (header[1] != subkind) c->Violation("subkind argument differs from the header");
    if (Load<uint16_t>(header, 2) != count) c->Violation("count argument differs from the header");
    // Placed after the checks, so a write picked to fail still has its violations noted.
    if (c->writeFault_.Hits(c->counts_.writes)) return HOST_INJECTED_WRITE;
    if (c->outputLimit_ != 0 && c->outputBytes_ + length > c->outputLimit_)
        return HOST_OUTPUT_LIMIT;
    return c->HandOver(subkind, length, count);
}

// A record for a record sink or for the stream: its bytes copied out of the
// data buffer. A sink gets the same record each time, refilled, so that a
// long conversion makes no allocation per record.
[[gnu::noinline]] uint16_t Conversion::KeepRecord(uint16_t subkind, uint16_t length,
                                                 uint16_t count) {
    if (sink_) {
        sinkRecord_.kind = outputRecord_[VWKS_OR_KIND];
        sinkRecord_.subkind = static_cast<uint8_t>(subkind);
        sinkRecord_.count = count;
        // assign reuses the vector's storage once it has grown large enough, so a sink that wants
        // to keep the record must copy it.
        sinkRecord_.data.assign(Data(), Data() + length);
        return sink_(sinkRecord_);
    }
    Record record;
    record.kind = outputRecord_[VWKS_OR_KIND];
    record.subkind = static_cast<uint8_t>(subkind);
    record.count = count;
    record.data.assign(Data(), Data() + length);
    records_.push_back(std::move(record));
    return 0;
}

void Conversion::Services::CopyBytes(void* destination, const void* source, uint16_t count) {
    // memmove, because source and destination may overlap.
    if (count != 0) std::memmove(destination, source, count);
}

int16_t Conversion::Services::CompareBytes(const void* a, const void* b, uint16_t count) {
    if (count == 0) return 0;
    const int result = std::memcmp(a, b, count);
    // memcmp promises only the sign of its result. Cutting the int to 16 bits could lose that,
    // 0x10000 becoming 0, so it is reduced to -1, 0 or 1 first.
    return static_cast<int16_t>(result < 0 ? -1 : result > 0 ? 1 : 0);
}

// A single-byte code of the page the conversion's table was filled for, with
// no log of codes kept, comes from the table.
uint16_t Conversion::Services::Character(uint8_t* driverBlock, uint16_t code) {
    Conversion* c = active_;
    if (c == nullptr || driverBlock != c->driverBlock_ || c->settings_.keepCharacterCodes ||
        code > 0xFF ||
        c->byteCharactersKey_ !=
            (Load<uint16_t>(c->formatRecord_, VWKS_FMT_CODE_PAGE) | kByteCharactersFilled))
        [[unlikely]]
        return CharacterChecked(driverBlock, code);
    ++c->counts_.characters;
    return c->byteCharacters_[code];
}

uint16_t Conversion::Services::CharacterChecked(uint8_t* driverBlock, uint16_t code) {
    Conversion* c = ForDriverBlock(driverBlock);
    if (c == nullptr) return kReplacementCharacter;
    ++c->counts_.characters;
    // Logged before the conversion, so the list holds the codes as the filter passed them, in call
    // order.
    if (c->settings_.keepCharacterCodes) c->characterCodes_.push_back(code);
    // A single-byte code of the page the table was filled for comes from it.
    if (code <= 0xFF &&
        c->byteCharactersKey_ ==
            (Load<uint16_t>(c->formatRecord_, VWKS_FMT_CODE_PAGE) | kByteCharactersFilled))
        return c->byteCharacters_[code];
    return c->CharacterFor(code);
}

// Hands out zeroed memory and logs an event for each request, failed ones included. On failure the
// caller's variable is left as it was.
uint16_t Conversion::Services::Allocate(void** variable, uint16_t size) {
    Conversion* c = active_;
    if (c == nullptr) return HOST_BAD_CALL;
    ++c->counts_.allocations;
    MemoryEvent event;
    event.allocate = true;
    event.size = size;
    event.variable = variable;
    if (c->allocationFault_.Hits(c->counts_.allocations)) {
        event.status = HOST_OUT_OF_MEMORY;
        c->memoryEvents_.push_back(event);
        return HOST_OUT_OF_MEMORY;
    }
    const bool misaligned = c->misalignFault_.Hits(c->counts_.allocations);
    constexpr size_t kMisalignment = 4;
    // A request for 0 bytes takes 1, so that it too gets a block of its own to release. A
    // misaligned request for 10 takes 14 and hands out base + 4, which leaves the 10 asked for.
    void* base = std::calloc((size == 0 ? 1 : size) + (misaligned ? kMisalignment : 0), 1);
    if (base == nullptr) {
        event.status = HOST_OUT_OF_MEMORY;
        c->memoryEvents_.push_back(event);
        return HOST_OUT_OF_MEMORY;
    }
    void* block = base;
    if (misaligned) {
        block = static_cast<uint8_t*>(base) + kMisalignment;
        // free needs the address calloc gave, which Release looks up here by the shifted one.
        c->misalignedBases_[block] = base;
    }
    std::memcpy(variable, &block, sizeof block);
    c->live_[block] = size;
    event.block = block;
    c->memoryEvents_.push_back(event);
    return 0;
}

// Goes by the pointer stored in the variable; the block argument is only compared with it. A
// pointer not in live_ is noted and logged but not freed.
uint16_t Conversion::Services::Release(void** variable, void* block) {
    Conversion* c = active_;
    if (c == nullptr) return HOST_BAD_CALL;
    ++c->counts_.releases;
    void* held = nullptr;
    std::memcpy(&held, variable, sizeof held);
    auto found = c->live_.find(held);
    if (found == c->live_.end()) {
        c->Violation("release of a block the host did not hand out");
        MemoryEvent event;
        event.allocate = false;
        event.block = held;
        event.variable = variable;
        event.status = HOST_BAD_CALL;
        c->memoryEvents_.push_back(event);
        return HOST_BAD_CALL;
    }
    if (block != held) c->Violation("release with a block other than the variable's");
    MemoryEvent event;
    event.allocate = false;
    // The size is read before the erase below, which ends the iterator's life.
    event.size = found->second;
    event.block = held;
    event.variable = variable;
    c->memoryEvents_.push_back(event);
    c->live_.erase(found);
    auto base = c->misalignedBases_.find(held);
    if (base != c->misalignedBases_.end()) {
        std::free(base->second);
        c->misalignedBases_.erase(base);
    } else {
        std::free(held);
    }
    // The variable is cleared, so a second release through it finds null, which live_ does not
    // hold, and is refused instead of freeing twice.
    void* null = nullptr;
    std::memcpy(variable, &null, sizeof null);
    return 0;
}

// Writes nothing into the buffer: the call is counted and its argument compared with the
// conversion's data buffer.
void Conversion::Services::CompleteFont(uint8_t* dataBuffer) {
    Conversion* c = active_;
    if (c == nullptr) return;
    ++c->counts_.fonts;
    if (dataBuffer != c->Data()) c->Violation("font service given another buffer");
}

// Counts units up to the first zero one. The bound of 0xFFFF stops n from wrapping to 0, so a text
// with no zero within it gives 65535.
uint16_t Conversion::Services::UnitLength(const uint16_t* text) {
    uint16_t n = 0;
    while (n < 0xFFFF && Load<uint16_t>(text, 2u * n) != 0) ++n;
    return n;
}

void Conversion::Services::CopyUnits(uint16_t* destination, const uint16_t* source, uint16_t count) {
    // The count is in units; the product is taken as unsigned int, so 40000 units give 80000 bytes
    // without wrapping at 16 bits.
    if (count != 0) std::memmove(destination, source, 2u * count);
}

// Writes the digits and a closing zero unit, so the destination needs room for up to 33 units: 32
// binary digits and the zero. A radix outside 2 to 36 is taken as 10.
void Conversion::Services::Digits(uint32_t value, uint16_t* destination, uint16_t radix) {
    if (radix < 2 || radix > 36) radix = 10;
    char digits[33];
    size_t n = 0;
    // The remainders come lowest digit first and are stored in reverse below: 26 in radix 16 gives
    // A, then 1, and is written as 1A. The test stands at the end so that 0 still gives one digit.
    do {
        const uint32_t d = value % radix;
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10));
        value /= radix;
    } while (value != 0);
    for (size_t i = 0; i < n; ++i)
        Store<uint16_t>(destination, 2 * i, static_cast<uint16_t>(digits[n - 1 - i]));
    Store<uint16_t>(destination, 2 * n, 0);
}

}  // namespace vwks::host
