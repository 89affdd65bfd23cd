// Table definitions, row records and cell records as the host receives them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "driver/host_interface.h"
#include "driver/output_records.h"
#include "sheet/cell_values.h"
#include "sheet/table_output.h"
#include "sheet_view.h"

namespace vwks::test {
namespace {

// Adds up the spans of a row's cells, so a column covered by a label counts although it has no
// cell record of its own. The table's end record is required as well. A table without rows passes
// the loop, so a test that depends on the number of rows has to check it apart.
void ExpectPositions(const TableView& table, unsigned columns) {
    EXPECT_TRUE(table.ended);
    for (size_t r = 0; r < table.rows.size(); ++r)
        EXPECT_EQ(table.rows[r].Positions(), columns) << "row " << r;
}

// The check on the table count does not stop the test. With no table it returns an empty view, on
// which At or Width then throws through the bounds-checked at() instead of reading past the end.
TableView OnlyTable(const RunResult& r) {
    StreamView view = ViewOf(r.records);
    EXPECT_EQ(view.tables.size(), 1u);
    return view.tables.empty() ? TableView{} : view.tables[0];
}

// Three columns take their width from three sources: column 0 from the window's default of 9,
// column 1 from its own width of 12, column 2 from being hidden. The sheet is converted once with
// grid lines and once without, because the grid changes both the edge codes and the number of line
// style definitions.
TEST(TableDefinition, WidthsFormatsAndGridLines) {
    for (bool grid : {true, false}) {
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {2, 1}).Window(0x02, 9).ColumnWidths({{1, 12}});
        ws.HiddenColumns({2}).GridLines(grid ? 1 : 0).Eof();
        RunResult r = Convert(ws);
        StreamView view = ViewOf(r.records);
        ASSERT_EQ(view.tables.size(), 1u);
        const TableView& t = view.tables[0];
        EXPECT_EQ(t.ColumnCount(), 3);
        // A width of n characters becomes n * 120 + 56: 9 gives 1136 and 12 gives 1496. A hidden
        // column keeps its place in the table with width 1, not 0.
        EXPECT_EQ(t.Width(0), 1136);
        EXPECT_EQ(t.Width(1), 1496);
        EXPECT_EQ(t.Width(2), 1);
        EXPECT_EQ(U16(t.definition, 599), 2) << "row count";
        // The window's default format byte 0x02 reaches the column formats as 0x8202, the same
        // word a cell with that format byte gets.
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(U16(t.definition, 601 + 2 * i), 0x8202);
        EXPECT_EQ(t.definition[793], 0x61);
        const uint16_t gridCode = grid ? 1 : 0;
        // The first two of the six edge entries follow the grid setting, 1 with a grid and 0
        // without. The other four hold the border's line style 2 in both cases.
        for (size_t e = 0; e < 6; ++e) EXPECT_EQ(t.EdgeCode(e), e < 2 ? gridCode : 2) << e;
        // Definitions before the table: the border first, then the grid.
        ASSERT_EQ(view.lineStylesBeforeFirstTable, grid ? 2 : 1);
        // A definition starts with the number of its line style, the same number the edge codes
        // use to refer to it.
        EXPECT_EQ(U16(view.lineStyles[0], 0), 2);
        if (grid) {
            EXPECT_EQ(U16(view.lineStyles[1], 0), 1);
        }
    }
}

// Records in the file name columns and rows by their place in the file, while the table counts
// from the start of the extent. A lookup that forgot to subtract the extent's start would put the
// width, the hidden mark and the row height on the wrong column or row.
TEST(TableDefinition, ColumnsAndRowsOfAnExtentAwayFromA1) {
    // Extent B11..C20: table column 0 is file column B, table row 2 is row 12.
    Worksheet ws(2);
    ws.Bof().ActiveRange({1, 10, 0}, {2, 19, 0}).Style(DefaultStyle());
    ws.PageBegin(0).PageColumnWidths({{1, 20}}).PageHiddenColumns({2}).RowHeight(12, 20);
    ws.Number({1, 10, 0}, 1, 0xFF0F).Number({2, 10, 0}, 2, 0xFF0F).PageEnd().Eof();
    TableView t = OnlyTable(Convert(ws));
    EXPECT_EQ(t.Width(0), 20 * 120 + 56);
    EXPECT_EQ(t.Width(1), 1) << "file column C is hidden";
    EXPECT_FALSE(t.At(0, 0).hidden);
    // Besides the width of 1, a cell in the hidden column must be followed by a hidden-text
    // record, so its text does not show in the narrow column.
    EXPECT_TRUE(t.At(0, 1).hidden);
    ASSERT_EQ(t.rows.size(), 10u);
    // Row 12 less the first row 10 is table row 2, which has a height of its own and kind 1. Its
    // neighbour without a height record gets kind 3 and 216.
    EXPECT_EQ(t.rows[2].heightKind, 1);
    EXPECT_EQ(t.rows[2].height, 296);
    EXPECT_EQ(t.rows[1].heightKind, 3);
    EXPECT_EQ(t.rows[1].height, 216);
}

// Two pages give two tables in one conversion. Both definitions, border and grid, go out ahead of
// the first table; the second table needs the border again, yet the total stays at two because
// what was sent is remembered from page to page.
TEST(TableDefinition, LineStylesGoToTheHostOncePerConversion) {
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {0, 0, 1}).Style(DefaultStyle());
    ws.PageBegin(0).GridLines(1).PageEnd().PageBegin(1).PageEnd().Eof();
    StreamView view = ViewOf(Convert(ws).records);
    ASSERT_EQ(view.tables.size(), 2u);
    EXPECT_EQ(view.lineStylesBeforeFirstTable, 2);
    EXPECT_EQ(view.lineStyles.size(), 2u);
}

