#include "display/number_digits.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "display/short_digits.h"
#include "display/number_flags.h"
#include "display/power_of_ten.h"

namespace vwks {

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

constexpr uint64_t kTenPow16 = 10000000000000000ull;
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


// The digit string of an integer below 10^16 as 24 characters, zeros in
// front, held in words: word 0 is eight zeros, words 1 and 2 the high and
// low eight digits, word 3 is empty so that a run may be taken from any
// character of the first three. The first character of a word is its lowest
// byte, as it lies in memory.
struct DigitWords {
    uint64_t word[4];
};

DigitWords DigitChars(uint64_t n) {
    // Below 10^8 the high eight digits are zeros.
    if (n < 100000000u) {
        return {{kEightZeros, kEightZeros, EightDigitChars(static_cast<uint32_t>(n)), 0}};
    }
    return {{kEightZeros, EightDigitChars(static_cast<uint32_t>(n / 100000000u)),
             EightDigitChars(static_cast<uint32_t>(n % 100000000u)), 0}};
}

// The count characters (at most eight) from character first of the string.
uint64_t CharRun(const DigitWords& digits, int first, int count) {
    const int index = first >> 3;
    const int shift = (first & 7) * 8;
    uint64_t run = digits.word[index] >> shift;
    if (shift != 0) run |= digits.word[index + 1] << (64 - shift);
    return count >= 8 ? run : run & ((uint64_t{1} << (8 * count)) - 1);
}

// A text written a word at a time: characters gather in a register and go
// out in whole words of eight, the rest one store of each size at the end,
// so that no byte past the text is touched and no character is read back.
class WordWriter {
public:
    explicit WordWriter(char* at) : at_(at) {}

