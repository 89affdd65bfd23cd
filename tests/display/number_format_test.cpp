// Numbers as a cell, a cell record's number text and a formula constant show
// them: the worksheet's own examples, large numbers, values without digits and
// the buffer bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "display/number_digits.h"
#include "display/number_flags.h"
#include "display/number_format.h"

namespace vwks {
namespace {

constexpr uint16_t kPoint = 0x2C2E;   // '.' decimal, ',' thousands
constexpr uint16_t kComma = 0x2E2C;   // ',' decimal, '.' thousands
constexpr uint32_t kGeneral21 = 0x15000000;
// How a cell of width w calls it: format word, 0x60000, width in bits 24-31.
constexpr uint32_t Cell(uint32_t formatWord, uint32_t width) {
    return formatWord | 0x60000 | (width << 24);
}

std::string Format(uint32_t flags, uint16_t separators, double value, size_t capacity = 1024) {
    std::vector<char> buffer(capacity + 1, '\x7F');
    char* end = FormatNumber(buffer.data(), capacity, value, separators, flags);
    EXPECT_EQ(*end, 0);
    EXPECT_EQ(static_cast<size_t>(end - buffer.data()), std::strlen(buffer.data()));
    return std::string(buffer.data(), end);
}

struct Case {
    uint32_t flags;
    uint16_t separators;
    double value;
    const char* text;
};

const Case kWorksheetCases[] = {
    // General, width 21: the cell record's number text.
    {kGeneral21, kPoint, 0.0, "0"},
    {kGeneral21, kPoint, -0.0, "-0"},
    {kGeneral21, kPoint, 123.456, "123.456"},
    {kGeneral21, kPoint, -123.456, "-123.456"},
    {kGeneral21, kPoint, 1.0 / 3.0, "0.333333333333"},
    {kGeneral21, kPoint, 0.00001, "0.00001"},
    {kGeneral21, kPoint, 0.3, "0.3"},
    // Fixed: truncated, never rounded.
    {Cell(0x8202, 12), kPoint, 0.0, "0.00"},
    {Cell(0x8202, 12), kPoint, 0.29, "0.28"},
    {Cell(0x8202, 12), kPoint, 2.999, "2.99"},
    {Cell(0x8202, 12), kPoint, 1e15, "1000000000000000.00"},
    {Cell(0x8202, 9), kPoint, 1234.5, "1234.50"},
    {Cell(0x8100, 12), kPoint, 2.5, "2"},
    // Grouping, currency, parentheses, percent.
    {Cell(0x8652, 12), kPoint, 123456789012.0, "123,456,789,012.00"},
    {Cell(0xA452, 12), kPoint, 1234.5, "$1,234.50"},
    {Cell(0xA452, 12), kPoint, -1234.5, "$(1,234.50)"},
    {Cell(0x8650, 12), kPoint, -1234567.0, "(1,234,567)"},
    {Cell(0x8300, 12), kPoint, 0.5, "50%"},
    {Cell(0x8301, 12), kPoint, 0.125, "12.5%"},
    // Scientific.
    {Cell(0x4702, 12), kPoint, 1234.5, "1.23e+03"},
    {Cell(0x4703, 12), kPoint, -0.00012, "-1.200e-04"},
    // Blank-zero: trailing zeros become spaces, the length stays.
    {Cell(0x0003, 12), kPoint, 2.5, "2.5  "},
    {Cell(0x0003, 12), kPoint, 2.0, "2    "},
    // General in a narrow column, switching to scientific when it must.
    {Cell(0x0000, 8), kPoint, 123456.789, "123456.7"},
    {Cell(0x0000, 8), kPoint, 123456789.0, "1.23e+08"},
    {Cell(0x0000, 8), kPoint, 0.000123, "0.000123"},
    {Cell(0x0000, 1), kPoint, 0.001, "0000"},
    // Swapped separators.
    {Cell(0x8652, 12), kComma, 1234.5, "1.234,50"},
    // Sign letters, after and before the number.
    {Cell(0x8080, 12), kPoint, -5.0, "5DR"},
    {Cell(0x8080, 12), kPoint, 5.0, "5CR"},
    {Cell(0x8080, 12) | NF_LETTERS_BEFORE, kPoint, 5.0, "CR5"},
    // Currency after the number, with a space or (class 0x500) a TAB.
    {Cell(0x8202, 12) | NF_CURRENCY | NF_CURRENCY_AFTER | NF_CURRENCY_SPACE, kPoint, 7.0,
     "7.00 $"},
    {Cell(0x8502, 12) | NF_CURRENCY, kPoint, 7.0, "$\t7.00"},
    // A formula constant: the formula context's decimal character, no thousands character.
    {kGeneral21, 0x002C, 2.5, "2,5"},
};

TEST(FormatNumber, ShowsTheWorksheetExamples) {
    for (const Case& c : kWorksheetCases) {
        EXPECT_EQ(Format(c.flags, c.separators, c.value), c.text)
            << "flags 0x" << std::hex << c.flags << " value " << c.value;
    }
}

const Case kLargeNumberCases[] = {
    {kGeneral21, kPoint, 1e13, "10000000000000"},
    {kGeneral21, kPoint, 12345678901234.0, "12345678901234"},
    {kGeneral21, kPoint, 1e15, "1000000000000000"},
    {kGeneral21, kPoint, 1e20, "100000000000000000000"},
    {kGeneral21, kPoint, 1e21, "1.00000000000e+21"},
    {Cell(0x4702, 12), kPoint, 1e100, "1.00e+100"},
    {Cell(0x800F, 20), kPoint, 0.5, "0.500000000000000"},
    {Cell(0x400E, 20), kPoint, 1e-5, "1.00000000000000e-05"},
};

TEST(FormatNumber, ShowsEverySixteenBitIntegerAsItsDigitsInWideGeneralMode) {
    // The number block's flags and every general width that holds the
    // digits: the text is the integer's own, with its sign.
    char buffer[600];
    for (uint32_t width = 0; width < 256; ++width) {
        if (width != 0 && width < 13) continue;
        for (int integer = -32768; integer <= 32767; ++integer) {
            FormatNumber(buffer, sizeof buffer, static_cast<double>(integer), kPoint, width << 24);
            ASSERT_EQ(std::string(buffer), std::to_string(integer)) << "width " << width;
        }
    }
    EXPECT_EQ(Format(kGeneral21, kPoint, -0.0), "-0");
    EXPECT_EQ(Format(kGeneral21, kPoint, 32768.0), "32768");
    EXPECT_EQ(Format(kGeneral21, kPoint, -1234.0, 4), "-12");  // cut to the capacity
}

TEST(FormatNumber, ShowsThirtyTwoBitIntegersAsTheirDigitsInWideGeneralMode) {
    // Up to ten digits at the narrowest width that holds them with places,
    // and past 2^31, where the general path takes over with the same text.
    const Case cases[] = {
        {13u << 24, kPoint, -2147483647.0, "-2147483647"},
        {13u << 24, kPoint, 2147483647.0, "2147483647"},
        {13u << 24, kPoint, -999999999.0, "-999999999"},
        {0, kPoint, 1000000000.0, "1000000000"},
        {kGeneral21, kPoint, 99999.0, "99999"},
        {kGeneral21, kPoint, -100000.0, "-100000"},
        {kGeneral21, kPoint, 2147483648.0, "2147483648"},
        {kGeneral21, kPoint, -4294967296.0, "-4294967296"},
        {kGeneral21, 0x002C, 1234567.0, "1234567"},
        // Not plain: grouping and a narrow width keep the general path.
        {kGeneral21 | NF_GROUPING, kPoint, 1234567.0, "1,234,567"},
        {10u << 24, kPoint, -2147483647.0, "-2.147e+09"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.flags, c.separators, c.value), c.text) << c.value;
    }
    EXPECT_EQ(Format(kGeneral21, kPoint, 2147483647.0, 6), "21474");  // cut to the capacity
}

TEST(FormatNumber, LaysOutTextsOfEveryLengthAroundWholeWords) {
    // The digit stage writes whole words of eight characters and then the
    // rest: texts ending just before, on and after a word's end; a digit
    // field of 24 characters (the most written from words) and of 25.
    const Case cases[] = {
        {kGeneral21, kPoint, 1.5, "1.5"},
        {kGeneral21, kPoint, 1234567.5, "1234567.5"},
        {kGeneral21, kPoint, 0.1234567, "0.1234567"},
        {kGeneral21, kPoint, 12345678.25, "12345678.25"},
        {kGeneral21, kPoint, 123456789.125, "123456789.125"},
        {kGeneral21, kPoint, -0.000123456789, "-0.000123456789"},
        {kGeneral21, kPoint, 1234567890123.5, "1234567890123"},
        {0, kPoint, 1.25e-11, "0.0000000000125"},
        {0, kPoint, 1.5e-12, "0.0000000000015"},
        {0, kPoint, 1.5e-13, "0.00000000000015"},
        {Cell(0x8202, 12), kPoint, 12345678901.5, "12345678901.50"},
        {Cell(0x8652, 12), kPoint, 1234567890123.0, "1,234,567,890,123.00"},
        {Cell(0x000F, 12), kPoint, 1.5, "1.5              "},
        {Cell(0x400F, 12), kPoint, 123.0, "1.230000000000000e+02"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.flags, c.separators, c.value), c.text)
            << "flags 0x" << std::hex << c.flags << " value " << c.value;
    }
}