TEST(TableDefinition, PageNamesStayInsideTheirSixteenBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        bool terminate;
        uint16_t codePage;
        size_t units;       // characters before the 0 character
        uint16_t lastCode;  // code of the last character, as the host received it
    };
    // The name field holds sixteen bytes and need not end in a 0, so reading has to stop at the
    // sixteenth byte by count. In the last case that byte is 0x82, a lead byte in code page 932:
    // its second half would lie outside the field, so the character goes to the host as 0x8200,
    // with 0 in the low byte.
    const Case cases[] = {
        {"short", "Sales", true, 437, 5, 's'},
        {"sixteen, no 0", "ABCDEFGHIJKLMNOP", false, 437, 16, 'P'},
        {"forty bytes", std::string(40, 'A'), false, 437, 16, 'A'},
        {"lead byte last", "ABCDEFGHIJKLMNO\x82", false, 932, 16, 0x8200},
    };
    for (const Case& c : cases) {
        Worksheet ws(2);
        ws.Bof().ActiveRange({0, 0, 0}, {0, 0, 0}).Style(DefaultStyle());
        ws.PageBegin(0).PageName(c.bytes, c.terminate).PageEnd().Eof();
        // Driven step by step instead of through Convert, because the character codes the host
        // received are read from the conversion object afterwards.
        auto conversion = MakeConversion(ws.Data(), LinkedSettings(838, c.codePage));
        ASSERT_EQ(conversion->Open(), 0) << c.name;
        EXPECT_EQ(conversion->Run(), 0) << c.name;
        conversion->Close();
        EXPECT_TRUE(conversion->Violations().empty()) << c.name;
        StreamView view = ViewOf(conversion->Records());
        ASSERT_EQ(view.tables.size(), 1u) << c.name;
        const TableView& t = view.tables[0];
        EXPECT_EQ(t.definition[793], 0xE1) << c.name;
        // Sixteen characters of two bytes fill 794 to 825, so the closing 0 must stand at 826,
        // still ahead of the edge entries at 836. A missing 0 would make the count run on into
        // them.
        size_t units = 0;
        while (U16(t.definition, 794 + 2 * units) != 0) ++units;
        EXPECT_EQ(units, c.units) << c.name;
        // The sheet has no cell with text, so the last code the host received is that of the
        // name's last character.
        ASSERT_FALSE(conversion->CharacterCodes().empty());
        EXPECT_EQ(conversion->CharacterCodes().back(), c.lastCode) << c.name;
        for (size_t e = 0; e < 6; ++e) EXPECT_EQ(t.EdgeCode(e), e < 2 ? 0 : 2) << c.name;
    }
}

