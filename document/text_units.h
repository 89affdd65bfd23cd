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

// Number of code points of a UTF-8 text (for aligning columns).
size_t Utf8Length(std::string_view text);

// The first count code points of a UTF-8 text.
std::string Utf8Prefix(std::string_view text, size_t count);

}  // namespace vwks::doc
