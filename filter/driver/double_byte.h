// The lead-byte rule of the host's double-byte code pages.
#pragma once

#include <cstdint>

namespace vwks {

bool IsLeadByte(uint16_t codePage, uint8_t byte);

// Assembles characters from a byte buffer of known length: a lead byte takes
// the next byte as its trail (0 past the end). Returns the character code and
// advances position by 1 or 2.
uint16_t AssembleCharacter(uint16_t codePage, const uint8_t* bytes, uint32_t length,
                           uint32_t& position);

}  // namespace vwks