// The break takes the place of the ordinary record of the row after the label: three rows in the
// extent still give three row records. The label itself writes no text.
TEST(Rows, BreakRowFollowsAVerticalBarLabel) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {0, 2}).Label({0, 0}, "", '|', kGeneral).Eof();
    TableView t = OnlyTable(Convert(ws));
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_FALSE(t.rows[0].breakRow);
    EXPECT_TRUE(t.rows[1].breakRow);
    EXPECT_FALSE(t.rows[2].breakRow);
    EXPECT_EQ(t.At(0, 0).textRecords, 0);
}

TEST(Rows, LabelsSpillIntoEmptyNeighbours) {
    // Ten characters leave 13 body bytes after the header: 3 more than a
    // column of width 9 holds, so one empty neighbour of width 9 is taken.
    struct Case {
        const char* name;
        uint16_t labelColumn;
        bool neighbourFull;
        bool attributes;  // the label has an attribute record of its own
        std::vector<std::string> grid;
    };
    // Traced for the first case: 13 passes 9 + 1, so the neighbour is taken; 13 does not pass 18 +
    // 1, so the spill ends at span 2 and the third column keeps an empty cell. A full neighbour or
    // the table's last column leaves the span at 1, and the label's text is still written whole.
    const Case cases[] = {
        {"empty neighbour", 0, false, false, {"abcdefghij*2|"}},
        {"full neighbour", 0, true, false, {"abcdefghij|7|"}},
        {"last column", 2, false, false, {"||abcdefghij"}},
        {"with attributes", 0, false, true, {"abcdefghij*2|"}},
    };
    for (const Case& c : cases) {
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {2, 0}).Window(kGeneral, 9);
        ws.Label({c.labelColumn, 0}, "abcdefghij", '\'', kGeneral);
        if (c.neighbourFull) ws.Integer({1, 0}, 7, kGeneral);
        // The attribute record comes after the label in the file and names the same cell. It must
        // not count as a neighbour that stops the spill.
        if (c.attributes) ws.CellAttributes({c.labelColumn, 0}, 0x0400);
        ws.Eof();
        TableView t = OnlyTable(Convert(ws));
        ExpectPositions(t, 3);
        EXPECT_EQ(Grid(t), c.grid) << c.name;
    }
}

// A version-2 sheet of one row: style 1 centres a label over spanCount 2.
Worksheet CentredRow(uint16_t columns, uint8_t spanCount) {
    Worksheet ws(2);
    StyleDescription centred = DefaultStyle();
    centred.styleId = 1;
    centred.alignment = 0x38;
    centred.spanCount = spanCount;
    // The extent has two rows, so a test can also look at a row without a centred label. The
    // number of columns must be at least 1: 0 would wrap to 65535 here.
    ws.Bof().ActiveRange({0, 0, 0}, {static_cast<uint16_t>(columns - 1), 1, 0});
    ws.Style(DefaultStyle()).Style(centred).PageBegin(0);
    // Page 0 is still open on return. The caller adds its cells and then has to close with PageEnd
    // and Eof.
    return ws;
}

