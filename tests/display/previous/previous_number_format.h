// The number formatter as it stood before its digit stage was rewritten,
// kept whole so that the differential test can compare every byte the two
// write. Test-only: nothing of the filter includes it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "display/bit_copy.h"
#include "display/number_flags.h"

namespace vwks::previous {

inline uint16_t Top16(double value) {
    return static_cast<uint16_t>(DoubleBits(value) >> 48);
}

inline constexpr size_t kNumberTextMax = 512;

struct TextCursor {
    char* at;
    char* limit;
    void Put(char c) {
        if (at < limit) *at++ = c;
    }
};

inline void ScaleByPowerOfTen(double& value, int k);
inline void ScaleByNearestPowerOfTen(double& value, int k);
inline int ReduceMagnitude(double& value, uint16_t base);
inline void AppendDecimal(TextCursor& cursor, uint32_t n);
inline char* FormatDigits(char* out, char* limit, double& value, int decimals, int exponent,
                          uint16_t mode, uint16_t separators);

// As in power_of_ten.cpp.
namespace {

constexpr double kPowers[10] = {1.0,     10.0,     100.0,     1000.0,     10000.0,
                                100000.0, 1000000.0, 10000000.0, 100000000.0, 1000000000.0};

// ln 10 as the scaling outside the table has always used it.
constexpr double kLn10 = 2.3025850929940463;

// 10^0 ... 10^308, each the double nearest to the power (the compiler rounds
// every literal correctly; up to 10^22 they are exact).
constexpr double kNearestPowers[309] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
    1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17,
    1e18, 1e19, 1e20, 1e21, 1e22, 1e23,
    1e24, 1e25, 1e26, 1e27, 1e28, 1e29,
    1e30, 1e31, 1e32, 1e33, 1e34, 1e35,
    1e36, 1e37, 1e38, 1e39, 1e40, 1e41,
    1e42, 1e43, 1e44, 1e45, 1e46, 1e47,
    1e48, 1e49, 1e50, 1e51, 1e52, 1e53,
    1e54, 1e55, 1e56, 1e57, 1e58, 1e59,
    1e60, 1e61, 1e62, 1e63, 1e64, 1e65,
    1e66, 1e67, 1e68, 1e69, 1e70, 1e71,
    1e72, 1e73, 1e74, 1e75, 1e76, 1e77,
    1e78, 1e79, 1e80, 1e81, 1e82, 1e83,
    1e84, 1e85, 1e86, 1e87, 1e88, 1e89,
    1e90, 1e91, 1e92, 1e93, 1e94, 1e95,
    1e96, 1e97, 1e98, 1e99, 1e100, 1e101,
    1e102, 1e103, 1e104, 1e105, 1e106, 1e107,
    1e108, 1e109, 1e110, 1e111, 1e112, 1e113,
    1e114, 1e115, 1e116, 1e117, 1e118, 1e119,
    1e120, 1e121, 1e122, 1e123, 1e124, 1e125,
    1e126, 1e127, 1e128, 1e129, 1e130, 1e131,
    1e132, 1e133, 1e134, 1e135, 1e136, 1e137,
    1e138, 1e139, 1e140, 1e141, 1e142, 1e143,
    1e144, 1e145, 1e146, 1e147, 1e148, 1e149,
    1e150, 1e151, 1e152, 1e153, 1e154, 1e155,
    1e156, 1e157, 1e158, 1e159, 1e160, 1e161,
    1e162, 1e163, 1e164, 1e165, 1e166, 1e167,
    1e168, 1e169, 1e170, 1e171, 1e172, 1e173,
    1e174, 1e175, 1e176, 1e177, 1e178, 1e179,
    1e180, 1e181, 1e182, 1e183, 1e184, 1e185,
    1e186, 1e187, 1e188, 1e189, 1e190, 1e191,
    1e192, 1e193, 1e194, 1e195, 1e196, 1e197,
    1e198, 1e199, 1e200, 1e201, 1e202, 1e203,
    1e204, 1e205, 1e206, 1e207, 1e208, 1e209,
    1e210, 1e211, 1e212, 1e213, 1e214, 1e215,
    1e216, 1e217, 1e218, 1e219, 1e220, 1e221,
    1e222, 1e223, 1e224, 1e225, 1e226, 1e227,
    1e228, 1e229, 1e230, 1e231, 1e232, 1e233,
    1e234, 1e235, 1e236, 1e237, 1e238, 1e239,
    1e240, 1e241, 1e242, 1e243, 1e244, 1e245,
    1e246, 1e247, 1e248, 1e249, 1e250, 1e251,
    1e252, 1e253, 1e254, 1e255, 1e256, 1e257,
    1e258, 1e259, 1e260, 1e261, 1e262, 1e263,
    1e264, 1e265, 1e266, 1e267, 1e268, 1e269,
    1e270, 1e271, 1e272, 1e273, 1e274, 1e275,
    1e276, 1e277, 1e278, 1e279, 1e280, 1e281,
    1e282, 1e283, 1e284, 1e285, 1e286, 1e287,
    1e288, 1e289, 1e290, 1e291, 1e292, 1e293,
    1e294, 1e295, 1e296, 1e297, 1e298, 1e299,
    1e300, 1e301, 1e302, 1e303, 1e304, 1e305,
    1e306, 1e307, 1e308,
};

// A finite value needs a few rounds at most; the bound only makes the end
// plain to see.
constexpr int kMaxReduceRounds = 32;

// exp(k x ln 10) for the k met so far, -kExpFactorReach <= k <= kExpFactorReach:
// the very double the call gives, kept so that each factor is computed once
// per process rather than once per number.
constexpr int kExpFactorReach = 340;
struct ExpFactors {
    double factor[2 * kExpFactorReach + 1];
    bool known[2 * kExpFactorReach + 1];
};
ExpFactors gExpFactors;

double ExpFactor(int k) {
    if (k < -kExpFactorReach || k > kExpFactorReach) return std::exp(static_cast<double>(k) * kLn10);
    const int i = k + kExpFactorReach;
    if (!gExpFactors.known[i]) {
        gExpFactors.factor[i] = std::exp(static_cast<double>(k) * kLn10);
        gExpFactors.known[i] = true;
    }
    return gExpFactors.factor[i];
}

}  // namespace

