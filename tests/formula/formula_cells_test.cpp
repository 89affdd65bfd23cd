// Formula cells converted through the reference host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <vwks/wcvt_filter.h>

#include "sheet/formula_cells.h"
#include "formula/formula_tables.h"
#include "support/test_host.h"

namespace vwks::test {
namespace {

constexpr uint32_t kFormulasOn = 0x200 | 0x80;
constexpr uint32_t kFormulasOff = 0x200;
constexpr uint8_t kGeneral = 0x71;  // format byte: general
constexpr uint8_t kText = 0x75;     // format byte: text

// Offsets in the cell record.
constexpr size_t kBlockAt = VWKS_CELL_VALUE_BLOCK;
constexpr size_t kFlagsAt = VWKS_CELL_FLAGS;
constexpr size_t kBlockLengthAt = VWKS_CELL_BLOCK_LENGTH;
constexpr size_t kValueAt = VWKS_CELL_VALUE;
constexpr uint8_t kValueFlag = VWKS_CELL_FLAG_VALUE;

// One cell record of the table with the text records after it.
struct CellOut {
    int row = -1;
    int column = -1;
    const host::Record* record = nullptr;
    std::vector<const host::Record*> texts;

    uint16_t BlockLength() const {
        return static_cast<uint16_t>(record->data[kBlockLengthAt] |
                                     record->data[kBlockLengthAt + 1] << 8);
    }
    Bytes Block() const {
        return Bytes(record->data.begin() + kBlockAt,
                     record->data.begin() + kBlockAt + BlockLength());
    }
    bool HasValue() const { return (record->data[kFlagsAt] & kValueFlag) != 0; }
    double Value() const {
        double v;
        std::memcpy(&v, record->data.data() + kValueAt, sizeof v);
        return v;
    }
    std::string Text() const {
        std::string text;
        for (const host::Record* r : texts) text += TextOf(*r);
        return text;
    }
};

std::vector<CellOut> CellsOf(const host::RecordStream& records) {
    std::vector<CellOut> cells;
    int row = -1;
    for (const host::Record& r : records) {
        if ((r.kind == 0xDC && r.subkind == 1) || (r.kind == 0xDD && r.subkind == 3)) {
            ++row;
        } else if (r.kind == 0xDC && r.subkind == 0 && r.data.size() == 1090) {
            cells.push_back({row, r.data[1], &r, {}});
        } else if (r.kind == 0x00 && !cells.empty()) {
            cells.back().texts.push_back(&r);
        }
    }
    return cells;
}

struct Converted {
    RunResult run;
    std::vector<CellOut> cells;
    const CellOut& At(int column, int row) const {
        for (const CellOut& c : cells) {
            if (c.row == row && c.column == column) return c;
        }
        ADD_FAILURE() << "no cell at column " << column << " row " << row << "\n"
                      << Describe(run.records);
        return cells.front();
    }
};

// A version-1 sheet A1..D4 with the given records between the active range and EOF.
Converted Convert(const std::function<void(Worksheet&)>& body, uint32_t options = kFormulasOn) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3});
    body(ws);
    ws.Eof();
    Converted c;
    c.run = RunAll(ws.Data(), LinkedSettings(836, 437, options));
    EXPECT_EQ(c.run.openStatus, 0);
    EXPECT_EQ(c.run.runStatus, 0);
    EXPECT_TRUE(c.run.violations.empty());
    c.cells = CellsOf(c.run.records);
    return c;
}

// Version-1 formula data without references: the list offsets, then the code.
Bytes Code(const Bytes& code) {
    Bytes data;
    PutU16(data, static_cast<uint16_t>(4 + code.size()));
    PutU16(data, static_cast<uint16_t>(4 + code.size()));
    data.insert(data.end(), code.begin(), code.end());
    return data;
}

