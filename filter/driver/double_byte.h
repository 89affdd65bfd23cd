// The lead-byte rule of the host's double-byte code pages, as the interface
// states it.
#pragma once

#include <vwks/wcvt_filter.h>

#include <cstdint>

namespace vwks {

inline bool IsLeadByte(uint16_t codePage, uint8_t byte) {
    return VwksIsLeadByte(codePage, byte) != 0;
}

// True when the code page has lead bytes at all.
inline bool HasLeadBytes(uint16_t codePage) { return VwksHasLeadBytes(codePage) != 0; }

// The character code of a lead byte and its trail.
inline uint16_t LeadPair(uint8_t lead, uint8_t trail) { return VwksLeadPair(lead, trail); }

// Assembles characters from a byte buffer of known length: a lead byte takes
// the next byte as its trail (0 past the end). Returns the character code and
// advances position by 1 or 2.
inline uint16_t AssembleCharacter(uint16_t codePage, const uint8_t* bytes, uint32_t length,
                                  uint32_t& position) {
    return VwksAssembleCharacter(codePage, bytes, length, &position);
}

}  // namespace vwks
