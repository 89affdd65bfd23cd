// Formula cells inside the table: their value block, their string result and
// the cursor of their column.
#include <gtest/gtest.h>

#include "sheet_view.h"

namespace vwks::test {
namespace {

// Formula data for 1+2 without references: the list offsets (two in
// version 1, one in version 2), then the code.
Bytes OnePlusTwo(int version = 1) {
    const Bytes code = {5, 1, 0, 5, 2, 0, 9, 3};
    const size_t header = version == 1 ? 4 : 2;
    Bytes data;
    for (size_t i = 0; i < header; i += 2) PutU16(data, static_cast<uint16_t>(header + code.size()));
    data.insert(data.end(), code.begin(), code.end());
    return data;
}

// The final stream of 1+2: two numbers with their texts and the plus token.
const Bytes kOnePlusTwoStream = [] {
    Bytes b{VWKS_TK_NUMBER};
    PutDouble(b, 1.0);
    PutU16(b, 1);
    b.push_back('1');
    b.push_back(VWKS_TK_PLUS);
    b.push_back(VWKS_TK_NUMBER);
    PutDouble(b, 2.0);
    PutU16(b, 1);
    b.push_back('2');
    return b;
}();

// The conversion's first double edge belongs to the formula cell A1, so its
// line style definition is written just before the cell record: on a
// version-1 sheet from A1's attribute record, on a version-2 sheet from A1's
// style. The token stream still reaches the cell record whole, no definition
// carries any of its bytes, and the cells after it carry nothing of it.
TEST(FormulaCells, TokenStreamReachesTheCellAfterALineStyleDefinition) {
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        Worksheet ws(version);
        if (version == 1) {
            ws.Bof().ActiveRange({0, 0}, {0, 3}).Formula({0, 0}, 3.0, OnePlusTwo(), kGeneral);
            ws.Integer({0, 2}, 5, kGeneral).Label({0, 3}, "x", '\'', kGeneral);
            ws.CellAttributes({0, 0}, 0x0002).Eof();
        } else {
            StyleDescription doubleTop = DefaultStyle();
            doubleTop.styleId = 2;
            doubleTop.edgeLines = 0x02;  // top code 2: the double line
            ws.Bof().ActiveRange({0, 0, 0}, {0, 3, 0}).Style(DefaultStyle()).Style(doubleTop);
            ws.PageBegin(0).Formula({0, 0, 0}, 3.0, OnePlusTwo(2), 2);
            ws.Integer({0, 2, 0}, 5, 0xFF0F).Label({0, 3, 0}, "x", '\'', 0xFF0F).PageEnd().Eof();
        }
        RunResult r = Convert(ws);
        EXPECT_EQ(r.runStatus, 0);
        size_t cellAt = 0;
        for (size_t i = 0; i < r.records.size() && cellAt == 0; ++i)
            if (r.records[i].kind == 0xDC && r.records[i].subkind == 0) cellAt = i;
        ASSERT_GT(cellAt, 0u);
        const host::Record& definition = r.records[cellAt - 1];
        ASSERT_EQ(definition.kind, 0xFD);
        EXPECT_EQ(U16(definition.data, 0), 3);
        for (const host::Record& def : r.records) {
            if (def.kind != 0xFD || def.subkind != 22) continue;
            // Only the line fields are set: widths at 3 and 32, 100 at 8 and
            // 37, gaps at 148 and 150.
            for (size_t at = 9; at < 148; ++at) {
                if (at == 32 || at == 33 || at == 37) continue;
                EXPECT_EQ(def.data[at], 0) << "style " << U16(def.data, 0) << " byte " << at;
            }
        }

        const TableView t = ViewOf(r.records).tables.at(0);
        const CellView& cell = t.At(0, 0);
        EXPECT_EQ(cell.block, kOnePlusTwoStream);
        EXPECT_EQ(cell.top, 3);
        EXPECT_EQ(cell.flags & 0x40, 0x40) << "the top edge is the cell's own";
        EXPECT_TRUE(cell.hasValue);
        EXPECT_EQ(cell.value, 3.0);
        EXPECT_EQ(cell.text, "3");
        // The empty cell after it carries nothing, the number its own
        // number block, the label no block and no value.
        EXPECT_EQ(t.At(1, 0).blockLength, 0);
        EXPECT_FALSE(t.At(1, 0).hasValue);
        EXPECT_EQ(t.At(2, 0).blockLength, 12);
        EXPECT_EQ(t.At(2, 0).BlockText(), "5");
        EXPECT_EQ(t.At(3, 0).blockLength, 0);
        EXPECT_FALSE(t.At(3, 0).hasValue);
        EXPECT_EQ(t.At(3, 0).text, "x");
    }
}

TEST(FormulaCells, StringResultAndTheColumnsNextCell) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 1});
    ws.Formula({0, 0}, 1.0, {}, kGeneral).FormulaString({0, 0}, "x", kGeneral);
    ws.Integer({0, 1}, 2, kGeneral);
    ws.Formula({1, 0}, 4.0, {}, kGeneral).Integer({1, 1}, 5, kGeneral).Eof();
    const TableView t = ViewOf(Convert(ws).records).tables.at(0);
    EXPECT_EQ(t.At(0, 0).text, "x");
    EXPECT_FALSE(t.At(0, 0).hasValue);
    EXPECT_EQ(t.At(1, 0).text, "2");
    EXPECT_EQ(t.At(0, 1).text, "4");
    EXPECT_EQ(t.At(1, 1).text, "5");
}