Bytes Num(double value, const std::string& text) {
    Bytes b{TK_NUMBER};
    PutDouble(b, value);
    PutU16(b, static_cast<uint16_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

const Bytes kOnePlusTwo = Code({5, 1, 0, 5, 2, 0, 9, 3});
const Bytes kOnePlusTwoStream = [] {
    Bytes b = Num(1, "1");
    b.push_back(TK_PLUS);
    const Bytes two = Num(2, "2");
    b.insert(b.end(), two.begin(), two.end());
    return b;
}();

TEST(FormulaCells, FormulaModeCarriesTheStreamInTheCellRecord) {
    const Converted on = Convert([](Worksheet& ws) { ws.Formula({1, 2}, 3.0, kOnePlusTwo, kGeneral); });
    const CellOut& cell = on.At(1, 2);
    EXPECT_EQ(cell.BlockLength(), 25);
    EXPECT_EQ(cell.Block(), kOnePlusTwoStream);
    EXPECT_TRUE(cell.HasValue());
    EXPECT_EQ(cell.Value(), 3.0);
    EXPECT_EQ(cell.Text(), "3");

    // Formula mode off: the value alone, carried as the plain number block.
    const Converted off = Convert(
        [](Worksheet& ws) { ws.Formula({1, 2}, 3.0, kOnePlusTwo, kGeneral); }, kFormulasOff);
    const CellOut& plain = off.At(1, 2);
    EXPECT_EQ(plain.Block(), Num(3, "3"));
    EXPECT_EQ(plain.Text(), "3");
}

TEST(FormulaCells, TextFormatCellsShowTheirFormula) {
    struct Case {
        Bytes data;
        const char* text;
    } cases[] = {
        {kOnePlusTwo, "1+2"},
        {Code({5, 3, 0, 5, 4, 0, 5, 5, 0, 9, 4, 0x0B, 3}), "3*(4+5)"},
        {Code({5, 2, 0, 4, 5, 2, 0, 13, 8, 3}), "-(2)^2"},
        {Code({5, 1, 0, 5, 2, 0, 18, 3}), "1<2"},
        {Code({7, 7, 9, 7, 22, 20, 3}), "0+0&!0"},
        // A reference renders nothing.
        {[] {
             Bytes d;
             PutU16(d, 6);
             PutU16(d, 10);
             d.insert(d.end(), {1, 3, 0, 0, 0, 0});
             return d;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        const Converted out = Convert([&](Worksheet& ws) { ws.Formula({1, 2}, 9.0, c.data, kText); });
        const CellOut& cell = out.At(1, 2);
        EXPECT_EQ(cell.Text(), c.text);
        ASSERT_EQ(cell.texts.size(), 1u);
        // The cell carries the value, not the formula.
        EXPECT_EQ(cell.Block(), Num(9, "9")) << c.text;
    }
}

TEST(FormulaCells, RefusedFormulaInATextCellShowsItsValue) {
    const Converted out = Convert([](Worksheet& ws) { ws.Formula({1, 2}, 4.5, Code({7, 25, 3}), kText); });
    EXPECT_EQ(out.At(1, 2).Text(), "4.5");
    EXPECT_EQ(out.At(1, 2).Block(), Num(4.5, "4.5"));
}

TEST(FormulaCells, RecordAfterTheFormula) {
    // A string result replaces the number; the formula stays with the cell.
    Converted out = Convert([](Worksheet& ws) {
        ws.Formula({1, 2}, 3.0, kOnePlusTwo, kGeneral).FormulaString({1, 2}, "abc", kGeneral);
        ws.Number({1, 3}, 7.0, kGeneral);
    });
    const CellOut& withString = out.At(1, 2);
    EXPECT_EQ(withString.Text(), "abc");
    EXPECT_EQ(withString.Block(), kOnePlusTwoStream);
    EXPECT_FALSE(withString.HasValue());
    EXPECT_EQ(out.At(1, 3).Text(), "7");

    // Any other record is read again by the cell pass: the next cell of the
    // column follows as usual.
    out = Convert([](Worksheet& ws) {
        ws.Formula({1, 2}, 3.0, kOnePlusTwo, kGeneral).Number({1, 3}, 7.0, kGeneral);
    });
    EXPECT_EQ(out.At(1, 2).Text(), "3");
    EXPECT_EQ(out.At(1, 3).Text(), "7");
    EXPECT_EQ(out.At(1, 3).Block(), Num(7, "7"));
}

// A string result whose header names a cell outside the extent: the formula
// cell shows its number, the string is consumed, and no other cell takes the
// formula.
TEST(FormulaCells, StringResultOutsideTheExtentLeavesTheFormulaWithItsCell) {
    const Converted out = Convert([](Worksheet& ws) {
        ws.Formula({1, 2}, 3.0, kOnePlusTwo, kGeneral).FormulaString({70, 2}, "abc", kGeneral);
        ws.Number({1, 3}, 7.0, kGeneral);
    });
    const CellOut& cell = out.At(1, 2);
    EXPECT_EQ(cell.Text(), "3");
    EXPECT_EQ(cell.Block(), kOnePlusTwoStream);
    EXPECT_EQ(out.At(1, 3).Text(), "7");
    for (const CellOut& other : out.cells) {
        if (&other == &cell) continue;
        EXPECT_NE(other.Block(), kOnePlusTwoStream) << "column " << other.column << " row " << other.row;
    }
}

TEST(FormulaCells, FormulaDataIsReadUpTo999Bytes) {
    // The code "0" and then 1200 bytes that are never looked at.
    Bytes data = Code({7, 3});
    data.resize(data.size() + 1200, 0xEE);
    const Converted out = Convert([&](Worksheet& ws) {
        ws.Formula({1, 2}, 0.0, data, kGeneral).Number({1, 3}, 7.0, kGeneral);
    });
    EXPECT_EQ(out.At(1, 2).Block(), Bytes{TK_ZERO});
    EXPECT_EQ(out.At(1, 3).Text(), "7");
}

// A formula body is read whole where every record lies whole in the file: in
// groups of four, then a word and a byte. Every length of data up to past the
// kept translations' limit, and around the 999 bytes read, gives the value,
// the stream and the cell below it as the same column of a file cut short
// (without its end-of-file record), whose bodies are read piece by piece;
// with formula mode off too.
TEST(FormulaCells, BodiesOfEveryLength) {
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 56; ++n) lengths.push_back(n);
    for (size_t n = 996; n <= 1002; ++n) lengths.push_back(n);
    const auto rows = static_cast<uint16_t>(2 * lengths.size());
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {0, static_cast<uint16_t>(rows - 1)});
    for (size_t i = 0; i < lengths.size(); ++i) {
        const auto row = static_cast<uint16_t>(2 * i);
        // From 10 bytes on, a reference to a cell whose place ends the data,
        // after bytes that are never looked at; shorter, the integer 100 + i
        // cut to the length.
        Bytes data;
        if (lengths[i] >= 10) {
            PutU16(data, static_cast<uint16_t>(lengths[i] - 4));
            PutU16(data, static_cast<uint16_t>(lengths[i]));
            data.insert(data.end(), {1, 3});
            data.resize(lengths[i] - 4, 0xEE);
            PutU16(data, 0);
            PutU16(data, static_cast<uint16_t>(i));
        } else {
            data = Code({5, static_cast<uint8_t>(100 + i), 0, 3});
            data.resize(lengths[i], 0xEE);
        }
        ws.Formula({0, row}, 0.5 + static_cast<double>(i), data, kGeneral);
        ws.Number({0, static_cast<uint16_t>(row + 1)}, 7.0 + static_cast<double>(i), kGeneral);
    }
    ws.Eof();
    const Bytes whole = ws.Data();
    const Bytes cut(whole.begin(), whole.end() - 4);

    for (const uint32_t options : {kFormulasOn, kFormulasOff}) {
        SCOPED_TRACE(options == kFormulasOn ? "formula mode" : "formula mode off");
        const RunResult wholeRun = RunAll(whole, LinkedSettings(836, 437, options));
        const RunResult cutRun = RunAll(cut, LinkedSettings(836, 437, options));
        EXPECT_EQ(wholeRun.runStatus, 0);
        EXPECT_NE(cutRun.runStatus, 0) << "the missing end is a failed read, met after the cells";
        const std::vector<CellOut> a = CellsOf(wholeRun.records);
        const std::vector<CellOut> b = CellsOf(cutRun.records);
        ASSERT_EQ(a.size(), size_t{rows});
        ASSERT_EQ(b.size(), a.size());
        for (size_t i = 0; i < lengths.size(); ++i) {
            SCOPED_TRACE(lengths[i]);
            const CellOut& formula = a[2 * i];
            const std::string value = std::to_string(i) + ".5";
            EXPECT_EQ(formula.Text(), value);
            EXPECT_EQ(formula.Value(), 0.5 + static_cast<double>(i));
            if (options == kFormulasOn && lengths[i] == 8) {
                EXPECT_EQ(formula.Block(), Num(static_cast<double>(100 + i), std::to_string(100 + i)));
            } else if (options == kFormulasOn && lengths[i] >= 10 && lengths[i] <= 999) {
                // The cell reference and its row and column in the extent.
                const Bytes block = formula.Block();
                ASSERT_EQ(block.size(), 5u);
                EXPECT_EQ(block[1] | block[2] << 8, static_cast<int>(i));
                EXPECT_EQ(block[3] | block[4] << 8, 0);
            } else if (options == kFormulasOff || lengths[i] > 999) {
                // Past 999 bytes the place is not read: the formula fails
                // and the cell keeps its value.
                EXPECT_EQ(formula.Block(), Num(0.5 + static_cast<double>(i), value));
            }
            EXPECT_EQ(a[2 * i + 1].Text(), std::to_string(7 + i));
            for (const size_t k : {2 * i, 2 * i + 1}) {
                EXPECT_EQ(a[k].row, b[k].row);
                EXPECT_EQ(a[k].record->data, b[k].record->data) << "cell " << k;
                EXPECT_EQ(a[k].Text(), b[k].Text()) << "cell " << k;
            }
        }
    }
}

// Formula data that ends before its code does: the cell keeps its value.
// The buffer still holds the stream of the formula before it.
TEST(FormulaCells, FormulaCutShortKeepsItsValue) {
    const Converted out = Convert([](Worksheet& ws) {
        ws.Formula({1, 1}, 3.0, kOnePlusTwo, kGeneral);
        ws.Formula({1, 2}, 5.0, {4, 0, 4, 0, 7}, kGeneral);
    });
    EXPECT_EQ(out.At(1, 1).Block(), kOnePlusTwoStream);
    EXPECT_EQ(out.At(1, 2).Block(), Num(5, "5"));
    EXPECT_EQ(out.At(1, 2).Text(), "5");
}

// A formula record whose body ends after its cell header shows 0, not the
// value of the cell before it.
TEST(FormulaCells, ShortBodyShowsZero) {
    const Converted out = Convert([](Worksheet& ws) {
        ws.Number({1, 1}, 1.5, kGeneral);
        ws.Raw(0x10, ws.CellHeader({1, 2}, kGeneral));
        ws.Number({1, 3}, 7.0, kGeneral);
    });
    EXPECT_EQ(out.At(1, 1).Text(), "1.5");
    EXPECT_EQ(out.At(1, 2).Text(), "0");
    EXPECT_EQ(out.At(1, 3).Text(), "7");
}

// A formula text longer than one text record holds goes out in several runs.
TEST(FormulaCells, LongFormulaTextGoesOutInRuns) {
    Bytes code{7};
    for (int i = 0; i < 300; ++i) code.insert(code.end(), {7, 9});
    code.push_back(3);
    const Converted out = Convert([&](Worksheet& ws) { ws.Formula({0, 0}, 0.0, Code(code), kText); });
    const CellOut& cell = out.At(0, 0);
    std::string expected = "0";
    for (int i = 0; i < 300; ++i) expected += "+0";
    EXPECT_EQ(cell.Text(), expected);
    ASSERT_EQ(cell.texts.size(), 2u);
    EXPECT_EQ(cell.texts[0]->count, 545);
    EXPECT_EQ(cell.texts[1]->count, 601 - 545);
}

// A formula covered by a centred label writes nothing and takes its string
// result with it, so the next cell of its column still follows.
TEST(FormulaCells, CoveredFormulaConsumesItsStringResult) {
    StyleDescription plain;
    plain.styleId = 0xFF0F;
    plain.font = {0, 0x4028, 10, 0};
    StyleDescription centred = plain;
    centred.styleId = 1;
    centred.alignment = 0x38;  // alignment code 7: centred over the next cells
    centred.spanCount = 2;
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {3, 3, 0}).Style(plain).Style(centred).PageBegin(0);
    ws.Label({0, 0, 0}, "T", '\'', 1);
    ws.Formula({1, 0, 0}, 1.0, kOnePlusTwo, 0xFF0F).FormulaString({1, 0, 0}, "s", 0xFF0F);
    ws.Number({1, 1, 0}, 7.0, 0xFF0F);
    ws.PageEnd().Eof();
    const RunResult run = RunAll(ws.Data(), LinkedSettings(838, 437, kFormulasOn));
    EXPECT_EQ(run.runStatus, 0);
    const std::vector<CellOut> cells = CellsOf(run.records);
    bool sawNumber = false;
    for (const CellOut& c : cells) {
        EXPECT_NE(c.Text(), "s");
        EXPECT_NE(c.Block(), kOnePlusTwoStream);
        if (c.row == 1 && c.column == 1) {
            sawNumber = true;
            EXPECT_EQ(c.Text(), "7");
        }
    }
    EXPECT_TRUE(sawNumber) << Describe(run.records);
}

// ---- rendering of token streams ---------------------------------------------------

TEST(RenderFormulaText, StopsOnAnythingButOperatorsAndNumbers) {
    struct Case {
        Bytes tokens;
        const char* text;
    } cases[] = {
        {Bytes{TK_ZERO, 21, 1, TK_ZERO, 21, 2, TK_ZERO, 21, 3, TK_ZERO}, "0=0<>0>0"},
        {Bytes{TK_ZERO, 21, 4, TK_ZERO, 21, 5, TK_ZERO, 21, 6, TK_ZERO}, "0>=0<0<=0"},
        {Bytes{TK_OPEN, TK_ZERO, TK_SEPARATOR, 5, TK_ZERO, TK_CLOSE, 6, 15, 16, 17, 18, 19},
         "(0,-0)%%!&|^"},
        {Bytes{TK_ZERO, 1, 13, 14, TK_OPEN, TK_ZERO, TK_CLOSE}, ""},   // a call
        {Bytes{TK_ZERO, 9, 2, 0, 'a', 0}, ""},                         // a string
        {Bytes{0x43, 0, 0, 0, 0}, ""},                                  // a cell
        {Bytes{TK_ZERO, 1, 37}, ""},                                    // past token 36
        {Bytes{TK_ZERO, 1, TK_ZERO, 0, TK_ZERO}, "0+0"},                // the stream's end
    };
    for (const Case& c : cases) {
        char out[64];
        std::memset(out, 'x', sizeof out);
        RenderFormulaText(out, sizeof out, c.tokens.data(), c.tokens.size());
        EXPECT_STREQ(out, c.text);
    }
    // A number's text as written in its token.
    Bytes number = Num(-12.5, "-12.5");
    char out[64];
    RenderFormulaText(out, sizeof out, number.data(), number.size());
    EXPECT_STREQ(out, "-12.5");
    // A number token cut short renders nothing.
    RenderFormulaText(out, sizeof out, number.data(), number.size() - 1);
    EXPECT_STREQ(out, "");
}

}  // namespace
}  // namespace vwks::test