    // Appends count characters (1 to 8), the first in the lowest byte; the
    // bytes above them are zero.
    void Put(uint64_t chars, int count) {
        pending_ |= chars << bits_;
        bits_ += 8 * count;
        if (bits_ >= 64) {
            std::memcpy(at_, &pending_, 8);
            at_ += 8;
            bits_ -= 64;
            pending_ = bits_ == 0 ? 0 : chars >> (8 * count - bits_);
        }
    }
    // Appends count characters of the string from character first.
    void PutRun(const DigitWords& digits, int first, int count) {
        for (int done = 0; done < count; done += 8) {
            const int piece = count - done < 8 ? count - done : 8;
            Put(CharRun(digits, first + done, piece), piece);
        }
    }
    void PutRepeated(char c, int count) {
        const uint64_t eight = 0x0101010101010101ull * static_cast<uint8_t>(c);
        for (; count >= 8; count -= 8) Put(eight, 8);
        if (count > 0) Put(eight >> (64 - 8 * count), count);
    }
    // Writes what is gathered; returns the end of the text.
    char* Finish() {
        const int count = bits_ / 8;
        uint64_t rest = pending_;
        if ((count & 4) != 0) {
            const auto four = static_cast<uint32_t>(rest);
            std::memcpy(at_, &four, 4);
            at_ += 4;
            rest >>= 32;
        }
        if ((count & 2) != 0) {
            const auto two = static_cast<uint16_t>(rest);
            std::memcpy(at_, &two, 2);
            at_ += 2;
            rest >>= 16;
        }
        if ((count & 1) != 0) *at_++ = static_cast<char>(rest);
        return at_;
    }

private:
    char* at_;
    uint64_t pending_ = 0;
    int bits_ = 0;
};

// Characters "0" at the start and at the end of the string.
int LeadingZeroChars(const DigitWords& digits) {
    const uint64_t high = digits.word[1] ^ kEightZeros;
    if (high != 0) return 8 + std::countr_zero(high) / 8;
    const uint64_t low = digits.word[2] ^ kEightZeros;
    return low != 0 ? 16 + std::countr_zero(low) / 8 : 24;
}

int TrailingZeroChars(const DigitWords& digits) {
    const uint64_t low = digits.word[2] ^ kEightZeros;
    if (low != 0) return std::countl_zero(low) / 8;
    const uint64_t high = digits.word[1] ^ kEightZeros;
    return high != 0 ? 8 + std::countl_zero(high) / 8 : 24;
}

// The whole text of the digit stage when the integer lies below 10^16, its
// digit field (leading zeros included) fits in 24 characters and the buffer
// holds the longest layout; the text the general path gives, written from
// registers. Returns null, writing nothing, when it does not apply.
char* FormatDigitsFromWords(char* out, char* limit, uint64_t integer, int leadingZeros,
                            int decimals, int exponent, uint16_t mode, uint16_t separators,
                            bool& invalid) {
    const DigitWords digits = DigitChars(integer);
    const int length = 24 - LeadingZeroChars(digits);
    int count = leadingZeros + (length > 1 ? length : 1);
    if (count < decimals + 1) count = decimals + 1;
    if (count > 24) return nullptr;

    const bool scientific = (mode & NF_SCIENTIFIC) != 0;
    int carry = 0;
    if (scientific && count == decimals + 2) {
        carry = 1;
        ++exponent;
    }
    const int integerLength = count - carry - decimals;
    if (decimals < 0 || integerLength < 1) {
        invalid = true;
        return nullptr;
    }
    const int longest = integerLength + integerLength / 3 + 1 + decimals + 5;
    if (limit - out <= longest || exponent >= 1000 || exponent <= -1000) return nullptr;

    int shownDecimals = decimals;
    if ((mode & (NF_GENERAL | NF_BLANK_ZEROS)) != 0 && decimals > 0) {
        const int zeros = TrailingZeroChars(digits);
        shownDecimals = zeros < decimals ? decimals - zeros : 0;
    }

    WordWriter text(out);
    const int first = 24 - count;
    if ((mode & NF_GROUPING) != 0) {
        int lead = integerLength % 3;
        if (lead == 0) lead = 3;
        text.Put(CharRun(digits, first, lead), lead);
        const uint64_t thousandsChar = separators >> 8;
        for (int i = lead; i < integerLength; i += 3) {
            text.Put(thousandsChar | CharRun(digits, first + i, 3) << 8, 4);
        }
    } else {
        text.PutRun(digits, first, integerLength);
    }
    if (decimals > 0) {
        if (shownDecimals > 0) {
            text.Put(separators & 0xFF, 1);
            text.PutRun(digits, 24 - decimals, shownDecimals);
        }
        if ((mode & NF_BLANK_ZEROS) != 0) {
            text.PutRepeated(' ', shownDecimals == 0 ? decimals - shownDecimals + 1
                                                     : decimals - shownDecimals);
        }
    }
    if (scientific) {
        const auto magnitude = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
        uint64_t chars = 'e' | static_cast<uint64_t>(exponent < 0 ? '-' : '+') << 8;
        if (magnitude < 100) {
            chars |= uint64_t{'0' + magnitude / 10} << 16 | uint64_t{'0' + magnitude % 10} << 24;
            text.Put(chars, 4);
        } else {
            chars |= uint64_t{'0' + magnitude / 100} << 16 |
                     uint64_t{'0' + magnitude / 10 % 10} << 24 |
                     uint64_t{'0' + magnitude % 10} << 32;
            text.Put(chars, 5);
        }
    }
    text.Put(0, 1);
    return text.Finish() - 1;
}

// Scientific notation with up to nine places when the reduced value scaled
// by them has exactly places + 1 digits, at least 32 bytes lie before limit
// and the exponent has at most three digits: the text the words path of the
// digit stage gives, made in registers. Returns null, writing nothing, when
// it does not apply.
char* FormatScientificDigits(char* out, char* limit, double value, int decimals, int exponent,
                             uint16_t separators) {
    if (decimals > 9 || limit - out < 32 || exponent >= 1000 || exponent <= -1000) return nullptr;
    value *= kPowers[decimals];
    if (!(value < 1e12)) return nullptr;
    const auto integer = static_cast<uint64_t>(static_cast<int64_t>(value));  // truncated
    if (integer < kTenPowers[decimals] || integer >= kTenPowers[decimals + 1]) return nullptr;
    return PutScientificDigits(out, integer, decimals, exponent, separators);
}

}  // namespace

void AppendDecimal(TextCursor& cursor, uint32_t n) {
    if (n > 9) AppendDecimal(cursor, n / 10);
    cursor.Put(static_cast<char>('0' + n % 10));
}

namespace {

// The digit stage for every mode and value; out of line, so that the short
// paths of FormatDigits do not pay for its digit field.
[[gnu::noinline]] char* FormatDigitsOfAnyMode(char* out, char* limit, double& value, int decimals,
                                              int exponent, uint16_t mode, uint16_t separators) {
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

    if (zeroShift <= 0 && digits < kTenPow16) {
        bool invalid = false;
        char* end = FormatDigitsFromWords(out, limit, digits, -zeroShift, decimals, exponent, mode,
                                          separators, invalid);
        if (end != nullptr || invalid) return end;
    }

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

}  // namespace

char* FormatDigits(char* out, char* limit, double& value, int decimals, int exponent,
                   uint16_t mode, uint16_t separators) {
    if ((mode & (NF_GENERAL | NF_SCIENTIFIC | NF_BLANK_ZEROS)) == 0) {
        char* end = FormatFixedDigits(out, limit, value, decimals, mode, separators);
        if (end != nullptr) return end;
    } else if ((mode & NF_SCIENTIFIC) != 0) {
        char* end = FormatScientificDigits(out, limit, value, decimals, exponent, separators);
        if (end != nullptr) return end;
    }
    return FormatDigitsOfAnyMode(out, limit, value, decimals, exponent, mode, separators);
}

}  // namespace vwks
