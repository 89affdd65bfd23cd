// One code of a code page as a host character, through the C library's iconv.
#pragma once

#include <cstdint>

namespace vwks::host {

inline constexpr uint16_t REPLACEMENT_CHARACTER = 0xFFFD;

// A code above 0xFF is the lead and trail byte of a double-byte character.
// A page the C library does not know as "CP<n>" converts only ASCII; a code
// without a single UTF-16 unit gives REPLACEMENT_CHARACTER.
uint16_t IconvCharacter(uint16_t codePage, uint16_t code);

// Whether iconv takes the byte alone as the first of a two-byte character
// of the page (it waits for the next byte).
bool IconvStartsTwoByte(uint16_t codePage, uint8_t byte);

// Whether the C library knows the page as "CP<n>".
bool IconvKnowsCodePage(uint16_t codePage);

}  // namespace vwks::host