TEST(Rows, CentredLabelsTakeTheCellsRightAfterThem) {
    struct Case {
        const char* name;
        const char* kinds;  // per column of row 0: C centred label, L label, N number, B blank, - none
        uint8_t spanCount;
        std::string row0;
    };
    // The label's text is a single character and spills nowhere, so the spans here come from
    // centring alone. In the first case spanCount 2 takes columns 1 and 2, which gives span 3 and
    // leaves column 3 on its own. A label or an empty column ends the centring before spanCount is
    // used up.
    const Case cases[] = {
        {"two numbers taken, third left", "CNNN", 2, "T*3|3"},
        {"blanks under the label", "CBB-", 2, "T*3|"},
        {"a label ends the centring", "CLN-", 2, "T|x|2|"},
        {"an empty column ends it", "C-N-", 1, "T||2|"},
        {"span one", "CNN-", 1, "T*2|2|"},
    };
    for (const Case& c : cases) {
        Worksheet ws = CentredRow(4, c.spanCount);
        for (uint16_t col = 0; col < 4; ++col) {
            const Cell at{col, 0, 0};
            switch (c.kinds[col]) {
                case 'C': ws.Label(at, "T", '\'', 1); break;
                case 'L': ws.Label(at, "x", '\'', 0xFF0F); break;
                // A number's value is its column, so the text in the grid shows which columns were
                // left standing.
                case 'N': ws.Number(at, col, 0xFF0F); break;
                case 'B': ws.Blank(at, 0xFF0F); break;
                default: break;
            }
        }
        ws.Blank({1, 1, 0}, 0xFF0F);  // a blank in another row is written
        ws.PageEnd().Eof();
        RunResult r = ConvertBounded(ws);
        TableView t = OnlyTable(r);
        ExpectPositions(t, 4);
        ASSERT_EQ(t.rows.size(), 2u) << c.name;
        EXPECT_EQ(Grid(t)[0], c.row0) << c.name;
        // The centring in row 0 must not carry over: row 1 has a cell record for each of its four
        // columns, the blank among them.
        EXPECT_EQ(t.rows[1].cells.size(), 4u) << c.name;
        EXPECT_EQ(t.At(1, 1).alignment, ALIGN_LEFT) << c.name;
    }
}

// The span ends exactly on the last column, 60 + 3 = 63. One column more would lie outside the
// table.
TEST(Rows, CentringNearTheLastColumnStaysInTheTable) {
    // 64 columns; a label at column 60 centred over 3 with numbers at 61-63.
    Worksheet ws = CentredRow(64, 3);
    ws.Label({60, 0, 0}, "T", '\'', 1);
    for (uint16_t col = 61; col < 64; ++col) ws.Number({col, 0, 0}, col, 0xFF0F);
    ws.PageEnd().Eof();
    TableView t = OnlyTable(ConvertBounded(ws));
    ExpectPositions(t, 64);
    EXPECT_EQ(t.At(0, 60).span, 4);
    // Columns 0 to 59 give 60 empty cells and the label one more, 61 records that cover 60 + 4 =
    // 64 positions.
    EXPECT_EQ(t.rows[0].cells.size(), 61u);
}

// A line between two cells is written once, as the top or left edge of the cell below or to the
// right of it. Bottom and right therefore stay 0 except in the last row and column, where they
// carry the border's line style 2. The border does not depend on the grid.
TEST(Cells, EdgesOfTheTopLeftAndOfAnInnerCell) {
    for (bool grid : {true, false}) {
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {2, 2}).GridLines(grid ? 1 : 0).Eof();
        TableView t = OnlyTable(Convert(ws));
        const CellView& corner = t.At(0, 0);
        EXPECT_EQ(corner.top, 2) << grid;
        EXPECT_EQ(corner.left, 2) << grid;
        EXPECT_EQ(corner.bottom, 0) << grid;
        EXPECT_EQ(corner.right, 0) << grid;
        const CellView& inner = t.At(1, 1);
        EXPECT_EQ(inner.top, grid ? 1 : 0);
        EXPECT_EQ(inner.left, grid ? 1 : 0);
        EXPECT_EQ(inner.bottom, 0);
        EXPECT_EQ(inner.right, 0);
        EXPECT_EQ(inner.flags, 0x01) << "no edge of its own";
        const CellView& last = t.At(2, 2);
        EXPECT_EQ(last.bottom, 2);
        EXPECT_EQ(last.right, 2);
    }
}

