// Label text and header/footer text conversion.
#pragma once

#include <cstdint>

#include "driver/emitter.h"
#include "driver/host_interface.h"
#include "driver/output_records.h"
#include "driver/work_area.h"

namespace vwks {

inline constexpr uint8_t OS_BREAK_NEXT_ROW = 0x20;
inline constexpr uint8_t OS_HEADER_FOOTER = 0x80;

void ConvertLabelText(WorkArea& wa, uint16_t n);
// The text of count bytes already read, converted as ConvertLabelText
// converts them in a code page without lead bytes.
void ConvertTextBytes(WorkArea& wa, const uint8_t* bytes, uint32_t count);
// Stores the host character of each of count bytes as a 16-bit unit at out,
// 0 for a zero byte, through the character service given; four characters a
// step.
[[gnu::always_inline]] inline void StoreTextCharacters(const uint8_t* bytes, uint16_t count, uint8_t* out,
                                                       CharacterFn character, uint8_t* driverBlock) {
    auto one = [&](size_t k) {
        const uint8_t b = bytes[k];
        StoreField<uint16_t>(out, 2 * k, b != 0 ? character(driverBlock, b) : uint16_t{0});
    };
    // Four bytes none of which is zero, the common case, go to the service
    // without a test each.
    auto call = [&](size_t k) { StoreField<uint16_t>(out, 2 * k, character(driverBlock, bytes[k])); };
    const uint8_t* const end = bytes + count;
    for (; end - bytes >= 4; bytes += 4, out += 8) {
        const auto four = LoadField<uint32_t>(bytes, 0);
        if (((four - 0x01010101u) & ~four & 0x80808080u) == 0) {
            call(0);
            call(1);
            call(2);
            call(3);
        } else {
            one(0);
            one(1);
            one(2);
            one(3);
        }
    }
    for (; bytes != end; ++bytes, out += 2) one(0);
}

// ConvertTextBytes of 1 to OUTPUT_DATA_SIZE / 2 bytes, which one text
// record holds, in the caller.
[[gnu::always_inline]] inline void ConvertOneRun(WorkArea& wa, const uint8_t* bytes, uint32_t count) {
    uint8_t* const data = OutputData();
    StoreTextCharacters(bytes, static_cast<uint16_t>(count), data, HostService<CharacterFn>(HS_CHARACTER),
                        gBindings.driverBlock);
    // The text's terminating zero is not part of it.
    const auto units = static_cast<uint16_t>(count - (LoadField<uint16_t>(data, 2 * (count - 1)) == 0 ? 1 : 0));
    EmitRecord(wa, OUT_TEXT, 0, static_cast<uint16_t>(2 * units), units);
}

void ReadHeader(WorkArea& wa);
void ReadFooter(WorkArea& wa);

}  // namespace vwks