inline void ScaleByPowerOfTen(double& value, int k) {
    if (k >= 0 && k <= 9) {
        value *= kPowers[k];
    } else if (k < 0 && k >= -9) {
        value /= kPowers[-k];
    } else {
        value *= ExpFactor(k);
    }
}

inline void ScaleByNearestPowerOfTen(double& value, int k) {
    if (k >= 0 && k <= 308) {
        value *= kNearestPowers[k];
    } else {
        ScaleByPowerOfTen(value, k);
    }
}

inline int ReduceMagnitude(double& value, uint16_t base) {
    int total = 0;
    for (int round = 0; round < kMaxReduceRounds; ++round) {
        const int x = Top16(value) & 0x7FF0;
        if (x == 0 || x == 0x7FF0) break;
        // Four binary exponent steps per power of ten removed: the floor of
        // (x - base) / 64, which undershoots and so converges from one side.
        const int k = (x - static_cast<int>(base)) >> 6;
        if (k == 0) break;
        total += k;
        // Dividing by a large power goes through the nearest double: the exp
        // factor below 10^-k would leave 10^13 at 9.99999999999997.
        if (k >= 10 && k <= 308) {
            value /= kNearestPowers[k];
        } else {
            ScaleByPowerOfTen(value, -k);
        }
        // An odd bit pattern moves up one unit in the last place.
        uint64_t bits = DoubleBits(value);
        if ((bits & 1) != 0) value = BitsDouble(bits + 1);
    }
    return total;
}

// As in number_digits.cpp.
namespace {

// The digits before layout: at most 308 leading zeros and 12 digits for the
// smallest normal numbers in general mode, at most 309 digits for the largest.
constexpr int kDigitFieldSize = 384;

// The 64-bit integer is written as 18 digits before its leading zeros go.
constexpr int kIntegerDigits = 18;

// Room in front of the digit field: the 18 integer digits are written from
// before the field's end so that their dropped leading zeros fall on zeros
// already there or into this room.
constexpr int kDigitFieldFront = 24;

// A digit field with an explicit end; appends beyond it are dropped.
struct DigitField {
    char storage[kDigitFieldFront + kDigitFieldSize];
    char* const digits = storage + kDigitFieldFront;
    int length = 0;