// The style's edge code 2 goes to the host as line style 3. Two cells share the style, so the
// definition must appear once, directly before the first cell that refers to it, and the second
// cell must refer to it without another.
TEST(Cells, EdgeLineDefinitionGoesOutOnceBeforeItsFirstCell) {
    Worksheet ws(2);
    StyleDescription doubleTop = DefaultStyle();
    doubleTop.styleId = 2;
    doubleTop.edgeLines = 0x02;  // top code 2: the double line
    ws.Bof().ActiveRange({0, 0, 0}, {1, 1, 0}).Style(DefaultStyle()).Style(doubleTop);
    ws.PageBegin(0).Number({0, 1, 0}, 1, 2).Number({1, 1, 0}, 2, 2).PageEnd().Eof();
    RunResult r = Convert(ws);
    std::vector<size_t> definitions;
    size_t firstDoubleCell = 0;
    for (size_t i = 0; i < r.records.size(); ++i) {
        const host::Record& rec = r.records[i];
        if (rec.kind == 0xFD && rec.subkind == 22 && U16(rec.data, 0) == 3) definitions.push_back(i);
        // Offset 1070 of a cell record is its top edge. 0 can stand for "none found yet" because a
        // table and a row record come before the first cell.
        if (rec.kind == 0xDC && rec.subkind == 0 && U16(rec.data, 1070) == 3 && firstDoubleCell == 0)
            firstDoubleCell = i;
    }
    ASSERT_EQ(definitions.size(), 1u);
    EXPECT_EQ(definitions[0] + 1, firstDoubleCell);
    const std::vector<uint8_t>& d = r.records[definitions[0]].data;
    EXPECT_EQ(d[2], 2);
    EXPECT_EQ(U16(d, 3), 16);
    EXPECT_EQ(d[8], 100);
    EXPECT_EQ(U16(d, 32), 16);
    EXPECT_EQ(d[37], 100);
    EXPECT_EQ(U16(d, 148), 16);
    EXPECT_EQ(U16(d, 150), 0);
    // 48 is the sum of the two widths of 16 and the gap of 16.
    EXPECT_EQ(U16(d, 156), 48);
    EXPECT_EQ(d[158], 2);
    TableView t = OnlyTable(r);
    EXPECT_EQ(t.At(1, 0).flags & 0x40, 0x40);
    EXPECT_EQ(t.At(1, 1).top, 3);
}

TEST(Cells, ShadingColours) {
    struct Case {
        uint8_t shading;
        std::vector<uint8_t> bytes;  // empty: no shading
    };
    // The colour sits in the upper six bits: 0x30 >> 2 is colour 12, sent as red, and 0xFC >> 2 is
    // 63. 0x02 and 0x03 both have colour 0 and differ only in the low two bits, which decide here
    // whether there is shading. A shaded cell holds its colour twice, four bytes each.
    const Case cases[] = {
        {0x02, {}},
        {0x03, {0, 0, 0, 100, 0, 0, 0, 100}},
        {0x30, {255, 0, 0, 100, 255, 0, 0, 100}},
        {0xFC, {}},  // colour 63 is past the palette
    };
    for (const Case& c : cases) {
        Worksheet ws(2);
        StyleDescription shaded = DefaultStyle();
        shaded.styleId = 3;
        shaded.shading = c.shading;
        ws.Bof().ActiveRange({0, 0, 0}, {0, 0, 0}).Style(DefaultStyle()).Style(shaded);
        ws.PageBegin(0).Number({0, 0, 0}, 1, 3).PageEnd().Eof();
        const TableView t = OnlyTable(Convert(ws));
        const CellView& cell = t.At(0, 0);
        if (c.bytes.empty()) {
            EXPECT_EQ(cell.flags & 0x08, 0) << int(c.shading);
            // Without shading the eight bytes must be 0 as well as the flag clear.
            EXPECT_EQ(cell.shading, std::vector<uint8_t>(8, 0)) << int(c.shading);
        } else {
            EXPECT_EQ(cell.flags & 0x08, 0x08) << int(c.shading);
            EXPECT_EQ(cell.shading, c.bytes) << int(c.shading);
        }
    }
}