TEST(FormatNumber, ShowsLargeNumbersWithTheirOwnDigits) {
    for (const Case& c : kLargeNumberCases) {
        EXPECT_EQ(Format(c.flags, c.separators, c.value), c.text)
            << "flags 0x" << std::hex << c.flags << " value " << c.value;
    }
}

TEST(FormatNumber, ShowsThirteenAndFourteenDigitIntegersExactly) {
    // A fixed linear congruential walk over [10^12, 10^14).
    uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const uint64_t n = 1000000000000ull + (state >> 20) % 99000000000000ull;
        ASSERT_EQ(Format(kGeneral21, kPoint, static_cast<double>(n)), std::to_string(n)) << n;
    }
}

TEST(FormatNumber, ShowsEveryPowerOfTenInScientificMode) {
    for (int k = -307; k <= 308; ++k) {
        const double value = std::stod("1e" + std::to_string(k));
        const std::string exponent = (k < 0 ? "-" : "+") +
                                     std::string(std::abs(k) < 10 ? "0" : "") +
                                     std::to_string(std::abs(k));
        ASSERT_EQ(Format(Cell(0x4702, 12), kPoint, value), "1.00e" + exponent) << k;
    }
}

TEST(FormatNumber, GivesAnEmptyTextForValuesWithoutDigits) {
    const double kInf = std::numeric_limits<double>::infinity();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {kInf, -kInf, kNaN, -kNaN};
    const uint32_t flags[] = {kGeneral21,          Cell(0x8202, 12), Cell(0xA452, 12),
                              Cell(0x4702, 12),    Cell(0x0003, 12), Cell(0x8300, 12),
                              Cell(0x8080, 12) | NF_LETTERS_BEFORE, 0};
    for (double value : values) {
        for (uint32_t f : flags) {
            EXPECT_EQ(Format(f, kPoint, value), "") << std::hex << f;
        }
    }
    // Finite values whose scaled magnitude leaves the double range.
    EXPECT_EQ(Format(Cell(0x800F, 12), kPoint, 1e300), "");
    EXPECT_EQ(Format(Cell(0xA45F, 12), kPoint, -1e300), "");
    EXPECT_EQ(Format(Cell(0x8300, 12), kPoint, 1e307), "");
    // The caller's value is untouched.
    const double value = kNaN;
    Format(kGeneral21, kPoint, value);
    EXPECT_TRUE(std::isnan(value));
}

