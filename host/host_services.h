// The services the reference host hands the filter, with the C signatures of
// the binary interface. They reach the conversion whose entry is running
// through Conversion::active_.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/reference_host.h"

namespace vwks::host {

struct Conversion::Services {
    // Fills a HostServices table: every named slot, the others left null.
    static void Install(uint8_t* table);

    // The active conversion, if the handle or DriverBlock is its own; a
    // foreign one is a violation.
    static Conversion* ForHandle(uint64_t handle);
    static Conversion* ForDriverBlock(uint8_t* driverBlock);
    static Conversion* Foreign(Conversion* c, const char* what);

    // Each service that the filter calls per cell or per character answers
    // the common call (its own handle or DriverBlock, the allowed arguments,
    // no fault set) inline, with no register saved and no call; every other
    // call goes to the service's checked form, which makes every check.
    static uint16_t GetPosition(uint64_t handle, uint32_t* out, uint16_t mode);
    static uint16_t SetPosition(uint64_t handle, uint32_t position, uint16_t mode);
    static uint16_t ReadByte(uint64_t handle, uint8_t* out);
    static uint16_t ReadWord(uint64_t handle, uint16_t* out);
    static uint16_t ReadDword(uint64_t handle, uint32_t* out);
    static uint16_t Skip(uint64_t handle, int16_t count);
    static void Zero(void* bytes, uint16_t length);
    static uint16_t WriteRecord(uint8_t* driverBlock, uint16_t subkind, uint16_t length,
                                uint16_t count);
    static void CopyBytes(void* destination, const void* source, uint16_t count);
    static int16_t CompareBytes(const void* a, const void* b, uint16_t count);
    static uint16_t Character(uint8_t* driverBlock, uint16_t code);
    static uint16_t Allocate(void** variable, uint16_t size);
    static uint16_t Release(void** variable, void* block);
    static void CompleteFont(uint8_t* dataBuffer);
    static uint16_t UnitLength(const uint16_t* text);
    static void CopyUnits(uint16_t* destination, const uint16_t* source, uint16_t count);
    static void Digits(uint32_t value, uint16_t* destination, uint16_t radix);

    [[gnu::noinline]] static uint16_t GetPositionChecked(uint64_t handle, uint32_t* out,
                                                         uint16_t mode);
    [[gnu::noinline]] static uint16_t SetPositionChecked(uint64_t handle, uint32_t position,
                                                         uint16_t mode);
    template <size_t size>
    [[gnu::noinline]] static uint16_t ReadChecked(uint64_t handle, void* out);
    [[gnu::noinline]] static uint16_t SkipChecked(uint64_t handle, int16_t count);
    [[gnu::noinline]] static uint16_t WriteRecordChecked(uint8_t* driverBlock, uint16_t subkind,
                                                         uint16_t length, uint16_t count);
    [[gnu::noinline]] static uint16_t CharacterChecked(uint8_t* driverBlock, uint16_t code);
};

}  // namespace vwks::host