// The first cell sends its colour even when it is 0; after that a record goes out only on a
// change. A conversion that ends on another colour sets it back to 0 with its very last record.
TEST(Cells, TextColourIsSentWhenItChangesAndResetAtTheEnd) {
    struct Case {
        uint16_t lastColour;            // font colour word of the last cell's style
        std::vector<uint32_t> recordsA;  // colour records after A1
        std::vector<uint32_t> recordsB;
        bool closingReset;
    };
    const Case cases[] = {
        {4, {0}, {0x7F0000}, true},
        {0, {0}, {}, false},
        {0x0100, {0}, {}, false},  // a colour past the palette counts as 0
    };
    for (const Case& c : cases) {
        Worksheet ws(2);
        StyleDescription coloured = DefaultStyle();
        coloured.styleId = 4;
        coloured.font.colour = c.lastColour;
        ws.Bof().ActiveRange({0, 0, 0}, {1, 0, 0}).Style(DefaultStyle()).Style(coloured);
        ws.PageBegin(0).Number({0, 0, 0}, 1, 0xFF0F).Number({1, 0, 0}, 2, 4).PageEnd().Eof();
        RunResult r = Convert(ws);
        TableView t = OnlyTable(r);
        EXPECT_EQ(t.At(0, 0).fontColours, c.recordsA) << c.lastColour;
        // The closing reset does not show up here: ViewOf lets go of the cell at the table's end
        // record, so a colour record after that belongs to no cell.
        EXPECT_EQ(t.At(0, 1).fontColours, c.recordsB) << c.lastColour;
        const host::Record& last = r.records.back();
        const bool reset = last.kind == 0xD1 && last.subkind == 0;
        EXPECT_EQ(reset, c.closingReset) << c.lastColour;
        if (reset) {
            EXPECT_EQ(last.data, (std::vector<uint8_t>{0, 0, 0}));
        }
    }
}

// Calls EmitCell directly on the work area of an opened filter, so block lengths and flags can be
// set that a worksheet would not easily produce.
TEST(Cells, EveryCellRecordLeavesTheWholeBufferZero) {
    // Each cell record is set back to zero by the fields it wrote: the
    // next record must find no byte of it, wherever the cell put one.
    struct Case {
        const char* what;
        uint16_t blockLength;  // formula bytes in the value block (past the room: cut)
        uint16_t cellFlags;
        uint8_t edgeLines;
        uint8_t shading;
    };
    const Case cases[] = {
        {"empty", 0, 0, 0, 0},
        {"edges and shading", 0, 0, 0xFF, 0x30},
        {"number block", 0, CF_VALUE, 0x02, 0},
        {"formula block", 40, CF_VALUE, 0, 0x03},
        {"formula block past the room", 1100, CF_VALUE, 0xAA, 0xFC},
    };
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {0, 0, 0}).Style(DefaultStyle()).PageBegin(0).PageEnd().Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    WorkArea& wa = filter.Wa();
    wa.fontTable = nullptr;
    // A table of one row and one column makes the cell first and last both ways, so all four of
    // its edges lie on the border.
    wa.lastRow = wa.firstRow = 0;
    wa.lastCol = wa.firstCol = 0;
    wa.colCount = wa.rowCount = 1;
    wa.sheetProtected = 1;
    // A non-zero filler makes formula bytes left behind in the buffer visible, and marks the last
    // byte that was kept.
    for (uint8_t& b : wa.formulaBuffer) b = 0xA5;
    const uint8_t* data = filter.Host().OutputData();
    for (const Case& c : cases) {
        // Position, span, style and value are set again for each case, so none depends on what the
        // EmitCell before it left in them.
        wa.out.row = wa.out.column = 0;
        wa.columnSpans[0] = 1;
        wa.currentStyle = StyleEntry{};
        wa.currentStyle.edgeLines = c.edgeLines;
        wa.currentStyle.shading = c.shading;
        wa.cell.valueBlockLength = c.blockLength;
        wa.cell.cellFlags = c.cellFlags;
        // A fraction without a short binary form, so the low bytes of the double are not 0 either.
        wa.cell.numberValue = -1234.5678e-3;
        wa.cell.formatWord = 0xFFFF;
        EmitCell(wa, ALIGN_CENTRE);
        const host::Record& cell = filter.Host().Records().back();
        ASSERT_EQ(cell.kind, 0xDC) << c.what;
        ASSERT_EQ(cell.data.size(), 1090u) << c.what;
        EXPECT_EQ(U16(cell.data, 1044), 0xFFFF) << c.what;
        if (c.blockLength != 0) {
            // The value block has room for 1024 bytes. Of 1100, the last one kept lies at 9 + 1024
            // - 1 = 1032, just ahead of the length field at 1034; a longer copy would overwrite
            // that field.
            const size_t kept = c.blockLength < 1024 ? c.blockLength : 1024;
            EXPECT_EQ(U16(cell.data, 1034), kept) << c.what;
            EXPECT_EQ(cell.data[9 + kept - 1], 0xA5) << c.what;
        }
        size_t nonzero = 0;
        // Looks at the host's live buffer, not at the recorded copy, which keeps the bytes as they
        // were when the record went out.
        for (size_t at = 0; at < 1090; ++at) nonzero += data[at] != 0 ? 1 : 0;
        EXPECT_EQ(nonzero, 0u) << c.what;
    }
    EXPECT_TRUE(filter.Host().Violations().empty());
}

