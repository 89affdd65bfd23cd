// The XLSX output's tables: number formats, date serials, names, and which
// formulas stay live.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/formula_text.h"
#include "document/iso_date.h"
#include "document/xlsx/date_values.h"
#include "document/xlsx/live_formula.h"
#include "document/xlsx/names.h"
#include "document/xlsx/number_formats.h"
#include "document/xlsx/render_xlsx.h"

namespace vwks::doc::xlsx {
namespace {

Cell NumberCell(uint16_t word, double value, const std::string& text, bool hidden = false) {
    Cell c;
    c.format = DescribeFormat(word);
    c.value = value;
    c.text = text;
    c.hidden = hidden;
    return c;
}

TEST(XlsxNumberFormats, EachFormatWordHasTheCodeThatShowsItsText) {
    struct Case {
        uint16_t word;
        double value;
        const char* text;
        const char* code;
        bool exact;
    };
    const Case cases[] = {
        {0x8202, 2.5, "2.50", "0.00", true},
        {0x8100, 2.5, "2", "0", true},
        {0x4702, 1234.5, "1.23e+03", "0.00E+00", true},
        {0xA452, -1234.5, "$(1,234.50)", "$#,##0.00;$(#,##0.00)", true},
        {0x2002, -5, "$-5.00", "$0.00;$-0.00", true},
        {0x8301, 0.125, "12.5%", "0.0%", true},
        {0x8650, -1234567, "(1,234,567)", "#,##0;(#,##0)", true},
        {0x0000, 0.25, "0.25", "General", true},
        // The cell record keeps bits 0-11 of a date word; the text names the template.
        {0x0804, 36525, "1-Jan-00", "d-mmm-yy", true},
        {0x0804, 36525, "Jan-00", "mmm-yy", true},
        {0x080B, 36525, "1-Jan", "d-mmm", true},
        {0x0802, 36525, "01/01/00", "mm/dd/yy", true},
        {0x080A, 36525, "01/01", "mm/dd", true},
        {0x0806, 0.75, "6:00:00 pm", "h:mm:ss am/pm", true},
        {0x0806, 0.75, "6:00 pm", "h:mm am/pm", true},
        {0x080C, 0.75, "18:00:00 pm", "[<0.5]h:mm:ss \"am\";h:mm:ss \"pm\"", true},
        {0x080C, 0.75, "18:00 pm", "[<0.5]h:mm \"am\";h:mm \"pm\"", true},
        // The marker cannot follow a 24-hour clock once the value has a day.
        {0x080C, 45000.75, "18:00 pm", "h:mm", false},
        // No workbook format shows these: the nearest.
        {0x0000, 5, "+++++", "General", false},
        {0x0000, -3, "---", "General", false},
        {0x1900, 3, "1+2", "General", false},
        {0x0003, 2.5, "2.5  ", "0.???", false},
    };
    for (const Case& c : cases) {
        const NumberFormat f = NumberFormatFor(NumberCell(c.word, c.value, c.text));
        EXPECT_EQ(f.code, c.code) << std::hex << c.word << " " << c.text;
        EXPECT_EQ(f.exact, c.exact) << std::hex << c.word << " " << c.text;
    }
    EXPECT_EQ(NumberFormatFor(NumberCell(0x8202, 4711, "4711", true)).code, ";;;");
}

TEST(XlsxDates, SerialsShowTheWorksheetsDay) {
    struct Case {
        double value;
        DateTemplate t;
        std::optional<double> serial;
    };
    const auto D = DateTemplate::MonthDayYear;
    const auto T = DateTemplate::Time12Seconds;
    const double half = 1.0 / 86400;  // a second
    const Case cases[] = {
        {1, D, 1},                 // 1 January 1900
        {59, D, 59},               // 28 February 1900
        {60, D, 61},               // 1 March 1900: past the leap day the workbook invents
        {36525, D, 36526},         // 1 January 2000
        {44999.5, D, 45000.5},     // the time of day goes along
        {0.9999999, D, 1},         // within 0.43 seconds of midnight: the next day
        {0, D, std::nullopt},      // no day the worksheet shows
        {-3, D, std::nullopt},
        {0.75, T, 0.75},
        {45000.75, T, 45000.75},
        {-0.25, T, std::nullopt},
        {0.5 + 0.45 * half, T, 0.5 + 0.45 * half},  // both show 12:00:00
        {0.5 + 0.53 * half, T, 0.5},                // rounded it would show 12:00:01
        {NAN, D, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SerialOfValue(c.value, c.t), c.serial) << c.value;

    // Past 28 February 3200 the worksheet's calendar has no leap day the
    // workbook has: the same day lies one serial further on.
    const std::optional<uint32_t> march3200 = DayNumberOf({3200, 3, 1});
    ASSERT_TRUE(march3200);
    EXPECT_EQ(SerialOfValue(*march3200, D), SerialOfDate({3200, 3, 1}));
    EXPECT_EQ(SerialOfDate({3200, 3, 1}), *march3200 + 2.0);
    const std::optional<uint32_t> last = DayNumberOf({9999, 12, 31});
    ASSERT_TRUE(last);
    EXPECT_EQ(SerialOfValue(*last, D), LAST_SERIAL);
    EXPECT_EQ(SerialOfValue(*last + 1.0, D), std::nullopt);
}

TEST(XlsxNames, SheetNamesAreValidAndUnique) {
    SheetNamer namer;
    struct Case {
        const char* given;
        size_t page;
        const char* name;
    };
    const Case cases[] = {
        {"Summary", 1, "Summary"},
        {"summary", 2, "Page 2"},  // taken, whatever the case
        {"", 3, "Page 3"},
        {"a/b", 4, "Page 4"},
        {"[x]", 5, "Page 5"},
        {"What?", 6, "Page 6"},
        {"'quoted'", 7, "Page 7"},
        {"History", 8, "Page 8"},
        {"Page 10", 9, "Page 10"},
        {"Page 10", 10, "Page 10 (2)"},  // a page before named itself "Page 10"
        {"Umsätze Köln", 11, "Umsätze Köln"},
        {"UMSÄTZE KÖLN", 12, "Page 12"},  // the same name to the workbook
        {"ΣΥΝΟΛΟ", 13, "ΣΥΝΟΛΟ"},
        {"σΥΝΟΛΟ", 14, "Page 14"},
        {"Ø", 15, "Ø"},
        {"×", 16, "×"},  // a sign, not a letter: no small form
        {"÷", 17, "÷"},
    };
    for (const Case& c : cases) EXPECT_EQ(namer.Name(c.given, c.page), c.name) << c.given;
    EXPECT_FALSE(IsValidSheetName(std::string(32, 'x')));
    EXPECT_TRUE(IsValidSheetName(std::string(31, 'x')));
}

TEST(XlsxNames, DefinedNamesAreValidAndUnique) {
    DefinedNamer namer;
    const std::pair<const char*, const char*> cases[] = {
        {"COSTS", "COSTS"},
        {"Q1", "_Q1"},         // a cell
        {"R1C1", "_R1C1"},
        {"R", "_R"},
        {"1ST", "_1ST"},
        {"A B", "A_B"},
        {"costs", "costs_2"},  // the same name, whatever the case
        {"net.total", "net.total"},
        {"köln", "köln"},
        {"KÖLN", "KÖLN_2"},
    };
    for (const auto& [given, expected] : cases) {
        EXPECT_EQ(namer.Name(given), expected) << given;
        EXPECT_TRUE(IsValidDefinedName(expected)) << expected;
    }
    EXPECT_EQ(QuotedSheetName("Bob's"), "'Bob''s'");
}

using Bytes = std::vector<uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Num(double v) {
    Bytes b(11, 0);
    b[0] = TK_NUMBER;
    std::memcpy(b.data() + 1, &v, 8);
    return b;
}
// A relative reference to the cell rows and columns away from the formula's.
Bytes Ref(int rows, int cols) {
    const auto r = static_cast<uint16_t>(rows), c = static_cast<uint16_t>(cols);
    return {TK_CELL, static_cast<uint8_t>(r), static_cast<uint8_t>(r >> 8), static_cast<uint8_t>(c),
            static_cast<uint8_t>(c >> 8)};
}
Bytes Named(const std::string& name) {
    Bytes b = {TK_NAMED_RANGE, static_cast<uint8_t>(2 * name.size()), 0};
    for (char ch : name) b.insert(b.end(), {static_cast<uint8_t>(ch), 0});
    return b;
}
Bytes Str(const std::string& s) {
    Bytes b = {TK_STRING, static_cast<uint8_t>(2 * s.size()), 0};
    for (char ch : s) b.insert(b.end(), {static_cast<uint8_t>(ch), 0});
    return b;
}
const Bytes PLUS = {1}, MINUS = {2}, TIMES = {3}, DIVIDE = {4}, NEGATE = {TK_UNARY_MINUS}, POWER = {11},
            OPEN = {TK_OPEN}, CLOSE = {TK_CLOSE}, SEPARATOR = {TK_SEPARATOR};
const Bytes CALL = {TK_CALL, 44};
const Bytes COMPARE = {TK_COMPARE, 3};

TEST(XlsxFormulas, OnlyFormulasOfCertainMeaningStayLive) {
    // The formula stands at D3 of a page whose cells A1:F12 the workbook holds.
    FormulaPlace place;
    place.cellRow = 2;
    place.cellCol = 3;
    LiveFormulaContext context;
    context.bounds = SheetBounds{0, 0, 12, 6};
    context.definedName = [](const std::string& name) -> std::optional<std::string> {
        if (name == "PRICE") return std::string("PRICE");
        if (name == "Q1") return std::string("_Q1");
        return std::nullopt;
    };
    struct Case {
        Bytes stream;
        std::optional<std::string> live;
    };
    const Case cases[] = {
        {Cat({Ref(0, -2), TIMES, Ref(0, -1)}), "=B3*C3"},
        {Cat({Num(3), TIMES, OPEN, Num(4), PLUS, Num(5), CLOSE}), "=3*(4+5)"},
        {Cat({Ref(0, -1), MINUS, Num(-2.5), DIVIDE, Num(0.1)}), "=C3-(-2.5)/0.1"},
        {Cat({Num(1.0 / 3)}), "=0.3333333333333333"},  // the shortest text that reads back the same
        {Cat({Num(0.1 + 0.2)}), "=0.30000000000000004"},
        {Cat({Named("PRICE"), TIMES, Named("Q1")}), "=PRICE*_Q1"},
        {Str("text"), "=\"text\""},
        // Kept as values: every other operator, calls, names without a defined name,
        // references outside the cells the workbook holds.
        {Cat({NEGATE, Ref(0, -1)}), std::nullopt},
        {Cat({Ref(0, -1), POWER, Num(2)}), std::nullopt},
        {Cat({Ref(0, -1), COMPARE, Num(2)}), std::nullopt},
        {Cat({CALL, Ref(0, -1), SEPARATOR, Num(2), CLOSE}), std::nullopt},
        {Cat({Named("GONE"), PLUS, Num(1)}), std::nullopt},
        {Cat({Ref(20, 0), PLUS, Num(1)}), std::nullopt},
        {Cat({Ref(0, 5), PLUS, Num(1)}), std::nullopt},
        {Cat({Ref(-5, 0), PLUS, Num(1)}), std::nullopt},  // above the sheet: #REF!
        {Cat({Num(NAN)}), std::nullopt},
        {Cat({Num(1), Num(2)}), std::nullopt},
        {Cat({Num(1), PLUS}), std::nullopt},
    };
    for (const Case& c : cases) {
        const FormulaDecoding d = DecodeFormula(c.stream.data(), c.stream.size(), place);
        ASSERT_TRUE(d.complete) << d.error;
        EXPECT_EQ(LiveFormula(d, context), c.live) << d.text;
    }
}

TEST(XlsxPageSetup, WidthsHeightsAndHeaderCodes) {
    // One inch is 96 pixels: 13 characters of 7 pixels and 5 of padding.
    EXPECT_DOUBLE_EQ(ColumnWidthOf(1200), (96 - 5) / 7.0);
    EXPECT_DOUBLE_EQ(ColumnWidthOf(125), 10 / 12.0);
    EXPECT_DOUBLE_EQ(PointsOf(1200), 72);
    HeaderFooter hf;
    hf.present = true;
    hf.sections[0] = {HeaderPiece{FieldKind::Text, "Bread & butter"}};
    hf.sections[2] = {HeaderPiece{FieldKind::Text, "Page "}, HeaderPiece{FieldKind::PageNumber, ""},
                      HeaderPiece{FieldKind::Text, " of "}, HeaderPiece{FieldKind::Date, ""}};
    EXPECT_EQ(HeaderFooterCode(hf), "&LBread && butter&RPage &P of &D");
}

}  // namespace
}  // namespace vwks::doc::xlsx
