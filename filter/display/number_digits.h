// The digit stage of the number formatter and the small writer it shares
// with FormatNumber.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vwks {

// Widest text FormatNumber can produce, with its terminating 0: 309 integer
// digits, 103 thousands characters, 15 decimals and the signs stay below it.
inline constexpr size_t kNumberTextMax = 512;

// A write position that never passes limit, the last byte reserved for the
// terminating 0; characters beyond it are dropped.
struct TextCursor {
    char* at;
    char* limit;
    void Put(char c) {
        if (at < limit) *at++ = c;
    }
};

// Writes n in decimal, most significant digit first.
void AppendDecimal(TextCursor& cursor, uint32_t n);

// Writes the digits of the prepared non-negative magnitude value with
// decimals places after the decimal character, the decimal exponent that
// FormatNumber found (0 when it found none) and mode word mode, from out and
// never past limit; ends the text with a 0 byte and returns the pointer to
// it. Returns null, writing nothing, when the scaled value is not finite.
char* FormatDigits(char* out, char* limit, double& value, int decimals, int exponent,
                   uint16_t mode, uint16_t separators);

}  // namespace vwks