TEST(Cells, ALineStyleNotSentIsDefinedBeforeEveryCellThatNeedsIt) {
    // The same look twice, the second time after the conversion forgot that
    // its line style went out: the definition goes out again before it.
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {0, 1, 0}).Style(DefaultStyle()).PageBegin(0).PageEnd().Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    WorkArea& wa = filter.Wa();
    wa.fontTable = nullptr;
    // The cell is emitted in the middle one of three rows, so its top edge is not the table's
    // border and comes from the style: edge code 3, sent as line style 4.
    wa.firstRow = 0;
    wa.lastRow = 2;
    wa.lastCol = wa.firstCol = 0;
    wa.colCount = 1;
    wa.rowCount = 3;
    wa.currentStyle = StyleEntry{};
    wa.currentStyle.edgeLines = 0x03;  // top code 3: the heavy line
    // A reference, so size and back() follow the stream as EmitCell adds to it.
    const host::RecordStream& records = filter.Host().Records();
    for (int pass = 0; pass < 3; ++pass) {
        // Pass 0 sends the definition, pass 1 finds it marked as sent, and pass 2 has to send it
        // again because the marks were cleared.
        if (pass == 2) wa.lineStylesSent = 0;
        const size_t before = records.size();
        wa.out.row = 1;
        wa.out.column = 0;
        wa.columnSpans[0] = 1;
        EmitCell(wa, ALIGN_LEFT);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(U16(records.back().data, 1070), 4) << pass;
        bool defined = false;
        // Searches only what this pass added and leaves out the last record, which is the cell.
        // Other line styles may go out again too, so only number 4 counts.
        for (size_t i = before; i + 1 < records.size(); ++i)
            defined = defined || (records[i].kind == 0xFD && U16(records[i].data, 0) == 4);
        EXPECT_EQ(defined, pass != 1) << pass << "\n" << Describe(records);
    }
}

// The cells name style 0xFF0F although the sheet defines no style. The conversion must still
// finish, with both texts and one position per column.
TEST(Cells, Version2SheetWithoutStyles) {
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {1, 1, 0}).PageBegin(0);
    ws.Number({0, 0, 0}, 1.5, 0xFF0F).Label({1, 1, 0}, "z", '\'', 0xFF0F).PageEnd().Eof();
    TableView t = OnlyTable(Convert(ws));
    ExpectPositions(t, 2);
    EXPECT_EQ(t.At(0, 0).text, "1");
    EXPECT_EQ(t.At(1, 1).text, "z");
}