    void Put(char c) {
        if (length < kDigitFieldSize) digits[length++] = c;
    }
    void PutZeros(int count) {
        for (int i = 0; i < count && length < kDigitFieldSize; ++i) digits[length++] = '0';
    }
    // Puts zeros in front so that at least count digits stand in the field.
    void PadFront(int count) {
        if (count > kDigitFieldSize) count = kDigitFieldSize;
        const int shift = count - length;
        if (shift <= 0) return;
        for (int i = length - 1; i >= 0; --i) digits[i + shift] = digits[i];
        for (int i = 0; i < shift; ++i) digits[i] = '0';
        length = count;
    }
};

// The two digits of every number below 100.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// Writes the 9 decimal digits of n < 10^9 to text.
void PutNineDigits(char* text, uint32_t n) {
    text[0] = static_cast<char>('0' + n / 100000000u);
    n %= 100000000u;
    for (int i = 3; i >= 0; --i) {
        const uint32_t pair = n % 100u;
        n /= 100u;
        text[1 + 2 * i] = kDigitPairs[2 * pair];
        text[2 + 2 * i] = kDigitPairs[2 * pair + 1];
    }
}

constexpr uint64_t kTenPow17 = 100000000000000000ull;

// The number of decimal digits of n, 1 for 0.
int DecimalLength(uint64_t n) {
    int length = 1;
    while (n >= 10000) {
        n /= 10000;
        length += 4;
    }
    if (n >= 100) {
        length += n >= 1000 ? 3 : 2;
    } else if (n >= 10) {
        length += 1;
    }
    return length;
}

// Appends the low 18 decimal digits of n, with at most maxDrop of their
// leading zeros left out. The two halves of nine digits are made apart, so
// neither waits on the other's divisions.
void PutIntegerDigits(DigitField& field, uint64_t n, int maxDrop) {
    if (n < kTenPow17 && field.length + kIntegerDigits <= kDigitFieldSize) {
        // The leading zeros of the 18 digits are known from n itself. The
        // digits go straight into the field, starting before its end by the
        // zeros left out: those positions hold zeros put before, or lie in
        // the room in front of the field.
        int first = kIntegerDigits - DecimalLength(n);
        if (first > maxDrop) first = maxDrop;
        if (first < 0) first = 0;
        char* at = field.storage + kDigitFieldFront + field.length - first;
        PutNineDigits(at, static_cast<uint32_t>(n / 1000000000u));
        PutNineDigits(at + 9, static_cast<uint32_t>(n % 1000000000u));
        field.length += kIntegerDigits - first;
        return;
    }
    char text[kIntegerDigits];
    PutNineDigits(text, static_cast<uint32_t>(n / 1000000000u % 1000000000u));
    PutNineDigits(text + 9, static_cast<uint32_t>(n % 1000000000u));
    int first = 0;
    while (first < maxDrop && first < kIntegerDigits - 1 && text[first] == '0') ++first;
    const int count = kIntegerDigits - first;
    if (field.length + count <= kDigitFieldSize) {
        std::memcpy(field.digits + field.length, text + first, static_cast<size_t>(count));
        field.length += count;
        return;
    }
    for (int i = first; i < kIntegerDigits; ++i) field.Put(text[i]);
}

// Eight '0' characters read as one word.
constexpr uint64_t kEightZeros = 0x3030303030303030ull;

// Copies count bytes, writing none past them: short runs with two fixed-size
// copies that may overlap rather than a call.
void CopyRun(char* to, const char* from, int count) {
    if (count >= 8 && count <= 16) {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + count - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + count - 8, &tail, 8);
    } else if (count >= 4 && count < 8) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + count - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + count - 4, &tail, 4);
    } else if (count > 0 && count < 4) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    } else if (count > 16) {
        std::memcpy(to, from, static_cast<size_t>(count));
    }
}

}  // namespace

inline void AppendDecimal(TextCursor& cursor, uint32_t n) {
    if (n > 9) AppendDecimal(cursor, n / 10);
    cursor.Put(static_cast<char>('0' + n % 10));
}

