// Digits of a number as characters in registers, and the short texts of
// general mode and fixed notation made from them: shared by the digit stage
// and the short paths of FormatNumber, which take them inline.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "display/number_flags.h"
#include "display/power_of_ten.h"

namespace vwks {

// Eight and four '0' characters read as one word.
inline constexpr uint64_t kEightZeros = 0x3030303030303030ull;
inline constexpr uint32_t kFourZeros = 0x30303030u;

// The eight decimal digits of n < 10^8 as characters: the two halves of four
// digits, each half split into pairs and each pair into digits, all lanes at
// once.
inline uint64_t EightDigitChars(uint32_t n) {
    const uint64_t halves = uint64_t{n / 10000u} | uint64_t{n % 10000u} << 32;
    const uint64_t hundreds = ((halves * 10486u) >> 20) & 0x0000007F0000007Full;
    const uint64_t pairs = hundreds | (halves - 100u * hundreds) << 16;
    const uint64_t tens = ((pairs * 103u) >> 10) & 0x000F000F000F000Full;
    const uint64_t digits = tens | (pairs - 10u * tens) << 8;
    return digits + kEightZeros;
}

// The four decimal digits of n < 10^4 as characters, as EightDigitChars
// makes them.
inline uint32_t FourDigitChars(uint32_t n) {
    const uint32_t hundreds = (n * 5243u) >> 19;  // n / 100 for every n below 10^4
    const uint32_t pairs = hundreds | (n - 100u * hundreds) << 16;
    const uint32_t tens = ((pairs * 103u) >> 10) & 0x000F000Fu;
    return (tens | (pairs - 10u * tens) << 8) + kFourZeros;
}

// Writes the first length bytes (1 to 16) of the 16 bytes first, second
// (first byte lowest), and no byte past them.
inline void StorePair(char* to, uint64_t first, uint64_t second, int length) {
    if (length >= 8) {
        const int shift = 8 * (length - 8);
        // The eight bytes that end the text; (second << 1) << (63 - shift) is
        // second << (64 - shift) without a shift by 64 when shift is 0.
        const uint64_t tail =
            length == 16 ? second : first >> shift | (second << 1) << (63 - shift);
        std::memcpy(to, &first, 8);
        std::memcpy(to + length - 8, &tail, 8);
    } else if (length >= 4) {
        const auto head = static_cast<uint32_t>(first);
        const auto tail = static_cast<uint32_t>(first >> (8 * (length - 4)));
        std::memcpy(to, &head, 4);
        std::memcpy(to + length - 4, &tail, 4);
    } else if (length >= 2) {
        const auto head = static_cast<uint16_t>(first);
        const auto tail = static_cast<uint16_t>(first >> (8 * (length - 2)));
        std::memcpy(to, &head, 2);
        std::memcpy(to + length - 2, &tail, 2);
    } else {
        *to = static_cast<char>(first);
    }
}

// Puts character c at byte at (1 to 15) of the 16 bytes first, second; the
// bytes from there move up one place and the last one goes.
inline void InsertChar(uint64_t& first, uint64_t& second, int at, uint64_t c) {
    if (at < 8) {
        const uint64_t kept = ~uint64_t{0} >> (64 - 8 * at);
        second = second << 8 | first >> 56;
        first = (first & kept) | c << (8 * at) | ((first << 8) & ~(kept << 8 | 0xFF));
    } else {
        const int place = at - 8;
        const uint64_t kept = (uint64_t{1} << (8 * place)) - 1;
        second = (second & kept) | c << (8 * place) | ((second << 8) & ~(kept << 8 | 0xFF));
    }
}

// The last count (1 to 12) of the twelve characters highChars, lowChars as
// 16 bytes first, second, the first character in the lowest byte and zeros
// after the last.
inline void LastChars(uint64_t highChars, uint32_t lowChars, int count, uint64_t& first,
               uint64_t& second) {
    const int dropped = 12 - count;
    first = highChars;
    second = lowChars;
    if (dropped >= 8) {
        first = uint64_t{lowChars} >> (8 * (dropped - 8));
        second = 0;
    } else if (dropped > 0) {
        first = highChars >> (8 * dropped) | uint64_t{lowChars} << (64 - 8 * dropped);
        second = uint64_t{lowChars} >> (8 * dropped);
    }
}

// 10^0 ... 10^12.
inline constexpr uint64_t kTenPowers[13] = {
    1ull,         10ull,         100ull,         1000ull,         10000ull,
    100000ull,    1000000ull,    10000000ull,    100000000ull,    1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull,
};

// The lowest decimal exponent FormatGeneralDigits takes.
inline constexpr int kGeneralDigitsLowestExponent = -7;

// The text of general mode from the digits of a magnitude of decimal
// exponent exponent scaled by 10^scale and truncated, integer, which has
// exactly scale + 1 (1 to 12) digits: the sign if negative, the digits with
// decimalChar and the 0 byte, from out (at least 64 bytes).
[[gnu::always_inline]] inline char* PutGeneralDigits(char* out, uint64_t integer, int scale,
                                                    int exponent, bool negative,
                                                    char decimalChar) {
    // The digits padded to twelve with zeros, the first not 0, and how many
    // of them stand before the trailing zeros.
    const uint64_t padded = integer * kTenPowers[11 - scale];
    const uint64_t highChars = EightDigitChars(static_cast<uint32_t>(padded / 10000u));
    const uint32_t lowChars = FourDigitChars(static_cast<uint32_t>(padded % 10000u));
    const uint32_t lowDigits = lowChars ^ kFourZeros;
    const int significant = lowDigits != 0 ? 12 - std::countl_zero(lowDigits) / 8
                                           : 8 - std::countl_zero(highChars ^ kEightZeros) / 8;

    // The sign goes first in any case: it is kept when the value is
    // negative and written over by the text otherwise.
    out[0] = '-';
    out += negative ? 1 : 0;
    const uint64_t point = static_cast<uint8_t>(decimalChar);

    // The integer part is the exponent + 1 first digits (with the zeros
    // among them), or one "0" and the leading zeros after the decimal
    // character; general mode drops the trailing zeros of the decimals and
    // the decimal character with them.
    if (exponent >= 0) {
        const int integerLength = exponent + 1;
        uint64_t first = highChars;
        uint64_t second = lowChars;
        int length = integerLength;
        if (significant > integerLength) {
            InsertChar(first, second, integerLength, point);
            length = significant + 1;
        }
        // At most 12 digits and the decimal character.
        StorePair(out, first, second, length);
        out[length] = 0;
        return out + length;
    }
    // "0", the decimal character and up to six zeros, then the digits.
    const int zeros = -exponent - 1;
    const int headLength = 2 + zeros;
    const uint64_t zeroChars = kEightZeros & ((uint64_t{1} << (8 * zeros)) - 1);
    const uint64_t head = '0' | point << 8 | zeroChars << 16;
    StorePair(out, head, 0, headLength);
    StorePair(out + headLength, highChars, lowChars, significant);
    const int length = headLength + significant;
    out[length] = 0;
    return out + length;
}

// The text general mode gives, with no other flag, a magnitude reduced to
// [1, 10) with decimal exponent exponent (at least
// kGeneralDigitsLowestExponent), when the scale decimals + exponent is 0 to
// 11: the sign if negative, the digits with decimalChar and the 0 byte, from
// out (at least 64 bytes). Returns null, writing nothing, when it does not
// apply or the scaled value does not have exactly scale + 1 digits;
// FormatDigits then makes the text.
[[gnu::always_inline]] inline char* FormatGeneralDigits(char* out, double reduced, int decimals,
                                                       int exponent, bool negative,
                                                       char decimalChar) {
    const int scale = decimals + exponent;
    if (scale < 0 || scale > 11 || decimals < 0 || exponent < kGeneralDigitsLowestExponent) {
        return nullptr;
    }
    double value = reduced;
    ScaleByPowerOfTen(value, scale);
    if (!(value < 0x1p52)) return nullptr;
    // Truncated, as FormatDigits does; below 2^52 the signed conversion gives the same.
    const auto integer = static_cast<uint64_t>(static_cast<int64_t>(value));
    if (integer < kTenPowers[scale] || integer >= kTenPowers[scale + 1]) return nullptr;
    return PutGeneralDigits(out, integer, scale, exponent, negative, decimalChar);
}


// Puts count (1 to 8) characters chars, the first lowest, at byte at (1 to
// 15) of the 16 bytes first, second, whose bytes from there are zeros.
inline void AppendChars(uint64_t& first, uint64_t& second, int at, uint64_t chars) {
    if (at < 8) {
        first |= chars << (8 * at);
        second |= chars >> (64 - 8 * at);
    } else {
        second |= chars << (8 * (at - 8));
    }
}

// Scientific notation from the digits of the reduced value scaled by
// 10^decimals (0 to 9) and truncated, integer, which has exactly decimals +
// 1 digits, and a decimal exponent of at most three digits: the text, its 0
// byte and nothing past them, from out (at least 32 bytes).
inline char* PutScientificDigits(char* out, uint64_t integer, int decimals, int exponent,
                                 uint16_t separators) {
    uint64_t first;
    uint64_t second;
    LastChars(EightDigitChars(static_cast<uint32_t>(integer / 10000u)),
              FourDigitChars(static_cast<uint32_t>(integer % 10000u)), decimals + 1, first, second);
    int length = decimals + 1;
    if (decimals > 0) {
        InsertChar(first, second, 1, separators & 0xFF);
        ++length;
    }
    const auto magnitude = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
    uint64_t chars = 'e' | static_cast<uint64_t>(exponent < 0 ? '-' : '+') << 8;
    if (magnitude < 100) {
        chars |= uint64_t{'0' + magnitude / 10} << 16 | uint64_t{'0' + magnitude % 10} << 24;
        AppendChars(first, second, length, chars);
        length += 4;
    } else {
        chars |= uint64_t{'0' + magnitude / 100} << 16 | uint64_t{'0' + magnitude / 10 % 10} << 24 |
                 uint64_t{'0' + magnitude % 10} << 32;
        AppendChars(first, second, length, chars);
        length += 5;
    }
    // At most 10 digits, the decimal character and 5 characters of exponent.
    StorePair(out, first, second, length);
    out[length] = 0;
    return out + length;
}

// Fixed notation with up to nine places when the scaled value lies below
// 10^12 and at least 32 bytes lie before limit: the text the words path of
// the digit stage gives, made in registers. Returns null, writing nothing,
// when it does not apply.
inline char* FormatFixedDigits(char* out, char* limit, double value, int decimals,
                               uint16_t mode, uint16_t separators) {
    if (decimals > 9 || limit - out < 32) return nullptr;
    value *= kPowers[decimals];
    if (!(value < 1e12)) return nullptr;
    const auto integer = static_cast<uint64_t>(static_cast<int64_t>(value));  // truncated

    // Twelve characters, the digits at the end; the integer part is all
    // digits but the places, at least one, zeros in front where the places
    // need them.
    const uint64_t highChars = EightDigitChars(static_cast<uint32_t>(integer / 10000u));
    const uint32_t lowChars = FourDigitChars(static_cast<uint32_t>(integer % 10000u));
    const uint64_t highDigits = highChars ^ kEightZeros;
    const uint32_t lowDigits = lowChars ^ kFourZeros;
    const int leadingZeros = highDigits != 0 ? std::countr_zero(highDigits) / 8
                             : lowDigits != 0 ? 8 + std::countr_zero(lowDigits) / 8
                                              : 11;
    int count = 12 - leadingZeros;
    if (count < decimals + 1) count = decimals + 1;
    const int integerLength = count - decimals;
    uint64_t first;
    uint64_t second;
    LastChars(highChars, lowChars, count, first, second);
    int length = count;
    if (decimals > 0) {
        InsertChar(first, second, integerLength, separators & 0xFF);
        ++length;
    }
    if ((mode & NF_GROUPING) != 0) {
        for (int at = integerLength - 3; at > 0; at -= 3) {
            InsertChar(first, second, at, separators >> 8);
            ++length;
        }
    }
    // At most 12 digits, 3 thousands characters and the decimal character.
    StorePair(out, first, second, length);
    out[length] = 0;
    return out + length;
}

}  // namespace vwks
