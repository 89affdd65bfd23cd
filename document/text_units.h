// Host characters (16-bit units) to UTF-8, for every text of the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vwks::doc {

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, uint32_t codePoint);

// Converts host characters to UTF-8. Surrogate pairs join; a lone surrogate
// and every control character other than TAB become U+FFFD, so no text from a
// file can carry a NUL or a terminal control sequence into the output.
std::string UnitsToUtf8(const uint16_t* units, size_t count);

// Number of code points of a UTF-8 text (for aligning columns).
size_t Utf8Length(std::string_view text);

// The first count code points of a UTF-8 text.
std::string Utf8Prefix(std::string_view text, size_t count);

// The lead-byte rule of the East Asian code pages.
bool IsLeadByte(uint16_t codePage, uint8_t byte);

}  // namespace vwks::doc
