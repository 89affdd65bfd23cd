// The host's side of the interface: the DriverBlock, format record, options
// record, OutputRecord and HostServices layouts, the C signatures of the
// services, the process-wide bindings of the conversion in progress, and thin
// wrappers that call the services through them.
//
// Pointers stand at unaligned offsets inside the host's records, so every
// field is read and written with memcpy.
#pragma once

#include <cstdint>
#include <cstring>

#include "driver/work_area.h"

namespace vwks {

// ---- DriverBlock offsets ----------------------------------------------------
inline constexpr size_t DB_OUTPUT_RECORD = 2;
inline constexpr size_t DB_DATE_TIME = 10;
inline constexpr size_t DB_FORMAT_RECORD = 18;
inline constexpr size_t DB_OPTIONS = 26;
inline constexpr size_t DB_SERVICES = 34;
inline constexpr size_t DB_FILE_HANDLE = 42;
inline constexpr size_t DB_WORK_AREA = 58;
inline constexpr size_t DB_NAMED_RANGES = 98;
inline constexpr size_t DB_NAMED_RANGE_COUNT = 106;
inline constexpr size_t DRIVER_BLOCK_SIZE = 112;

// ---- format record, options record, OutputRecord ---------------------------
inline constexpr size_t FMT_RUN_ENTRY = 8;
inline constexpr size_t FMT_END_ENTRY = 16;
inline constexpr size_t FMT_FORMAT_ID = 32;
inline constexpr size_t FMT_CODE_PAGE = 38;
inline constexpr size_t FORMAT_RECORD_SIZE = 40;
inline constexpr size_t OPT_OPTION_WORD = 34;
inline constexpr size_t OPTIONS_RECORD_SIZE = 38;
inline constexpr size_t OR_KIND = 0;
inline constexpr size_t OR_SUBKIND = 1;
inline constexpr size_t OR_COUNT = 2;
inline constexpr size_t OR_DATA = 4;
inline constexpr size_t OUTPUT_RECORD_SIZE = 12;
inline constexpr size_t OUTPUT_DATA_SIZE = 1090;
inline constexpr size_t DATE_TIME_RECORD_SIZE = 107;
inline constexpr size_t DT_MONTH_NAMES = 11;

// Option word bits.
inline constexpr uint32_t OPT_FORMULA_MODE = 0x80;
inline constexpr uint32_t OPT_COLUMN_LIMIT_MASK = 0x300;

// Host format ids.
inline constexpr uint16_t FORMAT_ID_V1_A = 836;
inline constexpr uint16_t FORMAT_ID_V1_B = 837;
inline constexpr uint16_t FORMAT_ID_V2 = 838;

// ---- HostServices offsets and signatures -----------------------------------
inline constexpr size_t HS_GET_POSITION = 16;
inline constexpr size_t HS_SET_POSITION = 24;
inline constexpr size_t HS_READ_BYTE = 48;
inline constexpr size_t HS_READ_WORD = 80;
inline constexpr size_t HS_READ_DWORD = 112;
inline constexpr size_t HS_SKIP = 120;
inline constexpr size_t HS_ZERO = 144;
inline constexpr size_t HS_WRITE_RECORD = 168;
inline constexpr size_t HS_COPY_BYTES = 192;
inline constexpr size_t HS_COMPARE_BYTES = 240;
inline constexpr size_t HS_CHARACTER = 256;
inline constexpr size_t HS_ALLOCATE = 280;
inline constexpr size_t HS_RELEASE = 288;
inline constexpr size_t HS_COMPLETE_FONT = 328;
inline constexpr size_t HS_UNIT_LENGTH = 360;
inline constexpr size_t HS_COPY_UNITS = 368;
inline constexpr size_t HS_DIGITS = 384;
inline constexpr size_t HOST_SERVICES_SIZE = 392;

extern "C" {
using GetPositionFn = uint16_t (*)(uint64_t handle, uint32_t* out, uint16_t mode);
using SetPositionFn = uint16_t (*)(uint64_t handle, uint32_t position, uint16_t mode);
using ReadByteFn = uint16_t (*)(uint64_t handle, uint8_t* out);
using ReadWordFn = uint16_t (*)(uint64_t handle, uint16_t* out);
using ReadDwordFn = uint16_t (*)(uint64_t handle, uint32_t* out);
using SkipFn = uint16_t (*)(uint64_t handle, int16_t count);
using ZeroFn = void (*)(void* bytes, uint16_t length);
using WriteRecordFn = uint16_t (*)(uint8_t* driverBlock, uint16_t subkind, uint16_t length,
                                   uint16_t count);
using CopyBytesFn = void (*)(void* destination, const void* source, uint16_t count);
using CompareBytesFn = int16_t (*)(const void* a, const void* b, uint16_t count);
using CharacterFn = uint16_t (*)(uint8_t* driverBlock, uint16_t code);
using AllocateFn = uint16_t (*)(void** variable, uint16_t size);
using ReleaseFn = uint16_t (*)(void** variable, void* block);
using CompleteFontFn = void (*)(uint8_t* dataBuffer);
using UnitLengthFn = uint16_t (*)(const uint16_t* text);
using CopyUnitsFn = void (*)(uint16_t* destination, const uint16_t* source, uint16_t count);
using DigitsFn = void (*)(uint32_t value, uint16_t* destination, uint16_t radix);
using EntryFn = uint16_t (*)(uint8_t* driverBlock);
}

// ---- unaligned field access -----------------------------------------------
template <typename T>
inline T LoadField(const void* base, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
    return value;
}

template <typename T>
inline void StoreField(void* base, size_t offset, T value) {
    std::memcpy(static_cast<uint8_t*>(base) + offset, &value, sizeof value);
}

// ---- bindings of the conversion in progress ---------------------------------
struct Bindings {
    uint8_t* driverBlock;
    uint8_t* outputRecord;
    uint64_t fileHandle;
    AllocateFn allocate;
    ReleaseFn release;
    GetPositionFn getPosition;
    SetPositionFn setPosition;
    // The WorkArea block: the variable whose address the allocate service
    // is given at open, so the host fills it itself.
    void* workArea;
    // What the open returned; nothing is converted after a refused open.
    uint16_t openStatus;
};

// The one set of bindings: the filter serves one conversion at a time.
extern Bindings gBindings;

// The bound WorkArea, or null before an open took one and after the close.
inline WorkArea* BoundWorkArea() { return static_cast<WorkArea*>(gBindings.workArea); }

// The HostServices table of the bound DriverBlock.
inline uint8_t* HostServiceTable() {
    return LoadField<uint8_t*>(gBindings.driverBlock, DB_SERVICES);
}

template <typename Fn>
inline Fn HostService(size_t offset) {
    return LoadField<Fn>(HostServiceTable(), offset);
}

// The OutputRecord's data buffer (OUTPUT_DATA_SIZE bytes, zero between records).
inline uint8_t* OutputData() {
    return LoadField<uint8_t*>(gBindings.outputRecord, OR_DATA);
}

inline uint8_t* FormatRecord() {
    return LoadField<uint8_t*>(gBindings.driverBlock, DB_FORMAT_RECORD);
}

inline uint16_t HostFormatId() { return LoadField<uint16_t>(FormatRecord(), FMT_FORMAT_ID); }
inline uint16_t HostCodePage() { return LoadField<uint16_t>(FormatRecord(), FMT_CODE_PAGE); }

inline uint32_t HostOptionWord() {
    return LoadField<uint32_t>(LoadField<uint8_t*>(gBindings.driverBlock, DB_OPTIONS),
                               OPT_OPTION_WORD);
}

inline uint8_t* HostDateTimeRecord() {
    return LoadField<uint8_t*>(gBindings.driverBlock, DB_DATE_TIME);
}

inline void HostZero(void* bytes, uint16_t length) {
    HostService<ZeroFn>(HS_ZERO)(bytes, length);
}

inline void HostCopyBytes(void* destination, const void* source, uint16_t count) {
    HostService<CopyBytesFn>(HS_COPY_BYTES)(destination, source, count);
}

inline int16_t HostCompareBytes(const void* a, const void* b, uint16_t count) {
    return HostService<CompareBytesFn>(HS_COMPARE_BYTES)(a, b, count);
}

inline uint16_t HostCharacter(uint16_t code) {
    return HostService<CharacterFn>(HS_CHARACTER)(gBindings.driverBlock, code);
}

inline void HostCompleteFont(uint8_t* dataBuffer) {
    HostService<CompleteFontFn>(HS_COMPLETE_FONT)(dataBuffer);
}

inline uint16_t HostUnitLength(const uint16_t* text) {
    return HostService<UnitLengthFn>(HS_UNIT_LENGTH)(text);
}

inline void HostCopyUnits(uint16_t* destination, const uint16_t* source, uint16_t count) {
    HostService<CopyUnitsFn>(HS_COPY_UNITS)(destination, source, count);
}

inline void HostDigits(uint32_t value, uint16_t* destination) {
    HostService<DigitsFn>(HS_DIGITS)(value, destination, 10);
}

}  // namespace vwks
