// Formula cells inside the table: their value block, their string result and
// the cursor of their column.
#include <gtest/gtest.h>

#include "sheet_view.h"

namespace vwks::test {
namespace {

// Version-1 formula data for 1+2: the two list offsets, then the code.
Bytes OnePlusTwo() {
    const Bytes code = {5, 1, 0, 5, 2, 0, 9, 3};
    Bytes data;
    PutU16(data, static_cast<uint16_t>(4 + code.size()));
    PutU16(data, static_cast<uint16_t>(4 + code.size()));
    data.insert(data.end(), code.begin(), code.end());
    return data;
}

TEST(FormulaCells, TokenStreamReachesTheCellAfterALineStyleDefinition) {
    // The conversion's first double edge belongs to the formula cell, so its
    // line style definition is written just before the cell record.
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {0, 0}).Formula({0, 0}, 3.0, OnePlusTwo(), kGeneral);
    ws.CellAttributes({0, 0}, 0x0002).Eof();
    RunResult r = Convert(ws);
    EXPECT_EQ(r.runStatus, 0);
    size_t cellAt = 0;
    for (size_t i = 0; i < r.records.size(); ++i)
        if (r.records[i].kind == 0xDC && r.records[i].subkind == 0) cellAt = i;
    ASSERT_GT(cellAt, 0u);
    const host::Record& definition = r.records[cellAt - 1];
    ASSERT_EQ(definition.kind, 0xFD);
    EXPECT_EQ(U16(definition.data, 0), 3);
    for (size_t at = 9; at < 32; ++at) EXPECT_EQ(definition.data[at], 0) << at;

    const TableView t = ViewOf(r.records).tables.at(0);
    const CellView& cell = t.At(0, 0);
    ASSERT_EQ(cell.blockLength, 25);
    EXPECT_EQ(cell.block[0], 30);
    EXPECT_EQ(cell.block[11], '1');
    EXPECT_EQ(cell.block[12], 0x01);
    EXPECT_EQ(cell.block[13], 30);
    EXPECT_EQ(cell.block[24], '2');
    EXPECT_EQ(cell.top, 3);
    EXPECT_TRUE(cell.hasValue);
    EXPECT_EQ(cell.value, 3.0);
    EXPECT_EQ(cell.text, "3");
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