// On version 1 the look for a string result reads a cell record after the
// formula through its cell header and leaves it to the walk: each kind of
// record after a formula, a blank whose body is its cell header alone, an
// attribute record, the next column's first cell and the end of the file,
// is taken in turn, in a whole file and in one cut inside the last cell
// header.
TEST(FormulaCells, EachRecordAfterAFormulaIsTakenInTurn) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 9});
    // The blank's fixed format tells it from an empty position.
    ws.Formula({0, 0}, 1.0, {}, kGeneral).Blank({0, 1}, 0x02);
    ws.Formula({0, 2}, 2.0, {}, kGeneral).Label({0, 3}, "L", '\'', kGeneral);
    ws.Formula({0, 4}, 3.0, {}, kGeneral).Formula({0, 5}, 4.0, {}, kGeneral).Integer({0, 6}, 6, kGeneral);
    ws.Formula({0, 7}, 5.0, {}, kGeneral).CellAttributes({0, 8}, 0x0002).Number({0, 8}, 8.5, kGeneral);
    ws.Formula({0, 9}, 7.0, {}, kGeneral);
    ws.Formula({1, 0}, 9.0, {}, kGeneral).Integer({1, 1}, 10, kGeneral);
    ws.Formula({1, 8}, 11.0, {}, kGeneral).Integer({1, 9}, 12, kGeneral);
    const Bytes whole = ws.Eof().Data();
    // Cut two bytes into the cell header of the last cell, an integer
    // (11 bytes) before the end-of-file record (4 bytes).
    const Bytes cut(whole.begin(), whole.end() - 4 - 11 + 4 + 2);
    const struct {
        int row, column;
        const char* text;
    } expected[] = {{0, 0, "1"}, {1, 0, ""},    {2, 0, "2"}, {3, 0, "L"}, {4, 0, "3"},
                    {5, 0, "4"}, {6, 0, "6"},   {7, 0, "5"}, {8, 0, "8.5"}, {9, 0, "7"},
                    {0, 1, "9"}, {1, 1, "10"}, {8, 1, "11"}, {9, 1, "12"}};
    for (const Bytes* file : {&whole, &cut}) {
        SCOPED_TRACE(file == &whole ? "whole file" : "cut file");
        const RunResult r = RunAll(*file, LinkedSettingsFor(ws));
        EXPECT_TRUE(r.violations.empty());
        EXPECT_EQ(r.runStatus != 0, file == &cut);
        const TableView t = ViewOf(r.records).tables.at(0);
        for (const auto& e : expected) {
            const bool lost = file == &cut && e.row == 9 && e.column == 1;
            EXPECT_EQ(t.At(e.row, e.column).text, lost ? "" : e.text) << "row " << e.row << " column " << e.column;
        }
        EXPECT_EQ(t.At(8, 0).top, 3) << "the attribute record reaches its cell";
        EXPECT_EQ(t.At(1, 0).formatWord, 0x8202) << "the blank is written";
    }
}

TEST(FormulaCells, CoveredByACentredLabelWritesNothing) {
    Worksheet ws(2);
    StyleDescription centred = DefaultStyle();
    centred.styleId = 1;
    centred.alignment = 0x38;
    centred.spanCount = 2;
    ws.Bof().ActiveRange({0, 0, 0}, {3, 0, 0}).Style(DefaultStyle()).Style(centred).PageBegin(0);
    ws.Label({0, 0, 0}, "T", '\'', 1);
    ws.Formula({1, 0, 0}, 1.0, {}, 0xFF0F).FormulaString({1, 0, 0}, "s", 0xFF0F);
    ws.Formula({2, 0, 0}, 2.0, {}, 0xFF0F);
    ws.Number({3, 0, 0}, 3, 0xFF0F).PageEnd().Eof();
    const TableView t = ViewOf(ConvertBounded(ws).records).tables.at(0);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].Positions(), 4u);
    ASSERT_EQ(t.rows[0].cells.size(), 2u);
    EXPECT_EQ(t.At(0, 0).span, 3);
    EXPECT_EQ(t.At(0, 0).text, "T");
    EXPECT_EQ(t.At(0, 3).text, "3");
    EXPECT_EQ(t.At(0, 3).blockLength, 11 + 1);  // its own number block, no stray formula
}

}  // namespace
}  // namespace vwks::test