TEST(Cells, ProtectionMarksEveryCellButTheUnprotected) {
    // The window's default format 0x72 has bit 7 clear; it must not make the
    // empty first cell unprotected.
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {2, 0}).Window(0x72, 9).Protection(1);
    // 0xF1 is 0x71 with bit 7 set, and that bit decides: the cell with 0xF1 gets kind 0x43, the
    // one with 0x71 gets 0x03. The empty cell A1 has no format byte of its own and counts as
    // protected.
    ws.Integer({1, 0}, 1, 0xF1).Integer({2, 0}, 2, 0x71).Eof();
    TableView t = OnlyTable(Convert(ws));
    EXPECT_EQ(t.At(0, 0).kind, 0x43);
    EXPECT_EQ(t.At(0, 1).kind, 0x43);
    EXPECT_EQ(t.At(0, 2).kind, 0x03);
}

// Each record's bytes go back to zero through the host's zero service, over
// the record's whole length, right after the host received it: the host sees
// every clearing of its buffer, cell records included.
struct ZeroCall {
    // Offset from the start of the host's data buffer; a record's clearing must begin at 0.
    ptrdiff_t at;
    uint16_t length;
};
// The zero service is a plain function pointer without a context argument, so the log and the
// buffer's address reach it through globals. The log is a local of the test and is valid only
// while ConvertAll runs.
std::vector<ZeroCall>* gZeroCalls = nullptr;
const uint8_t* gZeroData = nullptr;
void LoggingZero(void* bytes, uint16_t length) {
    // Only the data buffer's clearings: the filter zeroes pool tables too.
    const auto* at = static_cast<const uint8_t*>(bytes);
    if (at >= gZeroData && at < gZeroData + OUTPUT_DATA_SIZE)
        gZeroCalls->push_back({at - gZeroData, length});
    // The bytes are cleared whether the call was logged or not, since the conversion relies on the
    // result.
    std::memset(bytes, 0, length);
}

TEST(Cells, EveryRecordIsClearedByTheZeroServiceOverItsLength) {
    Worksheet v1(1);
    v1.Bof().ActiveRange({0, 0}, {2, 1}).Number({0, 0}, 1.5).Label({1, 0}, "spills over")
        .Integer({0, 1}, 7).Eof();
    Worksheet v2(2);
    v2.Bof().ActiveRange({0, 0, 0}, {1, 1, 0}).Style(DefaultStyle()).PageBegin(0)
        .Number({0, 0}, 2.25, 0).Label({1, 1}, "x", '\'', 0).PageEnd().Eof();
    for (const Worksheet* ws : {&v1, &v2}) {
        std::unique_ptr<host::Conversion> conversion = MakeConversion(*ws);
        uint8_t* services = LoadField<uint8_t*>(conversion->DriverBlock(), DB_SERVICES);
        const ZeroFn zero = &LoggingZero;
        // The service is swapped after the conversion has set up its table and before ConvertAll
        // makes the first call through it. The slot is found by byte offset, so the pointer is
        // copied in as bytes.
        std::memcpy(services + HS_ZERO, &zero, sizeof zero);
        std::vector<ZeroCall> calls;
        gZeroCalls = &calls;
        gZeroData = conversion->OutputData();
        ASSERT_EQ(conversion->ConvertAll(), 0);
        gZeroCalls = nullptr;

        std::vector<ZeroCall> expected;
        size_t cells = 0;
        for (const host::Record& record : conversion->Records()) {
            // A record without data has nothing to clear and gets no call. For the others one call
            // is expected, in the order of the records.
            if (!record.data.empty())
                expected.push_back({0, static_cast<uint16_t>(record.data.size())});
            if (record.kind == OUT_TABLE_ITEM && record.subkind == SUB_TABLE_CELL) ++cells;
        }
        // Makes sure cell records were compared at all. The second sheet is 2 by 2 with nothing
        // spanned, which gives four cells; the first has six positions, of which its label can
        // cover one at most.
        EXPECT_GE(cells, 4u);
        ASSERT_EQ(calls.size(), expected.size()) << Describe(conversion->Records());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].at, expected[i].at) << i;
            EXPECT_EQ(calls[i].length, expected[i].length) << i;
        }
    }
}

}  // namespace
}  // namespace vwks::test
