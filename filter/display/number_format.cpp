#include "display/number_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "display/bit_copy.h"
#include "display/short_digits.h"
#include "display/number_digits.h"
#include "display/number_flags.h"
#include "display/power_of_ten.h"

namespace vwks {

namespace {

constexpr uint64_t kSignBit = 0x8000000000000000ull;
constexpr uint64_t kExponentField = 0x7FF0000000000000ull;
// The bits of 2^900.
constexpr uint64_t kDirectMagnitudeLimit = static_cast<uint64_t>(1023 + 900) << 52;

// The last magnitude brought to [1, 10), with the result and its decimal
// exponent: the number block of a cell and the text the cell shows reduce
// the same value one after the other, and the reduction depends on nothing
// else. The filter converts one file at a time (its bindings are global), so
// one entry serves. A magnitude that is reduced is never 0, which the entry
// holds before its first use.
struct Reduction {
    uint64_t from;
    double reduced;
    int exponent;
};
Reduction gLastReduction;

// Brings a positive normal magnitude to [1, 10); returns its decimal exponent.
[[gnu::always_inline]] inline int ReduceToUnit(double& v) {
    const uint64_t from = DoubleBits(v);
    if (gLastReduction.from == from) {
        v = gLastReduction.reduced;
        return gLastReduction.exponent;
    }
    int exponent = ReduceMagnitude(v, 0x3FF0);
    if ((Top16(v) & 0x7FFF) > 0x4023) {  // v is at least 10
        v /= 10.0;
        ++exponent;
    }
    gLastReduction = {from, v, exponent};
    return exponent;
}

// Decimal places that general mode gives a magnitude of decimal exponent
// exponent within the width of the flags, the sign and currency characters
// taken off first. May switch the mode word to scientific when the integer
// digits do not fit.
[[gnu::always_inline]] inline int GeneralDecimals(uint32_t flags, bool negative, int exponent,
                                                 uint16_t& mode) {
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

// The magnitudes the direct general text takes: binary exponents -24 to 39,
// about 6e-8 to 1.1e12.
constexpr int kDirectLowestBinaryExponent = -24;
constexpr int kDirectHighestBinaryExponent = 39;

// 10^-7 ... 10^12, each the double nearest to the power.
constexpr double kDecades[20] = {1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2,
                                 1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12};

// The decimal exponent of a magnitude v of binary exponent binaryExponent
// in the direct range, -8 to 12: floor(binaryExponent x log10 2), then one
// more from 10 x 2^binaryExponent on. It may be one off next to a power of
// ten, which the direct texts' decade tests find.
[[gnu::always_inline]] inline int DirectExponent(double v, int binaryExponent) {
    const int exponent = (binaryExponent * 1233) >> 12;
    return v >= kDecades[exponent + 8] ? exponent + 1 : exponent;
}

// How far below the next integer, and inside the interval of one, the
// direct product must lie for scalings above and up to 10^9.
constexpr double kLeadingScaleMargin = 1.0 / 32;
constexpr double kExactScaleMargin = 1.0 / 1024;

// Whether the exp factors of the scalings by 10^10 and 10^11 lie 2^-48 to
// 2^-46 of the power above it, as the direct general text assumes. Made
// when the filter is loaded; before that it reads false, and the direct
// text leaves those scalings to the reduction.
bool ExpFactorsLeadPowers() {
    for (int k = 10; k <= 11; ++k) {
        const double power = kNearestPowers[k];
        const double excess = (ExpFactor(k) - power) / power;
        if (!(excess >= 0x1p-48 && excess <= 0x1p-46)) return false;
    }
    return true;
}
const bool kExpFactorsLeadPowers = ExpFactorsLeadPowers();

// From this width on general mode shows every magnitude of decimal exponent
// -7 to 11 with twelve significant digits, as with no width: its sign, the
// decimal character and 18 digits fit.
constexpr int kTwelveDigitWidth = 21;

// The general text of a magnitude v from one exact scaling, v x
// 10^decimals, where that gives the digits the reduction to [1, 10) and its
// scaling by 10^scale give; null, writing nothing, otherwise.
//
// In this range the reduction divides or multiplies by exact powers of ten
// in at most three rounds and a last division by 10 (the bounds below allow
// eleven), each rounded to nearest (2^-53 of the value either way) and each
// round's odd bit pattern moved up one unit (at most 2^-52 more): the
// reduced value lies within 12 x 2^-53 below and 18 x 2^-52 above its exact
// one. Up to 10^9 its scaling is exact; by 10^10 and 10^11 it is the
// exp factor, 2^-48 to 2^-46 above the power. With the product's own
// rounding, the scaled value of the reduction is the exact product x times
// 1 + e with
// - for scalings by 10^10 and 10^11: 2.1e-15 < e < 1.9e-14, so below 10^12
//   it lies above x by more than half a unit of the direct product and
//   below x + 0.02: both truncate to the same integer when the direct
//   product lies at least kLeadingScaleMargin below the next integer;
// - for smaller scalings: |e| < 4.2e-15, below 10^10 less than 4.2e-5: both
//   truncate alike when the direct product lies kExactScaleMargin inside.
// The integer must also lie off the ends of its decade by one, so that the
// reduction finds the same decimal exponent.
[[gnu::always_inline]] inline char* FormatGeneralDirect(char* out, double v, uint32_t widthFlags,
                                                       bool negative, char decimalChar) {
    const int binaryExponent = static_cast<int>(DoubleBits(v) >> 52) - 1023;
    if (binaryExponent < kDirectLowestBinaryExponent ||
        binaryExponent > kDirectHighestBinaryExponent) {
        return nullptr;
    }
    const int exponent = DirectExponent(v, binaryExponent);
    if (exponent < kGeneralDigitsLowestExponent) return nullptr;
    int decimals;
    int scale;
    const auto width = static_cast<int>(widthFlags >> NF_WIDTH_SHIFT);
    if (width == 0 || width >= kTwelveDigitWidth) {
        // What GeneralDecimals gives: twelve significant digits.
        if (exponent > 11) return nullptr;
        decimals = 11 - exponent;
        scale = 11;
    } else {
        uint16_t mode = NF_GENERAL;
        decimals = GeneralDecimals(widthFlags, negative, exponent, mode);
        scale = decimals + exponent;
        if (mode != NF_GENERAL || scale < 0 || scale > 11) return nullptr;
    }
    // decimals is at most 18 here: the power is exact.
    const double scaled = v * kNearestPowers[decimals];
    if (!(scaled < 0x1p52)) return nullptr;
    const auto integer = static_cast<uint64_t>(static_cast<int64_t>(scaled));
    const double fraction = scaled - static_cast<double>(integer);
    if (scale >= 10) {
        if (!(fraction < 1.0 - kLeadingScaleMargin) || !kExpFactorsLeadPowers) return nullptr;
    } else if (!(fraction >= kExactScaleMargin && fraction <= 1.0 - kExactScaleMargin)) {
        return nullptr;
    }
    if (integer <= kTenPowers[scale] || integer + 1 >= kTenPowers[scale + 1]) return nullptr;
    return PutGeneralDigits(out, integer, scale, exponent, negative, decimalChar);
}

// 10^-12 ... 10^17, each the double nearest to the power.
constexpr double kScientificScales[30] = {
    1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2,
    1e3,   1e4,   1e5,   1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// Scientific notation with up to nine places of a magnitude v from one
// scaling, v x 10^(places - exponent), where that gives the digits the
// reduction to [1, 10) and its scaling by 10^places give, and at least 32
// bytes lie before limit; null, writing nothing, otherwise. The scaling by
// 10^places is exact, so the reduction's scaled value lies within 4.2e-15
// of the exact product x (see FormatGeneralDirect), below 10^10 within
// 4.2e-5; the direct product, through a power that is exact or the
// nearest double to it, lies within 2^-52 of x, 2.3e-6. Both truncate
// alike when the direct product lies kExactScaleMargin inside an integer's
// interval; the integer off the ends of its decade by one keeps the
// exponent the reduction finds.
[[gnu::always_inline]] inline char* FormatScientificDirect(char* out, char* limit, double v,
                                                          int places, uint16_t separators) {
    const int binaryExponent = static_cast<int>(DoubleBits(v) >> 52) - 1023;
    if (binaryExponent < kDirectLowestBinaryExponent ||
        binaryExponent > kDirectHighestBinaryExponent || places > 9 || limit - out < 32) {
        return nullptr;
    }
    const int exponent = DirectExponent(v, binaryExponent);
    // places - exponent is -12 to 17; the scaled value lies below 10^11.
    const double scaled = v * kScientificScales[places - exponent + 12];
    const auto integer = static_cast<uint64_t>(static_cast<int64_t>(scaled));
    const double fraction = scaled - static_cast<double>(integer);
    if (!(fraction >= kExactScaleMargin && fraction <= 1.0 - kExactScaleMargin)) return nullptr;
    if (integer <= kTenPowers[places] || integer + 1 >= kTenPowers[places + 1]) return nullptr;
    return PutScientificDigits(out, integer, places, exponent, separators);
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
    char* end = nullptr;
    if ((mode & NF_SCIENTIFIC) != 0) end = FormatScientificDirect(text.at, limit, v, decimals, separators);
    if (end == nullptr) {
        int exponent = 0;
        if (v != 0.0) {
            if ((mode & (NF_GENERAL | NF_SCIENTIFIC)) != 0 &&
                (DoubleBits(v) & kExponentField) != 0) {
                exponent = ReduceToUnit(v);
            }
            if ((mode & NF_GENERAL) != 0) decimals = GeneralDecimals(flags, negative, exponent, mode);
        }
        end = FormatDigits(text.at, limit, v, decimals, exponent, mode, separators);
        if (end == nullptr) {
            *out = 0;
            return out;
        }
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
// an integer below 2^31 in magnitude as its own digits. Such an integer has
// at most ten digits, so the width holds them with 10 or 11 places, and the
// digit stage scales the reduced value by exp(10 or 11 x ln 10): that factor
// lies above the power of ten by far more than the reduction's rounding, and
// the truncated product is the integer followed by zeros, which general
// mode drops. The number block of every cell is made with such flags.
constexpr int kIntegerTextWidth = 13;
constexpr double kIntegerTextLimit = 0x1p31;

bool IsPlainIntegerText(uint32_t flags) {
    if ((flags & ~NF_WIDTH) != 0) return false;
    const auto width = static_cast<int>(flags >> NF_WIDTH_SHIFT);
    return width == 0 || width >= kIntegerTextWidth;
}

// Writes the digits of an integer, cut to capacity - 1 characters.
char* PutIntegerText(char* out, size_t capacity, int64_t integer) {
    char text[12];
    char* at = text + sizeof text;
    auto magnitude = static_cast<uint32_t>(integer < 0 ? -integer : integer);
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

// The integer of value when it is one below 2^31 in magnitude and not -0
// (which keeps its sign on the general path); false otherwise.
[[gnu::always_inline]] inline bool PlainInteger(const double& value, int64_t& integer) {
    if (!(value > -kIntegerTextLimit && value < kIntegerTextLimit)) return false;
    integer = static_cast<int64_t>(value);
    return static_cast<double>(integer) == value && !(integer == 0 && std::signbit(value));
}

// The text of an integer under plain integer flags, or null when value is
// no integer below 2^31 in magnitude.
[[gnu::always_inline]] inline char* PutIntegerTextIfIntegral(char* out, size_t capacity,
                                                            const double& value) {
    int64_t integer;
    if (!PlainInteger(value, integer)) return nullptr;
    return PutIntegerText(out, capacity, integer);
}

// The digits of an integer below 2^31 in magnitude into a buffer of at
// least 12 bytes, made eight at a time and stored at their exact length.
[[gnu::always_inline]] inline char* PutShortIntegerText(char* out, int64_t integer) {
    out[0] = '-';
    out += integer < 0 ? 1 : 0;
    const auto magnitude = static_cast<uint32_t>(integer < 0 ? -integer : integer);
    uint64_t first;
    uint64_t second = 0;
    int length;
    if (magnitude < 100000000u) {
        const uint64_t chars = EightDigitChars(magnitude);
        // The last digit counts even when it is 0.
        const int leading = std::countr_zero((chars ^ kEightZeros) | uint64_t{1} << 56) / 8;
        first = chars >> (8 * leading);
        length = 8 - leading;
    } else {
        const uint32_t high = magnitude / 100000000u;  // 1 to 21
        const uint64_t low = EightDigitChars(magnitude % 100000000u);
        if (high < 10) {
            first = ('0' + high) | low << 8;
            second = low >> 56;
            length = 9;
        } else {
            first = ('0' + high / 10) | uint64_t{'0' + high % 10} << 8 | low << 16;
            second = low >> 48;
            length = 10;
        }
    }
    StorePair(out, first, second, length);
    out[length] = 0;
    return out + length;
}

// The text made aside in a buffer of the widest text, as much of it copied
// as fits.
[[gnu::noinline]] char* FormatNumberAside(char* out, size_t capacity, const double& value,
                                          uint16_t separators, uint32_t flags) {
    char local[kNumberTextMax];
    const char* end = BuildNumber(local, local + kNumberTextMax - 1, value, separators, flags);
    const size_t length = std::min(static_cast<size_t>(end - local), capacity - 1);
    std::memcpy(out, local, length);
    out[length] = 0;
    return out + length;
}

// Any text: a buffer that holds the widest text is written directly. So is
// a smaller one when the magnitude is below 2^900, where no scaling can
// overflow and the text is never given up after its signs were written: it
// receives as much of the text as it holds, the characters past its end
// being dropped as they come. Otherwise the text is made aside and as much
// of it as fits is copied.
[[gnu::noinline]] char* FormatAnyNumber(char* out, size_t capacity, const double& value,
                                        uint16_t separators, uint32_t flags) {
    if (IsPlainIntegerText(flags)) {
        char* end = PutIntegerTextIfIntegral(out, capacity, value);
        if (end != nullptr) return end;
    }
    const uint64_t magnitudeBits = DoubleBits(value) & ~kSignBit;
    if (capacity >= kNumberTextMax || magnitudeBits < kDirectMagnitudeLimit) {
        const size_t room = std::min(capacity, kNumberTextMax);
        return BuildNumber(out, out + room - 1, value, separators, flags);
    }
    return FormatNumberAside(out, capacity, value, separators, flags);
}

// The least buffer the short paths below write into: it holds any text they make.
constexpr size_t kShortTextRoom = 64;

// General mode with no flag but the width and the widths of signs it does
// not show: the number block of every cell and a general cell.
constexpr uint32_t kPlainGeneralIgnored = NF_WIDTH | NF_LETTER_WIDTH | NF_CURRENCY_WIDTH;

bool IsPlainGeneral(uint32_t flags) { return (flags & ~kPlainGeneralIgnored) == 0; }

// The general text through the reduction to [1, 10), kept for BuildNumber,
// which then does not make it again; any the short layout does not take
// through FormatAnyNumber.
[[gnu::noinline]] char* FormatPlainGeneralReduced(char* out, size_t capacity, const double& value,
                                                  uint16_t separators, uint32_t flags) {
    const uint64_t bits = DoubleBits(value);
    const uint64_t exponentField = bits & kExponentField;
    if (exponentField != 0 && exponentField != kExponentField) {
        const bool negative = (bits & kSignBit) != 0;
        double v = BitsDouble(bits & ~kSignBit);
        const int exponent = ReduceToUnit(v);
        // Without the currency and sign-letter flags their widths do not
        // count: the width alone decides.
        uint16_t mode = NF_GENERAL;
        const int decimals = GeneralDecimals(flags & NF_WIDTH, negative, exponent, mode);
        if (mode == NF_GENERAL) {
            char* end = FormatGeneralDigits(out, v, decimals, exponent, negative,
                                            static_cast<char>(separators & 0xFF));
            if (end != nullptr) return end;
        }
    }
    return FormatAnyNumber(out, capacity, value, separators, flags);
}

// The text under such flags into a buffer of at least kShortTextRoom
// bytes: an integer as its digits, a magnitude the direct text takes from
// its one scaling, any other through the reduction.
[[gnu::noinline]] char* FormatPlainGeneral(char* out, size_t capacity, const double& value,
                                           uint16_t separators, uint32_t flags) {
    int64_t integer;
    if (IsPlainIntegerText(flags) && PlainInteger(value, integer)) {
        return PutShortIntegerText(out, integer);
    }
    const uint64_t bits = DoubleBits(value);
    char* direct = FormatGeneralDirect(out, BitsDouble(bits & ~kSignBit), flags & NF_WIDTH,
                                       (bits & kSignBit) != 0, static_cast<char>(separators & 0xFF));
    if (direct != nullptr) return direct;
    return FormatPlainGeneralReduced(out, capacity, value, separators, flags);
}

// Fixed notation without sign letters: the digits FormatFixedDigits makes
// with the signs BuildNumber puts around them, when the places and the
// scaled magnitude let it make them; any other text through
// FormatAnyNumber.
bool IsShortFixed(uint32_t flags) {
    return (flags & (NF_FIXED | NF_SCIENTIFIC | NF_SIGN_LETTERS)) == NF_FIXED;
}

[[gnu::noinline]] char* FormatShortFixed(char* out, size_t capacity, const double& value,
                                         uint16_t separators, uint32_t flags) {
    const uint64_t bits = DoubleBits(value);
    const int decimals = static_cast<int>(flags & NF_DIGITS);
    const uint32_t displayClass = flags & NF_CLASS;
    double v = BitsDouble(bits & ~kSignBit);
    if (displayClass == NF_CLASS_PERCENT) v *= 100.0;
    // The scaling FormatFixedDigits makes; infinities and not-a-number fail
    // it too.
    if (decimals > 9 || !(v * kPowers[decimals] < 1e12)) {
        return FormatAnyNumber(out, capacity, value, separators, flags);
    }

    const bool negative = (bits & kSignBit) != 0;
    const bool parens = (flags & NF_PARENS) != 0;
    const bool currencyBefore = (flags & (NF_CURRENCY | NF_CURRENCY_AFTER)) == NF_CURRENCY;
    const bool currencyAfter =
        (flags & (NF_CURRENCY | NF_CURRENCY_AFTER)) == (NF_CURRENCY | NF_CURRENCY_AFTER);
    const char gap = displayClass == NF_CLASS_CURRENCY_TAB ? '\t'
                     : (flags & NF_CURRENCY_SPACE) != 0    ? ' '
                                                           : 0;
    char* at = out;
    if (currencyBefore) {
        *at++ = '$';
        if (gap != 0) *at++ = gap;
    }
    if (negative) *at++ = parens ? '(' : '-';
    char* end = FormatFixedDigits(at, out + std::min(capacity, kNumberTextMax) - 1, v, decimals,
                                  ModeWord(flags), separators);
    if (end == nullptr) return FormatAnyNumber(out, capacity, value, separators, flags);
    if (displayClass == NF_CLASS_PERCENT) *end++ = '%';
    if (negative && parens) *end++ = ')';
    if (currencyAfter) {
        if (gap != 0) *end++ = gap;
        *end++ = '$';
    }
    *end = 0;
    return end;
}

// Scientific notation without sign letters: the digits FormatScientificDirect
// makes with the signs BuildNumber puts around them, placed only once the
// digits are made; any other text through FormatAnyNumber.
bool IsShortScientific(uint32_t flags) {
    return (flags & (NF_SCIENTIFIC | NF_SIGN_LETTERS)) == NF_SCIENTIFIC;
}

[[gnu::noinline]] char* FormatShortScientific(char* out, size_t capacity, const double& value,
                                              uint16_t separators, uint32_t flags) {
    const uint64_t bits = DoubleBits(value);
    const uint32_t displayClass = flags & NF_CLASS;
    double v = BitsDouble(bits & ~kSignBit);
    if (displayClass == NF_CLASS_PERCENT) v *= 100.0;
    const bool negative = (bits & kSignBit) != 0;
    const bool parens = (flags & NF_PARENS) != 0;
    const bool currencyBefore = (flags & (NF_CURRENCY | NF_CURRENCY_AFTER)) == NF_CURRENCY;
    const bool currencyAfter =
        (flags & (NF_CURRENCY | NF_CURRENCY_AFTER)) == (NF_CURRENCY | NF_CURRENCY_AFTER);
    const char gap = displayClass == NF_CLASS_CURRENCY_TAB ? '\t'
                     : (flags & NF_CURRENCY_SPACE) != 0    ? ' '
                                                           : 0;
    const int lead = (currencyBefore ? (gap != 0 ? 2 : 1) : 0) + (negative ? 1 : 0);
    char* end = FormatScientificDirect(out + lead, out + std::min(capacity, kNumberTextMax) - 1, v,
                                       static_cast<int>(flags & NF_DIGITS), separators);
    if (end == nullptr) return FormatAnyNumber(out, capacity, value, separators, flags);
    char* at = out;
    if (currencyBefore) {
        *at++ = '$';
        if (gap != 0) *at++ = gap;
    }
    if (negative) *at = parens ? '(' : '-';
    if (displayClass == NF_CLASS_PERCENT) *end++ = '%';
    if (negative && parens) *end++ = ')';
    if (currencyAfter) {
        if (gap != 0) *end++ = gap;
        *end++ = '$';
    }
    *end = 0;
    return end;
}

}  // namespace

char* FormatNumber(char* out, size_t capacity, const double& value, uint16_t separators,
                   uint32_t flags) {
    if (capacity >= kShortTextRoom) {
        if (IsPlainGeneral(flags)) return FormatPlainGeneral(out, capacity, value, separators, flags);
        if (IsShortFixed(flags)) return FormatShortFixed(out, capacity, value, separators, flags);
        if (IsShortScientific(flags)) {
            return FormatShortScientific(out, capacity, value, separators, flags);
        }
    } else if (capacity == 0) {
        return out;
    }
    return FormatAnyNumber(out, capacity, value, separators, flags);
}

}  // namespace vwks
