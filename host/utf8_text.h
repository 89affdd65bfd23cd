// Host characters (16-bit units) as UTF-8: the one conversion every text of
// the host and the document goes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vwks::host {

// Appends one code point as UTF-8 (U+FFFD for a surrogate or one past U+10FFFF).
void AppendUtf8(std::string& out, uint32_t codePoint);

// Converts host characters to UTF-8. Surrogate pairs join; a lone surrogate
// and every control character other than TAB become U+FFFD, so no text from a
// file can carry a NUL or a terminal control sequence into the output.
std::string UnitsToUtf8(const uint16_t* units, size_t count);

}  // namespace vwks::host
