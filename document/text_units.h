// Texts of the document: host characters as UTF-8, and UTF-8 measured and cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/utf8_text.h"

namespace vwks::doc {

// Host characters to UTF-8, one rule for every text (host/utf8_text.h).
using host::AppendUtf8;
using host::UnitsToUtf8;

// Bytes that should be UTF-8 (a file name) as valid UTF-8: each maximal
// invalid piece (a stray byte, a cut or overlong sequence, a surrogate, a
// code point past U+10FFFF) becomes one U+FFFD, and so does each control
// character other than TAB, as in UnitsToUtf8.
std::string ValidUtf8(std::string_view bytes);

// Number of code points of a UTF-8 text (for aligning columns).
size_t Utf8Length(std::string_view text);

// The first count code points of a UTF-8 text.
std::string Utf8Prefix(std::string_view text, size_t count);

}  // namespace vwks::doc