TEST(FormatNumber, ShowsSubnormalsAsZeroIsShown) {
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double largestSubnormal = std::numeric_limits<double>::min() * (1 - 0x1p-52);
    for (double value : {tiny, largestSubnormal}) {
        EXPECT_EQ(Format(kGeneral21, kPoint, value), "0");
        EXPECT_EQ(Format(kGeneral21, kPoint, -value), "-0");
        EXPECT_EQ(Format(0, kPoint, value), "0");
        EXPECT_EQ(Format(Cell(0x8202, 12), kPoint, value), "0.00");
        EXPECT_EQ(Format(Cell(0x4702, 12), kPoint, value), "0.00e+00");
        EXPECT_EQ(Format(Cell(0x0003, 12), kPoint, value), "0    ");
    }
}

// The widest texts: every digit of the largest doubles, grouped, with every
// sign character, and the smallest normal double in general mode without a
// width.
struct WideCase {
    uint32_t flags;
    double value;
};
const WideCase kWideCases[] = {
    {0x8000 | 0x2000 | 0x10 | 0x40 | 0x300 | 0x0F | NF_CURRENCY_AFTER | NF_CURRENCY_SPACE,
     -1.7e291},
    {0x8000 | 0x2000 | 0x10 | 0x40 | 0x0F | NF_CURRENCY_SPACE, -1.79e293},
    {0x2000 | 0x10 | 0x40 | NF_CURRENCY_SPACE, -1.7e308},
    {0x0010 | 0x80 | 0x500 | 0x2000, -1.7e308},
    {0x8000 | 0x0010, std::numeric_limits<double>::max()},
    {0x40, -std::numeric_limits<double>::min()},
};