inline char* FormatDigits(char* out, char* limit, double& value, int decimals, int exponent,
                   uint16_t mode, uint16_t separators) {
    const bool general = (mode & NF_GENERAL) != 0;
    const bool scientific = (mode & NF_SCIENTIFIC) != 0;

    // In general mode the value was reduced to [1, 10) and goes back to its
    // decimal places of its own magnitude. Large scalings use the nearest
    // double: the exp factor's excess would reach the last digit shown.
    const int scale = general ? decimals + exponent : decimals;
    if (scale >= 14) {
        ScaleByNearestPowerOfTen(value, scale);
    } else {
        ScaleByPowerOfTen(value, scale);
    }
    if (!std::isfinite(value)) return nullptr;

    // Below 0: leading zeros to come; above 0: powers of ten removed from a
    // value too large for the integer conversion, shown as trailing zeros.
    int zeroShift = (general && exponent < 0) ? exponent : 0;
    if (Top16(value) > 0x4330) zeroShift += ReduceMagnitude(value, 0x4330);
    if (!(value < 0x1p63)) return nullptr;
    const auto digits = static_cast<uint64_t>(value);  // truncated: the text never rounds

    DigitField field;
    if (zeroShift < 0) field.PutZeros(-zeroShift);
    const int maxDrop = general ? kIntegerDigits - 1 : kIntegerDigits - 1 - decimals;
    PutIntegerDigits(field, digits, maxDrop);
    if (zeroShift > 0) field.PutZeros(zeroShift);
    // A subnormal in general mode keeps fewer digits than its decimal places
    // need; leading zeros make it up, so it shows as zero does.
    field.PadFront(decimals + 1);

    const int digitCount = field.length;
    // The scaled value reached 10^(decimals + 1): one digit more than the
    // layout has.
    int carry = 0;
    if (scientific && digitCount == decimals + 2) {
        carry = 1;
        ++exponent;
    }
    const int integerLength = digitCount - carry - decimals;
    if (decimals < 0 || integerLength < 1) return nullptr;

    // Decimals actually shown: general mode drops trailing zeros, blank-zero
    // mode shows them as spaces.
    const int decimalStart = integerLength + carry;
    int shownDecimals = decimals;
    if ((general || (mode & NF_BLANK_ZEROS) != 0) && decimals > 0) {
        uint64_t eight = 0;
        while (shownDecimals >= 8) {
            std::memcpy(&eight, field.digits + decimalStart + shownDecimals - 8, 8);
            if (eight != kEightZeros) break;
            shownDecimals -= 8;
        }
        while (shownDecimals > 0 && field.digits[decimalStart + shownDecimals - 1] == '0') {
            --shownDecimals;
        }
    }

    TextCursor text{out, limit};
    const bool grouping = (mode & NF_GROUPING) != 0;
    const auto thousandsChar = static_cast<char>(separators >> 8);
    const auto decimalChar = static_cast<char>(separators & 0xFF);
    // The longest layout: the integer digits with their thousands characters,
    // the decimal character or a blank, the decimals or blanks, and an exponent
    // of at most "e-324".
    const int longest = integerLength + integerLength / 3 + 1 + decimals + 5;
    if (limit - text.at > longest) {
        // Room for all of it: the digits go in runs, without a bound per
        // character.
        char* p = text.at;
        if (grouping) {
            int lead = integerLength % 3;
            if (lead == 0) lead = 3;
            CopyRun(p, field.digits, lead);
            p += lead;
            for (int i = lead; i < integerLength; i += 3) {
                *p++ = thousandsChar;
                std::memcpy(p, field.digits + i, 3);
                p += 3;
            }
        } else {
            CopyRun(p, field.digits, integerLength);
            p += integerLength;
        }
        if (decimals > 0) {
            if (shownDecimals > 0) {
                *p++ = decimalChar;
                CopyRun(p, field.digits + decimalStart, shownDecimals);
                p += shownDecimals;
            }
            if ((mode & NF_BLANK_ZEROS) != 0) {
                if (shownDecimals == 0) *p++ = ' ';
                for (int i = shownDecimals; i < decimals; ++i) *p++ = ' ';
            }
        }
        text.at = p;
    } else {
        for (int i = 0; i < integerLength; ++i) {
            if (grouping && i > 0 && (integerLength - i) % 3 == 0) text.Put(thousandsChar);
            text.Put(field.digits[i]);
        }
        if (decimals > 0) {
            if (shownDecimals > 0) {
                text.Put(decimalChar);
                for (int i = 0; i < shownDecimals; ++i) text.Put(field.digits[decimalStart + i]);
            }
            if ((mode & NF_BLANK_ZEROS) != 0) {
                if (shownDecimals == 0) text.Put(' ');
                for (int i = shownDecimals; i < decimals; ++i) text.Put(' ');
            }
        }
    }
    if (scientific) {
        text.Put('e');
        text.Put(exponent < 0 ? '-' : '+');
        const uint32_t magnitude =
            exponent < 0 ? static_cast<uint32_t>(-exponent) : static_cast<uint32_t>(exponent);
        if (magnitude < 10) text.Put('0');
        AppendDecimal(text, magnitude);
    }
    *text.at = 0;
    return text.at;
}

