/*
 * Tests bytes against the lead-byte ranges of a code page and, by that test, reads one- or
 * two-byte character codes from a buffer.
 */
#include "driver/double_byte.h"

namespace vwks {

namespace {

struct LeadRange {
    uint16_t codePage;
    uint8_t first;
    uint8_t last;
};

// Inclusive lead-byte ranges; a code page not listed has no lead bytes.
constexpr LeadRange kLeadRanges[] = {
    {932, 0x81, 0x9F},
    {932, 0xE0, 0xFC},
    {934, 0xA1, 0xFE},
    {949, 0xA1, 0xFE},
    {936, 0x80, 0xFF},
    {938, 0x81, 0xFE},
    {950, 0x81, 0xFE},
};

}  // namespace

bool IsLeadByte(uint16_t codePage, uint8_t byte) {
    for (const LeadRange& range : kLeadRanges) {
        // Code page 932 has two rows, so a miss in one cannot end the search.
        if (range.codePage == codePage && byte >= range.first && byte <= range.last) return true;
    }
    return false;
}

uint16_t AssembleCharacter(uint16_t codePage, const uint8_t* bytes, uint32_t length,
                           uint32_t& position) {
    // A 0 byte also returns 0, but it advances position.
    if (position >= length) return 0;
    const uint8_t lead = bytes[position++];
    if (!IsLeadByte(codePage, lead)) return lead;
    // A lead byte that ends the buffer pairs with 0: 0x81 last in code page 932 gives 0x8100.
    const uint8_t trail = position < length ? bytes[position] : 0;
    if (position < length) ++position;
    return static_cast<uint16_t>(lead << 8 | trail);
}

}  // namespace vwks
