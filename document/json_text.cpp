/*
 * Appends JSON tokens to a caller's string. Strings are scanned once: bytes that need no change,
 * valid multi-byte UTF-8 included, form runs copied in one append, and a byte that needs an escape
 * or a replacement ends the run before it. Numbers are formatted by std::to_chars on the stack, or
 * by ShortestDoubleText where the library has no floating-point to_chars.
 */
#include "document/json_text.h"

#include <charconv>
#include <cmath>

#include "document/shortest_double.h"

namespace vwks::doc {
namespace {

// Length of the valid UTF-8 sequence at text[i], 0 when the bytes there do
// not form one (overlong forms, surrogates and code points past U+10FFFF
// included).
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    size_t n = 0;
    uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
    else return 0;
    // A subtraction, as i is below text.size() and i + n need not be formed; a sequence cut short
    // by the end of the text is invalid.
    if (text.size() - i < n) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The lead byte range already excludes two-byte overlong forms. E0 80 80 gives cp 0 and ED A0
    // 80 gives 0xD800, both refused here.
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    size_t plain = 0;  // start of the run of bytes copied as they are
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const size_t n = Utf8SequenceLength(text, i);
            if (n != 0) {
                i += n;
                continue;
            }
        }
        // For a"b the run holds a; the escape follows it, and plain then moves to b.
        out.append(text.data() + plain, i - plain);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    // The scan resumes at the very next byte, so a text ending in E2 82 gets two
                    // replacements.
                    out += "\xEF\xBF\xBD";  // a byte that starts no valid sequence
                }
        }
        plain = ++i;
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

void AppendJsonNumber(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "\"NaN\"";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        return;
    }
#if defined(__cpp_lib_to_chars)
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
#else
    out += ShortestDoubleText(value);
#endif
}

void AppendJsonInteger(std::string& out, int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars has room and its
    // error code is not read.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace vwks::doc