TEST(FormatNumber, FitsTheWidestTextsInTheScratchBuffer) {
    size_t widest = 0;
    for (const WideCase& c : kWideCases) {
        const std::string text = Format(c.flags, kPoint, c.value);
        EXPECT_GT(text.size(), 300u) << std::hex << c.flags;
        EXPECT_LT(text.size(), kNumberTextMax) << std::hex << c.flags;
        widest = std::max(widest, text.size());
    }
    EXPECT_EQ(Format(0x8000 | 0x10, kPoint, std::numeric_limits<double>::max()).substr(0, 8),
              "179,769,");
    EXPECT_EQ(Format(0, kPoint, std::numeric_limits<double>::min()).substr(0, 3), "0.0");
    RecordProperty("widest_text", static_cast<int>(widest));
}

TEST(FormatNumber, NeverWritesPastTheCapacity) {
    constexpr size_t kGuard = 32;
    constexpr char kGuardByte = '\x5A';
    std::vector<Case> cases(std::begin(kWorksheetCases), std::end(kWorksheetCases));
    for (const WideCase& c : kWideCases) cases.push_back({c.flags, kPoint, c.value, nullptr});
    for (const Case& c : cases) {
        const std::string full = Format(c.flags, c.separators, c.value);
        for (size_t capacity : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{8},
                                size_t{20}, size_t{100}, kNumberTextMax - 1, kNumberTextMax}) {
            std::vector<char> buffer(capacity + kGuard, kGuardByte);
            char* end = FormatNumber(buffer.data(), capacity, c.value, c.separators, c.flags);
            for (size_t i = capacity; i < buffer.size(); ++i) {
                ASSERT_EQ(buffer[i], kGuardByte) << "capacity " << capacity << " byte " << i;
            }
            if (capacity == 0) {
                EXPECT_EQ(end, buffer.data());
                continue;
            }
            const size_t length = std::min(full.size(), capacity - 1);
            EXPECT_EQ(end, buffer.data() + length);
            EXPECT_EQ(std::string(buffer.data(), end), full.substr(0, length));
            EXPECT_EQ(*end, 0);
        }
    }
}

}  // namespace
}  // namespace vwks