// As in number_format.cpp.
namespace {

constexpr uint64_t kSignBit = 0x8000000000000000ull;
constexpr uint64_t kExponentField = 0x7FF0000000000000ull;
// The bits of 2^900.
constexpr uint64_t kDirectMagnitudeLimit = static_cast<uint64_t>(1023 + 900) << 52;

// Decimal places that general mode gives a magnitude of decimal exponent
// exponent within the width of the flags, the sign and currency characters
// taken off first. May switch the mode word to scientific when the integer
// digits do not fit.
int GeneralDecimals(uint32_t flags, bool negative, int exponent, uint16_t& mode) {
    const int width = static_cast<int>(flags >> NF_WIDTH_SHIFT);
    if (width == 0) return std::max(11 - exponent, 0);  // twelve significant digits

    // The characters left for the number once its signs and separators are placed.
    int room = width;
    if ((flags & NF_GROUPING) != 0 && exponent > 2) room -= exponent / 3;
    if ((flags & NF_CURRENCY) != 0) {
        room -= static_cast<int>((flags & NF_CURRENCY_WIDTH) >> NF_CURRENCY_WIDTH_SHIFT);
    }
    if ((flags & NF_SIGN_LETTERS) != 0) {
        room -= static_cast<int>((flags & NF_LETTER_WIDTH) >> NF_LETTER_WIDTH_SHIFT);
    } else if (negative) {
        room -= (flags & NF_PARENS) != 0 ? 2 : 1;
    }
    if ((flags & NF_CLASS) == NF_CLASS_PERCENT) room -= 1;
    // The digits that fit beside the decimal character.
    const int digitRoom = room - 1;

    if (digitRoom <= 0) return 0;
    const bool tooWide = exponent >= 0 ? digitRoom < exponent : digitRoom <= -exponent;
    if (tooWide) {
        mode = static_cast<uint16_t>((mode & ~NF_GENERAL) | NF_SCIENTIFIC);
        return std::max(std::min(digitRoom - 5, 11), 0);
    }
    const int decimals = exponent >= 0 ? std::min(digitRoom - 1, 11) - exponent
                                       : std::min(digitRoom - 1, 11 - exponent);
    return std::max(decimals, 0);
}

// Writes the text of value into [out, limit], limit being the last byte the
// terminating 0 may take; returns the pointer to that 0.
char* BuildNumber(char* out, char* limit, const double& value, uint16_t separators,
                  uint32_t flags) {
    const uint64_t bits = DoubleBits(value);
    // Infinities and not-a-number have no digits: the text is empty.
    if ((bits & kExponentField) == kExponentField) {
        *out = 0;
        return out;
    }
    const bool negative = (bits & kSignBit) != 0;
    double v = BitsDouble(bits & ~kSignBit);
    const uint32_t displayClass = flags & NF_CLASS;
    const bool currency = (flags & NF_CURRENCY) != 0;
    const bool currencyAfter = (flags & NF_CURRENCY_AFTER) != 0;
    const bool signLetters = (flags & NF_SIGN_LETTERS) != 0;
    const bool lettersBefore = (flags & NF_LETTERS_BEFORE) != 0;
    const bool parens = (flags & NF_PARENS) != 0;

    TextCursor text{out, limit};
    auto putCurrencyGap = [&] {
        if (displayClass == NF_CLASS_CURRENCY_TAB) {
            text.Put('\t');
        } else if ((flags & NF_CURRENCY_SPACE) != 0) {
            text.Put(' ');
        }
    };
    auto putSignLetters = [&] {
        text.Put(negative ? 'D' : 'C');
        text.Put('R');
    };

    if (currency && !currencyAfter) {
        text.Put('$');
        putCurrencyGap();
    }
    if (signLetters) {
        if (lettersBefore) putSignLetters();
    } else if (negative) {
        text.Put(parens ? '(' : '-');
    }

    if (displayClass == NF_CLASS_PERCENT) {
        v *= 100.0;
        if (!std::isfinite(v)) {
            *out = 0;
            return out;
        }
    }

    uint16_t mode = ModeWord(flags);
    int decimals = static_cast<int>(flags & NF_DIGITS);
    int exponent = 0;
    if (v != 0.0) {
        if ((mode & (NF_GENERAL | NF_SCIENTIFIC)) != 0 &&
            (DoubleBits(v) & kExponentField) != 0) {
            exponent = ReduceMagnitude(v, 0x3FF0);
            if ((Top16(v) & 0x7FFF) > 0x4023) {  // v is at least 10
                v /= 10.0;
                ++exponent;
            }
        }
        if ((mode & NF_GENERAL) != 0) decimals = GeneralDecimals(flags, negative, exponent, mode);
    }

    char* end = FormatDigits(text.at, limit, v, decimals, exponent, mode, separators);
    if (end == nullptr) {
        *out = 0;
        return out;
    }
    text.at = end;

    if (displayClass == NF_CLASS_PERCENT) text.Put('%');
    if (negative && parens) text.Put(')');
    if (signLetters && !lettersBefore) putSignLetters();
    if (currency && currencyAfter) {
        putCurrencyGap();
        text.Put('$');
    }
    *text.at = 0;
    return text.at;
}

// General mode at a width of at least 13 (or none) with no other flag shows
// a 16-bit integer as its own digits: the reduction and scaling give back
// exactly the integer (the display tests go through every such value and
// width). The number block of every cell is made with such flags.
constexpr int kIntegerTextWidth = 13;

bool IsPlainIntegerText(uint32_t flags) {
    if ((flags & ~NF_WIDTH) != 0) return false;
    const auto width = static_cast<int>(flags >> NF_WIDTH_SHIFT);
    return width == 0 || width >= kIntegerTextWidth;
}

// Writes the digits of a 16-bit integer, cut to capacity - 1 characters.
char* PutIntegerText(char* out, size_t capacity, int integer) {
    char text[8];
    char* at = text + sizeof text;
    auto magnitude = static_cast<unsigned>(integer < 0 ? -integer : integer);
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (integer < 0) *--at = '-';
    const size_t length = std::min(static_cast<size_t>(text + sizeof text - at), capacity - 1);
    std::memcpy(out, at, length);
    out[length] = 0;
    return out + length;
}

}  // namespace

