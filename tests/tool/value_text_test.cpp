// Cell values as data: shortest round-trip numbers, ISO dates, texts; and the
// formula guard, which never touches a number written as a number.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "document/value_text.h"

namespace vwks::doc {
namespace {

// Assigning the value is what makes this a number cell: the label and the string result below
// leave it unset, and their raw text is the text itself.
Cell NumberCell(double value, uint16_t formatWord, std::string text = "") {
    Cell c;
    c.value = value;
    c.format = DescribeFormat(formatWord);
    c.text = std::move(text);
    return c;
}

TEST(ValueText, NumbersReadBackAsTheSameDouble) {
    // The fixed seed gives the same doubles on each run. Random bit patterns reach all exponents
    // and both signs; about 1 in 2048 is an infinity or a NaN and is skipped.
    std::mt19937_64 random(16);
    for (int i = 0; i < 100000; ++i) {
        uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        const std::string text = ShortestNumberText(v);
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        // Comparing bytes also tells -0 from 0, which == would not. If from_chars cannot read the
        // text, back stays 0 and the comparison fails for any v but 0 itself.
        ASSERT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), v) << text;  // as any C reader takes it
    }
}

TEST(ValueText, RawTextByKindOfCell) {
    Cell label;
    label.text = "Total, net";
    Cell stringResult;
    stringResult.hasFormula = true;
    stringResult.text = "=text";
    struct Case {
        const char* name;
        Cell cell;
        const char* raw;
    };
    // The last argument of NumberCell is the text shown in the sheet, which a number's raw text
    // must ignore: the currency cell shows "$(75.25)" and gives -75.25. A time is a fraction of a
    // day, so 0.75 gives 18:00:00, while a serial with no date falls back to the plain number.
    const Case cases[] = {
        {"fixed", NumberCell(1234.5, 0x8202, "1,234.50"), "1234.5"},
        {"scientific", NumberCell(1234.5, 0x4702, "1.23e+03"), "1234.5"},
        {"currency", NumberCell(-75.25, 0xA452, "$(75.25)"), "-75.25"},
        {"percent", NumberCell(0.125, 0x8301, "12.5%"), "0.125"},
        {"tenth", NumberCell(0.1, 0x8100, "0.1"), "0.1"},
        {"large", NumberCell(1e21, 0x8100, "1e+21"), "1e+21"},
        {"negative zero", NumberCell(-0.0, 0x8100, "0"), "-0"},
        {"not a number", NumberCell(std::numeric_limits<double>::quiet_NaN(), 0x8100), "NaN"},
        {"bar", NumberCell(5, 0, "+++++"), "5"},
        {"bar format word", NumberCell(5, 0x0D00, "+++++"), "5"},
        {"text format shows its formula", NumberCell(7, 0x0900, "-1-2"), "7"},
        {"date", NumberCell(36525, 0x0804, "1-Jan-00"), "2000-01-01"},
        {"date outside the calendar", NumberCell(0, 0x0804, ""), "0"},
        {"time", NumberCell(0.75, 0x0806, "6:00:00 pm"), "18:00:00"},
        {"date and time", NumberCell(45000.75, 0x080C, "18:00 pm"), "2023-03-15T18:00:00"},
        {"label", label, "Total, net"},
        {"string result", stringResult, "=text"},
    };
    for (const Case& c : cases) EXPECT_EQ(RawValueText(c.cell), c.raw) << c.name;
}

TEST(ValueText, GuardCoversTextsNotNumbers) {
    struct Case {
        const char* text;
        bool ofNumber;
        const char* written;
    };
    // Only the first character puts a text at risk, so " =1" passes. For a number cell the whole
    // text must also fail to read as a number before it is quoted: "-1,200.50" passes, but "-1,,2"
    // has an empty digit group, "-." has no digit and "-1e" has no exponent digits.
    const Case cases[] = {
        {"=1+2", false, "'=1+2"},
        {"+1", false, "'+1"},
        {"-minus", false, "'-minus"},
        {"-5", false, "'-5"},  // a label that looks like a number is still a text
        {"@SUM(A1)", false, "'@SUM(A1)"},
        {"\tx", false, "'\tx"},
        {"\rx", false, "'\rx"},
        {"a=1", false, "a=1"},
        {" =1", false, " =1"},
        {"", false, ""},
        {"-1-2", true, "'-1-2"},   // a text-format cell's formula
        {"-----", true, "'-----"}, // a bar
        {"+++", true, "'+++"},
        {"-5", true, "-5"},
        {"-1,200.50", true, "-1,200.50"},
        {"-12.5%", true, "-12.5%"},
        {"-1.23e+03", true, "-1.23e+03"},
        {"-1e-07", true, "-1e-07"},
        {"-Infinity", true, "'-Infinity"},
        {"-1,,2", true, "'-1,,2"},
        {"-.", true, "'-."},
        {"-1e", true, "'-1e"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormulaGuarded(c.text, c.ofNumber), c.written) << c.text;
}

}  // namespace
}  // namespace vwks::doc
