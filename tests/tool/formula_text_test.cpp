// Formula token streams to tokens and infix text.
#include <gtest/gtest.h>

#include "document/formula_text.h"
#include "document/text_units.h"
#include "tool/record_makers.h"

namespace vwks::doc {
namespace {

using Bytes = std::vector<uint8_t>;

// Joins token fragments in the order given, so a case can mix raw bytes with number tokens from
// Num and still read as one stream.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes Num(double v, const std::string& text) { return test::rec::NumberToken(v, text); }

// The formula cell stands at B3 of a range starting at A1.
FormulaPlace AtB3() {
    // Both indices count from 0, so 2 is row 3 and 1 is column B. Relative references in the
    // streams below are offsets from this cell.
    FormulaPlace p;
    p.cellRow = 2;
    p.cellCol = 1;
    return p;
}

TEST(FormulaText, StreamsRenderAsInfixTextWithA1References) {
    // The row comes before the column, each as a 16-bit little-endian signed offset: FE FF is -2
    // and FF FF is -1. From row index 2 and column index 1 that lands on 0, 0, which is A1.
    const Bytes cellRel = {0x40, 0xFE, 0xFF, 0xFF, 0xFF};  // row -2, column -1
    // The first byte tells which parts are absolute: 0x40 neither, 0x41 the column, 0x42 the row,
    // 0x43 both. An absolute part holds the index itself, not an offset.
    const Bytes cellAbs = {0x43, 0x00, 0x00, 0x00, 0x00};
    // Row index 4 shows as 5 and column 1 + 1 = 2 as C, hence C$5 with the dollar sign on the row
    // alone.
    const Bytes rowAbs = {0x42, 0x04, 0x00, 0x01, 0x00};  // row 4 absolute, column +1
    const Bytes range = {0x3F, 0, 0, 0, 0, 9, 0, 2, 0};   // $A$1:$C$10
    struct Case {
        Bytes stream;
        const char* text;
    };
    // 0x0D plus an id opens a function and 0x17 a plain parenthesis; 0x18 closes either. 0x16
    // becomes the comma between arguments. 0x15 takes a second byte that picks the comparison: 5
    // is <, 6 is <= and 2 is <>. String lengths count bytes, two to a character, so 0x08 gives the
    // four letters of Tota, and a quote inside a string constant is doubled in the text.
    const Case cases[] = {
        {Cat({cellRel, {0x01}, Num(2, "2")}), "A1+2"},
        {Cat({cellAbs, {0x01}, Num(2, "2")}), "$A$1+2"},
        {rowAbs, "C$5"},
        {Cat({{0x0D, 0x2C}, Num(2, "2"), {0x16}, cellAbs, {0x18}}), "fn44(2,$A$1)"},
        {Cat({{0x0D, 0x11}, range, {0x18}}), "fn17($A$1:$C$10)"},
        {Cat({Num(3, "3"), {0x03, 0x17}, Num(4, "4"), {0x01}, Num(5, "5"), {0x18}}), "3*(4+5)"},
        {Cat({{0x05, 0x17}, Num(2, "2"), {0x18, 0x0B}, Num(2, "2")}), "-(2)^2"},
        {Cat({Num(1, "1"), {0x15, 0x05}, Num(2, "2")}), "1<2"},
        {Cat({Num(1, "1"), {0x15, 0x06}, Num(2, "2"), {0x15, 0x02}, {0x23}}), "1<=2<>0"},
        {Cat({{0x0A, 0x08, 0x00, 'T', 0, 'o', 0, 't', 0, 'a', 0}}), "Tota"},
        {Cat({{0x09, 0x06, 0x00, 'a', 0, '"', 0, 'b', 0}}), "\"a\"\"b\""},
        {Cat({{0x0C, 0x07, 0x18}}), "fx7()"},
        {Cat({Num(1, "1"), {0x00, 0xFF}}), "1"},  // the 0 byte after a finished stream
    };
    for (const Case& c : cases) {
        FormulaDecoding d = DecodeFormula(c.stream.data(), c.stream.size(), AtB3());
        EXPECT_TRUE(d.complete) << c.text << ": " << d.error;
        EXPECT_EQ(d.text, c.text);
    }
}

TEST(FormulaText, StringConstantsJoinLeadAndTrailBytesOfADoubleByteCodePage) {
    FormulaPlace place = AtB3();
    place.codePage = 932;
    // An identity conversion keeps the joined code visible in the result: bytes 82 and A0 must
    // arrive as the one code 0x82A0, and a lone 82 as 0x8200.
    place.convertCharacter = [](uint16_t, uint16_t code) { return code; };  // show the code
    struct Case {
        Bytes stream;
        std::u16string name;
    };
    const Case cases[] = {
        {{0x09, 0x06, 0x00, 0x82, 0, 0xA0, 0, 'A', 0}, u"\u82A0A"},
        // A lead byte with no trail left stands for lead x 256, as in the filter.
        {{0x09, 0x04, 0x00, 'A', 0, 0x82, 0}, u"A\u8200"},
        {{0x09, 0x04, 0x00, 0xA0, 0, 'A', 0}, u"\u00A0A"},  // not a lead byte
    };
    for (const Case& c : cases) {
        FormulaDecoding d = DecodeFormula(c.stream.data(), c.stream.size(), place);
        ASSERT_TRUE(d.complete) << d.error;
        // The expected name is written in UTF-16 and converted here, because the token holds its
        // name as UTF-8.
        std::vector<uint16_t> units(c.name.begin(), c.name.end());
        EXPECT_EQ(d.tokens.at(0).name, UnitsToUtf8(units.data(), units.size()));
    }
}

TEST(FormulaText, TokensCarryTheirDecodedOperands) {
    const Bytes s = Cat({{0x0D, 0x2C}, Num(2.5, "2.5"), {0x16, 0x41, 0x03, 0x00, 0x02, 0x00}, {0x18}});
    FormulaDecoding d = DecodeFormula(s.data(), s.size(), AtB3());
    ASSERT_TRUE(d.complete);
    // Fatal, since the checks below index tokens 0 to 4.
    ASSERT_EQ(d.tokens.size(), 5u);
    EXPECT_EQ(d.tokens[0].role, TokenRole::Call);
    EXPECT_EQ(d.tokens[0].callId, 44);
    EXPECT_EQ(d.tokens[1].role, TokenRole::Number);
    EXPECT_EQ(*d.tokens[1].number, 2.5);
    EXPECT_EQ(d.tokens[1].numberText, "2.5");
    // The call token before it takes two bytes, 0x0D and the id 0x2C, so the number starts at
    // offset 2.
    EXPECT_EQ(d.tokens[1].offset, 2u);
    EXPECT_EQ(d.tokens[1].length, 14u);
    EXPECT_EQ(d.tokens[2].role, TokenRole::Separator);
    const FormulaToken& cell = d.tokens[3];
    EXPECT_EQ(cell.role, TokenRole::Cell);
    ASSERT_EQ(cell.addresses.size(), 1u);
    EXPECT_TRUE(cell.addresses[0].colAbsolute);
    EXPECT_FALSE(cell.addresses[0].rowAbsolute);
    EXPECT_EQ(cell.addresses[0].row, 5);  // row 3 (index 2) plus 3
    EXPECT_EQ(cell.addresses[0].col, 2);
    EXPECT_EQ(cell.text, "$C6");
    EXPECT_EQ(d.tokens[4].role, TokenRole::Close);
}

// Each stream breaks off or breaks a rule in its own way, and only a part of the message is
// compared. In the last one function 44 gets an argument but no 0x18, so the fault shows only once
// the stream has ended.
TEST(FormulaText, DamagedStreamsStopWithAReason) {
    struct Case {
        Bytes stream;
        const char* reasonPart;
    };
    const Case cases[] = {
        {{0x1E, 0, 0, 0}, "cut short"},
        {{0x1E, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0}, "past the end"},
        {{0x40, 0x01}, "cut short"},
        {{0xC8}, "unknown token 200"},
        {{0x18}, "close without an open"},
        {{0x0D, 0x2C, 0x23}, "not closed"},
    };
    for (const Case& c : cases) {
        FormulaDecoding d = DecodeFormula(c.stream.data(), c.stream.size(), AtB3());
        EXPECT_FALSE(d.complete) << c.reasonPart;
        EXPECT_NE(d.error.find(c.reasonPart), std::string::npos) << d.error;
    }
}

TEST(FormulaText, ReferencesOffTheSheetShowAsRef) {
    // F0 FF is -16, and row index 2 - 16 = -14 lies above the sheet. The stream itself is well
    // formed, so decoding still completes and only the address is marked invalid.
    const Bytes s = {0x40, 0xF0, 0xFF, 0x00, 0x00};  // 16 rows up from row 3
    FormulaDecoding d = DecodeFormula(s.data(), s.size(), AtB3());
    ASSERT_TRUE(d.complete);
    EXPECT_EQ(d.text, "#REF!");
    EXPECT_FALSE(d.tokens[0].addresses[0].valid);
}

}  // namespace
}  // namespace vwks::doc
