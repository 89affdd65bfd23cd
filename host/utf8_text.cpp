/*
 * Turns 16-bit units into UTF-8 in two steps: UnitsToUtf8 walks the units, joining surrogate pairs
 * and replacing control characters, and AppendUtf8 encodes each resulting code point in one to
 * four bytes. Utf16ToUtf8 copies its string into such units and takes the same path.
 */
#include "host/utf8_text.h"

#include <vector>

#include "host/reference_host.h"

namespace vwks::host {

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string UnitsToUtf8(const uint16_t* units, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            uint32_t low = units[++i];
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; ++i above has already
            // consumed the low unit.
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
            continue;
        }
        // LF and CR are replaced too. A lone surrogate passes this test unchanged and is replaced
        // in AppendUtf8.
        if ((u < 0x20 && u != 0x09) || u == 0x7F || (u >= 0x80 && u < 0xA0)) u = 0xFFFD;
        AppendUtf8(out, u);
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    const std::vector<uint16_t> units(text.begin(), text.end());
    return UnitsToUtf8(units.data(), units.size());
}

}  // namespace vwks::host
