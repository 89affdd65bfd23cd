/*
 * Makes bytes into valid UTF-8, and counts and cuts UTF-8 by code points. ValidUtf8 decodes one
 * sequence at a time and encodes its code point anew, putting U+FFFD for what it refuses.
 * Utf8Length and Utf8Prefix check nothing and only tell continuation bytes from the rest, so their
 * counts are right only for valid text.
 */
#include "document/text_units.h"

namespace vwks::doc {

std::string ValidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        uint32_t code = 0xFFFD;
        size_t length = 1;
        // The sequence length and the range of its second byte, which rules
        // out overlong forms, surrogates and code points past U+10FFFF.
        size_t need = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (b < 0x80) {
            code = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            code = b & 0x0F;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            code = b & 0x07;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        }
        if (need > 0) {
            size_t k = 1;
            for (; k <= need && i + k < n; ++k) {
                const auto c = static_cast<unsigned char>(bytes[i + k]);
                // Only the second byte has the narrowed range. E2 82 41 stops at k = 2, so two
                // bytes become one U+FFFD and 41 is read next as a new lead.
                if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) break;
                code = code << 6 | (c & 0x3F);
            }
            if (k > need) {
                length = need + 1;
            } else {
                code = 0xFFFD;  // the valid bytes so far make one replacement
                length = k;
            }
        }
        // Tested after decoding, so C2 85, a well-formed U+0085, is replaced too.
        if ((code < 0x20 && code != 0x09) || code == 0x7F || (code >= 0x80 && code < 0xA0)) code = 0xFFFD;
        AppendUtf8(out, code);
        i += length;
    }
    return out;
}

size_t Utf8Length(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::string Utf8Prefix(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cutting only at the next lead byte keeps the continuation bytes of the last counted
            // character.
            if (seen == count) return std::string(text.substr(0, i));
            ++seen;
        }
    }
    return std::string(text);
}

}  // namespace vwks::doc