inline char* FormatNumber(char* out, size_t capacity, const double& value, uint16_t separators,
                   uint32_t flags) {
    if (capacity == 0) return out;
    if (IsPlainIntegerText(flags) && value >= -32768.0 && value <= 32767.0) {
        const int integer = static_cast<int>(value);
        // -0 keeps its sign on the general path.
        if (static_cast<double>(integer) == value && !(integer == 0 && std::signbit(value)))
            return PutIntegerText(out, capacity, integer);
    }
    // A buffer that holds the widest text is written directly. So is a
    // smaller one when the magnitude is below 2^900, where no scaling can
    // overflow and the text is never given up after its signs were written:
    // it receives as much of the text as it holds, the characters past its
    // end being dropped as they come. Otherwise the text is made aside and
    // as much of it as fits is copied.
    const uint64_t magnitudeBits = DoubleBits(value) & ~kSignBit;
    if (capacity >= kNumberTextMax || magnitudeBits < kDirectMagnitudeLimit) {
        const size_t room = std::min(capacity, kNumberTextMax);
        return BuildNumber(out, out + room - 1, value, separators, flags);
    }
    char local[kNumberTextMax];
    const char* end = BuildNumber(local, local + kNumberTextMax - 1, value, separators, flags);
    const size_t length = std::min(static_cast<size_t>(end - local), capacity - 1);
    std::memcpy(out, local, length);
    out[length] = 0;
    return out + length;
}

}  // namespace vwks::previous
