// The row-order walk and the page loop, through the reference host.
#include <gtest/gtest.h>

#include "driver/reader.h"
#include "conversion/run_conversion.h"
#include "sheet/sheet_driver.h"
#include "sheet/traversal.h"
#include "sheet_view.h"

namespace vwks::test {
namespace {

// Every row reaches the host with colCount positions counting spans, and
// the table is ended.
void ExpectWhole(const TableView& table, unsigned rows, unsigned columns) {
    EXPECT_TRUE(table.ended);
    ASSERT_EQ(table.rows.size(), rows);
    for (size_t r = 0; r < table.rows.size(); ++r)
        EXPECT_EQ(table.rows[r].Positions(), columns) << "row " << r;
}

TEST(Walk, WritesEveryPositionRowByRow) {
    // Column A has cells in rows 2 and 5 of rows 0-6; column B one in row 0;
    // rows 1, 3, 4 and 6 have no cell at all.
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 6});
    ws.Integer({0, 2}, 3, kGeneral).Integer({0, 5}, 6, kGeneral).Integer({1, 0}, 9, kGeneral).Eof();
    RunResult r = Convert(ws);
    EXPECT_EQ(r.runStatus, 0);
    StreamView view = ViewOf(r.records);
    ASSERT_EQ(view.tables.size(), 1u);
    ExpectWhole(view.tables[0], 7, 2);
    EXPECT_EQ(Grid(view.tables[0]),
              (std::vector<std::string>{"|9", "|", "3|", "|", "|", "6|", "|"}));
}

TEST(Walk, LastPositionWithAndWithoutCell) {
    for (bool lastHasCell : {false, true}) {
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {2, 1}).Integer({0, 0}, 1, kGeneral);
        if (lastHasCell) ws.Integer({2, 1}, 2, kGeneral);
        ws.Eof();
        RunResult r = Convert(ws);
        StreamView view = ViewOf(r.records);
        ASSERT_EQ(view.tables.size(), 1u);
        const TableView& table = view.tables[0];
        ExpectWhole(table, 2, 3);
        const CellView& last = table.At(1, 2);
        EXPECT_EQ(last.text, lastHasCell ? "2" : "");
        // The bottom-right position has its border on the right and bottom
        // whether it holds a cell or not.
        EXPECT_EQ(last.right, 2) << lastHasCell;
        EXPECT_EQ(last.bottom, 2) << lastHasCell;
    }
}

// A version-2 worksheet with pages 0, 1 and 2: cells on pages 0 and 2, none
// on page 1.
Worksheet ThreePages() {
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {1, 1, 2}).Style(DefaultStyle());
    ws.NamedRange("LATER", {0, 0, 1}, {1, 1, 2});
    ws.PageBegin(0).Number({0, 0, 0}, 10).Number({1, 1, 0}, 11).PageEnd();
    ws.PageBegin(1).RowHeight(0, 20).PageEnd();
    ws.PageBegin(2).Number({1, 0, 2}, 12).PageEnd();
    ws.Eof();
    return ws;
}

TEST(Walk, EveryVersion2PageBecomesATable) {
    RunResult r = Convert(ThreePages());
    EXPECT_EQ(r.runStatus, 0);
    StreamView view = ViewOf(r.records);
    ASSERT_EQ(view.tables.size(), 3u);
    for (const TableView& table : view.tables) ExpectWhole(table, 2, 2);
    EXPECT_EQ(Grid(view.tables[0]), (std::vector<std::string>{"10|", "|11"}));
    EXPECT_EQ(Grid(view.tables[1]), (std::vector<std::string>{"|", "|"}));
    EXPECT_EQ(Grid(view.tables[2]), (std::vector<std::string>{"|12", "|"}));
    // Row heights belong to their page.
    EXPECT_EQ(view.tables[0].rows[0].heightKind, 3);
    EXPECT_EQ(view.tables[1].rows[0].heightKind, 1);
    EXPECT_EQ(view.tables[1].rows[0].height, 296);
    EXPECT_EQ(view.tables[2].rows[0].heightKind, 3);
}

TEST(Walk, ExtentStartingAtPageOnePassesOverPageZero) {
    Worksheet ws = ThreePages();
    auto conversion = MakeConversion(ws);
    ASSERT_EQ(conversion->Open(), 0);
    ASSERT_TRUE(conversion->MarkRange(1));
    EXPECT_EQ(conversion->Run(), 0);
    conversion->Close();
    StreamView view = ViewOf(conversion->Records());
    ASSERT_EQ(view.tables.size(), 2u);
    EXPECT_EQ(Grid(view.tables[0]), (std::vector<std::string>{"|", "|"}));
    EXPECT_EQ(Grid(view.tables[1]), (std::vector<std::string>{"|12", "|"}));
}

TEST(Walk, PagesTheFileLacksWriteNoTable) {
    struct Case {
        const char* name;
        Worksheet ws;
    };
    Worksheet v2(2);
    v2.Bof().ActiveRange({0, 0, 0}, {1, 1, 2}).Style(DefaultStyle());
    v2.PageBegin(0).Number({0, 0, 0}, 1).PageEnd().Eof();
    Worksheet v2Cut(2);  // no page end and no end of file
    v2Cut.Bof().ActiveRange({0, 0, 0}, {1, 1, 2}).Style(DefaultStyle());
    v2Cut.PageBegin(0).Number({0, 0, 0}, 1);
    Worksheet v1(1);  // a version-1 worksheet has page 0 only
    v1.Bof().ActiveRange({0, 0, 0}, {1, 1, 1}).Integer({0, 0}, 1, kGeneral).Eof();
    Worksheet bigPage(2);  // page numbers are bytes
    bigPage.Bof().ActiveRange({0, 0, 0}, {1, 1, 300}).Style(DefaultStyle());
    bigPage.PageBegin(0).Number({0, 0, 0}, 1).PageEnd().Eof();
    for (const Case& c : {Case{"v2", v2}, Case{"v2 cut", v2Cut}, Case{"v1", v1},
                          Case{"page 300", bigPage}}) {
        RunResult r = ConvertBounded(c.ws);
        StreamView view = ViewOf(r.records);
        ASSERT_EQ(view.tables.size(), 1u) << c.name;
        EXPECT_EQ(view.tables[0].At(0, 0).text, "1") << c.name;
        EXPECT_TRUE(view.tables[0].ended) << c.name;
        if (std::string(c.name) == "v2 cut") {
            EXPECT_NE(r.runStatus, 0) << c.name;
        } else {
            EXPECT_EQ(r.runStatus, 0) << c.name;
        }
    }
}

TEST(Walk, FirstPageTheFileLacks) {
    // The marked range starts at page 3; the file's pages end at 1.
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {1, 1, 3}).Style(DefaultStyle());
    ws.NamedRange("LAST", {0, 0, 3}, {1, 1, 3});
    ws.PageBegin(0).Number({0, 0, 0}, 1).PageEnd().PageBegin(1).PageEnd().Eof();
    auto conversion = MakeConversion(ws);
    ASSERT_EQ(conversion->Open(), 0);
    ASSERT_TRUE(conversion->MarkRange(1));
    EXPECT_NE(conversion->Run(), 0);
    conversion->Close();
    EXPECT_TRUE(ViewOf(conversion->Records()).tables.empty());
}

TEST(Walk, RowsUpToTheLastRowWord) {
    // Rows 65530 to 65535: a 16-bit row counter would never pass the last.
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 65530}, {0, 65535}).Integer({0, 65535}, 5, kGeneral).Eof();
    RunResult r = ConvertBounded(ws);
    EXPECT_EQ(r.runStatus, 0);
    StreamView view = ViewOf(r.records);
    ASSERT_EQ(view.tables.size(), 1u);
    ExpectWhole(view.tables[0], 6, 1);
    EXPECT_EQ(view.tables[0].At(5, 0).text, "5");
}

TEST(Walk, CellsAtTheEdgesOfTheColumnTablesAndTwoInOnePlace) {
    // An extent of 70 columns, of which a table holds the first 64: cells in
    // the first and the last of those and one past them, and column B
    // holding two cells of row 0, then one of row 1 the walk never reaches.
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {69, 1});
    ws.Integer({0, 0}, 1, kGeneral).Integer({0, 1}, 2, kGeneral);
    ws.Integer({1, 0}, 3, kGeneral).Integer({1, 0}, 4, kGeneral).Integer({1, 1}, 5, kGeneral);
    ws.Integer({63, 0}, 6, kGeneral).Integer({63, 1}, 7, kGeneral);
    ws.Integer({64, 1}, 8, kGeneral).Eof();
    RunResult r = Convert(ws);
    EXPECT_EQ(r.runStatus, 0);
    StreamView view = ViewOf(r.records);
    ASSERT_EQ(view.tables.size(), 1u);
    const TableView& table = view.tables[0];
    ExpectWhole(table, 2, 64);
    const struct {
        size_t row, column;
        const char* text;
    } cases[] = {{0, 0, "1"}, {1, 0, "2"},  {0, 1, "3"}, {1, 1, ""},
                 {0, 63, "6"}, {1, 63, "7"}, {0, 62, ""}, {1, 62, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(table.At(c.row, c.column).text, c.text) << c.row << "," << c.column;
}

TEST(Walk, ColumnsWithoutCellsKeepNoCursorFromAnotherPage) {
    // Page 0: column A holds rows 5 then 3, so its cursor stops on row 3
    // unmatched. Page 1 has nothing in column A.
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {1, 5, 1}).Style(DefaultStyle());
    ws.PageBegin(0).Number({0, 5, 0}, 5).Number({0, 3, 0}, 3).PageEnd();
    ws.PageBegin(1).Number({1, 0, 1}, 7).PageEnd().Eof();
    RunResult r = Convert(ws);
    StreamView view = ViewOf(r.records);
    ASSERT_EQ(view.tables.size(), 2u);
    EXPECT_EQ(view.tables[0].At(5, 0).text, "5");
    EXPECT_EQ(view.tables[0].At(3, 0).text, "");
    for (size_t row = 0; row < 6; ++row) EXPECT_EQ(view.tables[1].At(row, 0).text, "") << row;
    EXPECT_EQ(view.tables[1].At(0, 1).text, "7");
}

TEST(Walk, CursorBuildAllowsOneRecordAfterAFormula) {
    struct Case {
        bool attributesToo;
        bool columnBFound;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {3, 3});
        const size_t formulaAt = ws.Offset();
        ws.Formula({0, 0}, 1.0, {}, kGeneral).FormulaString({0, 0}, "x", kGeneral);
        if (c.attributesToo) ws.CellAttributes({0, 0}, 0);
        const size_t numberAt = ws.Offset();
        ws.Number({1, 0}, 2, kGeneral).Eof();

        OpenedFilter filter(ws);
        ASSERT_EQ(filter.OpenStatus(), 0);
        WorkArea& wa = filter.Wa();
        ASSERT_EQ(wa.reader.recPosition, formulaAt);
        wa.lastRow = 3;
        wa.lastCol = 3;
        filter.Seek(wa.reader.recPosition);
        BuildCellCursors(wa);
        EXPECT_EQ(wa.cellCursors[0].position, formulaAt);
        if (c.columnBFound) {
            EXPECT_EQ(wa.cellCursors[1].position, numberAt);
        } else {
            EXPECT_EQ(wa.cellCursors[1].position, 0u);
        }
    }
}

TEST(Walk, Version1AttributesAndFontsAfterTheCells) {
    std::array<FontDescription, 8> fonts{};
    for (FontDescription& f : fonts) f = {0, 0x4028, 10, 0};
    fonts[1] = {1, 0x4028, 14, 0};  // font 1: 14 points, size 700
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 0});
    ws.Integer({0, 0}, 1, kGeneral).Integer({1, 0}, 2, kGeneral);
    ws.CellAttributes({0, 0}, 0x0435).Fonts(fonts).Eof();
    RunResult r = Convert(ws);
    EXPECT_EQ(r.runStatus, 0);
    StreamView view = ViewOf(r.records);
    ASSERT_EQ(view.tables.size(), 1u);
    const CellView& a = view.tables[0].At(0, 0);
    EXPECT_EQ(a.flags, 0x01 | 0x02 | 0x08 | 0x10 | 0x40);
    EXPECT_EQ(a.top, 2);
    EXPECT_EQ(a.left, 2);
    EXPECT_EQ(a.shading, (std::vector<uint8_t>{0, 0, 0, 100, 0, 0, 0, 100}));
    // Font 1 for its text, then font 0 again.
    EXPECT_EQ(a.fontSizes, (std::vector<uint16_t>{700, 500}));
    const CellView& b = view.tables[0].At(0, 1);
    EXPECT_EQ(b.flags, 0x01 | 0x02);
    EXPECT_TRUE(b.fontSizes.empty());
}

// The cells are read once, on the pre-scan's way through the file; the
// attribute records around them still reach their cells: one between two
// cell records (which the run of cells passes over after a formula; its
// cell's row comes before the formula's), one after the run.
TEST(Walk, Version1AttributesAmongTheCells) {
    for (bool afterFormula : {true, false}) {
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {2, 1});
        if (afterFormula) {
            ws.Formula({0, 1}, 1.0, {}, kGeneral).CellAttributes({1, 0}, 0x0031);
        } else {
            ws.Integer({0, 1}, 1, kGeneral);
        }
        ws.Integer({1, 0}, 2, kGeneral).Integer({2, 0}, 3, kGeneral);
        ws.CellAttributes({2, 0}, 0x0031).Eof();
        RunResult r = Convert(ws);
        EXPECT_EQ(r.runStatus, 0);
        StreamView view = ViewOf(r.records);
        ASSERT_EQ(view.tables.size(), 1u);
        for (size_t column : {size_t{1}, size_t{2}}) {
            const CellView& cell = view.tables[0].At(0, column);
            const bool shaded = column == 2 || afterFormula;
            EXPECT_EQ(cell.flags & 0x48, shaded ? 0x48 : 0x00) << afterFormula << " " << column;
            EXPECT_EQ(cell.text, std::to_string(column + 1));
        }
    }
}

TEST(Attributes, WordsOfBothVersions) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 0});
    const size_t runAt = ws.Offset();
    ws.CellAttributes({0, 0}, 0x0435).CellAttributes({1, 0}, 0x00C0).CellAttributes({2, 0}, 0x2000);
    ws.Eof();
    OpenedFilter filter(ws);
    WorkArea& wa = filter.Wa();
    wa.lastRow = 0;
    wa.lastCol = 3;
    filter.Seek(static_cast<uint32_t>(runAt));
    ReadRecordHeader(wa);
    ReadAttributeRun(wa);
    EXPECT_EQ(LookupCellAttributes(wa, 0, 0), 0x00200305u);
    EXPECT_EQ(LookupCellAttributes(wa, 0, 1), 0x00030000u);
    EXPECT_EQ(LookupCellAttributes(wa, 0, 2), 0u) << "font 8 is past the eight fonts";
    EXPECT_EQ(LookupCellAttributes(wa, 0, 3), 0u) << "no record";

    wa.level = 4;
    wa.currentStyle.edgeLines = 0x1B;
    wa.currentStyle.shading = 0x0B;
    wa.currentStyle.alignment = 0x38;
    wa.currentStyle.fontIndex = 3;
    EXPECT_EQ(LookupCellAttributes(wa, 9, 9), 0x00670B1Bu);
    wa.level = 1;
}

TEST(Attributes, Version1LookupStaysInItsColumn) {
    // Column A's only attribute record is row 0; column B's run goes on with
    // rows 1 and 2. A2 and A3 must not take B's shading.
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 2});
    for (uint16_t row = 0; row < 3; ++row) ws.Integer({0, row}, 1, kGeneral);
    for (uint16_t row = 0; row < 3; ++row) ws.Integer({1, row}, 2, kGeneral);
    ws.CellAttributes({0, 0}, 0).CellAttributes({1, 0}, 0)
        .CellAttributes({1, 1}, 0x30).CellAttributes({1, 2}, 0x30).Eof();
    RunResult r = Convert(ws);
    StreamView view = ViewOf(r.records);
    ASSERT_EQ(view.tables.size(), 1u);
    for (size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(view.tables[0].At(row, 0).flags & 0x08, 0) << "A" << row + 1;
        EXPECT_EQ(view.tables[0].At(row, 1).flags & 0x08, row == 0 ? 0 : 0x08) << "B" << row + 1;
    }
}

// Rows whose positions take attribute records of several columns, cells and
// empty positions mixed: every position shows its own record's shading, and
// the cells read after the row's lookups hold their own values.
TEST(Attributes, Version1RowsOfLookupsBetweenCellsAndEmptyPositions) {
    constexpr uint16_t kColumns = 4, kRows = 5;
    const auto shaded = [](uint16_t column, uint16_t row) { return (column + 2 * row) % 3 == 0; };
    const auto hasCell = [](uint16_t column, uint16_t row) { return (3 * column + row) % 4 != 1; };
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {kColumns - 1, kRows - 1});
    for (uint16_t column = 0; column < kColumns; ++column)
        for (uint16_t row = 0; row < kRows; ++row)
            if (shaded(column, row)) ws.CellAttributes({column, row}, 0x30);
    for (uint16_t column = 0; column < kColumns; ++column)
        for (uint16_t row = 0; row < kRows; ++row)
            if (hasCell(column, row)) ws.Integer({column, row}, static_cast<int16_t>(10 * column + row), kGeneral);
    ws.Eof();
    RunResult r = Convert(ws);
    EXPECT_EQ(r.runStatus, 0);
    StreamView view = ViewOf(r.records);
    ASSERT_EQ(view.tables.size(), 1u);
    ExpectWhole(view.tables[0], kRows, kColumns);
    for (uint16_t row = 0; row < kRows; ++row) {
        for (uint16_t column = 0; column < kColumns; ++column) {
            const CellView& cell = view.tables[0].At(row, column);
            EXPECT_EQ(cell.flags & 0x08, shaded(column, row) ? 0x08 : 0) << column << "," << row;
            EXPECT_EQ(cell.text, hasCell(column, row) ? std::to_string(10 * column + row) : "")
                << column << "," << row;
        }
    }
}

TEST(Failures, ReadFailuresAreReturned) {
    // Cells A1, A2, B1; B1 is cut by the end of the file. The walk reads A2
    // after the failure; the conversion still reports it.
    Worksheet cut(1);
    cut.Bof().ActiveRange({0, 0}, {1, 1});
    cut.Integer({0, 0}, 1, kGeneral).Integer({0, 1}, 2, kGeneral).Number({1, 0}, 3, kGeneral);
    cut.Truncate(4);
    // A file that ends right after a number cell, with no end record.
    Worksheet noEnd(1);
    noEnd.Bof().ActiveRange({0, 0}, {0, 0}).Integer({0, 0}, 1, kGeneral);
    // Attribute records at the end, with no end record: the attribute run
    // and the lookups that walk it meet the end of the file.
    Worksheet attributesLast(1);
    attributesLast.Bof().ActiveRange({0, 0}, {0, 2}).Integer({0, 0}, 1, kGeneral);
    attributesLast.CellAttributes({0, 0}, 0).CellAttributes({0, 1}, 0x30);
    for (const Worksheet* ws : {&cut, &noEnd, &attributesLast}) {
        RunResult r = ConvertBounded(*ws);
        EXPECT_EQ(r.openStatus, 0);
        EXPECT_NE(r.runStatus, 0);
        StreamView view = ViewOf(r.records);
        ASSERT_EQ(view.tables.size(), 1u);
        EXPECT_EQ(view.tables[0].At(0, 0).text, "1");
        EXPECT_TRUE(view.tables[0].ended);
    }
}

// A cell whose body the file cuts short, met by the walk after another cell
// of its column: the conversion ends on the move past the record's end
// (the version-1 pre-scan's, or the walk's on version 2, where the page's
// cursor build stops at the attribute record), and the cell shows 0.
TEST(Failures, ACellCutInsideItsBodyEndsOnTheMovePastItsEnd) {
    struct Case {
        const char* name;
        int version;
        bool integer;  // the cut cell is an integer, else a number
        size_t cut;    // bytes cut off the end of the file
    };
    const Case cases[] = {
        {"version-1 number, inside its value", 1, false, 3},
        {"version-1 integer, inside its value", 1, true, 1},
        {"version-2 number, inside its style word", 2, false, 9},
        {"version-2 number, before its style word", 2, false, 10},
    };
    for (const Case& c : cases) {
        Worksheet ws(c.version);
        ws.Bof().ActiveRange({0, 0, 0}, {0, 1, 0});
        if (c.version == 2) ws.Style(DefaultStyle()).PageBegin(0);
        ws.Integer({0, 0, 0}, 1, kGeneral);
        if (c.version == 2) ws.CellAttributes({0, 0, 0}, 0);
        if (c.integer) {
            ws.Integer({0, 1, 0}, 2, kGeneral);
        } else {
            ws.Number({0, 1, 0}, 2.5, kGeneral);
        }
        ws.Truncate(c.cut);
        RunResult r = ConvertBounded(ws);
        EXPECT_EQ(r.openStatus, 0) << c.name;
        EXPECT_EQ(r.runStatus, host::HOST_SEEK_OUTSIDE) << c.name;
        StreamView view = ViewOf(r.records);
        ASSERT_EQ(view.tables.size(), 1u) << c.name;
        EXPECT_EQ(view.tables[0].At(0, 0).text, "1") << c.name;
        EXPECT_EQ(view.tables[0].At(1, 0).text, "0") << c.name;
    }
}

// A version-1 file cut inside the cell header of a cell in the run of cells:
// the pre-scan passes over the record by moving past its body, and the
// conversion ends on that move, whatever the cut leaves of the cell header;
// the cells before it are converted.
TEST(Failures, Version1CutInsideACellHeaderEndsOnTheMovePastTheBody) {
    for (const bool number : {false, true}) {
        for (size_t left = 0; left < 5; ++left) {
            Worksheet ws(1);
            ws.Bof().ActiveRange({0, 0}, {1, 1});
            ws.Integer({0, 0}, 1, kGeneral).Integer({1, 0}, 2, kGeneral);
            const size_t cellAt = ws.Offset();
            if (number) {
                ws.Number({1, 1}, 2.5, kGeneral);
            } else {
                ws.Integer({1, 1}, 3, kGeneral);
            }
            ws.Truncate(ws.Offset() - cellAt - 4 - left);
            RunResult r = ConvertBounded(ws);
            EXPECT_EQ(r.openStatus, 0) << left;
            EXPECT_EQ(r.runStatus, host::HOST_SEEK_OUTSIDE) << number << " " << left;
            StreamView view = ViewOf(r.records);
            ASSERT_EQ(view.tables.size(), 1u) << left;
            EXPECT_EQ(view.tables[0].At(0, 0).text, "1") << left;
            EXPECT_EQ(view.tables[0].At(0, 1).text, "2") << left;
        }
    }
}

TEST(Failures, RecordsCutByTheEndOfTheFileEndEveryLoop) {
    // A record whose body the file does not hold: its reads fail without
    // moving on, and the skip back lands on its header again.
    Worksheet v2(2);
    v2.Bof().ActiveRange({0, 0, 0}, {1, 1, 0}).Style(DefaultStyle());
    v2.PageBegin(0).Number({0, 0, 0}, 1).RawWithLength(0x0D, 0);
    Worksheet v1(1);
    v1.Bof().ActiveRange({0, 0}, {1, 1}).Integer({0, 0}, 1, kGeneral).RawWithLength(0x0D, 0);
    Worksheet attributes(1);
    attributes.Bof().ActiveRange({0, 0}, {1, 1}).Integer({0, 0}, 1, kGeneral);
    attributes.CellAttributes({0, 0}, 0).RawWithLength(0x9D, 0);
    for (const Worksheet* ws : {&v2, &v1, &attributes}) {
        RunResult r = ConvertBounded(*ws);
        EXPECT_EQ(r.openStatus, 0);
        EXPECT_NE(r.runStatus, 0);
        StreamView view = ViewOf(r.records);
        ASSERT_EQ(view.tables.size(), 1u);
        EXPECT_EQ(view.tables[0].At(0, 0).text, "1");
    }
}

// A version-1 cell record with an empty body just before the end-of-file
// record: its cell header runs past the end of the file, which fails the
// conversion of every extent, whether or not the record's column already
// has its cursor.
TEST(Failures, Version1CellHeaderPastTheEndFailsEveryExtent) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 1}).NamedRange("left", {0, 0}, {0, 1});
    ws.Integer({0, 0}, 1, kGeneral).Integer({1, 0}, 2, kGeneral).RawWithLength(0x0D, 0).Eof();
    for (const size_t entry : {size_t{0}, size_t{1}}) {
        auto conversion = MakeConversion(ws);
        ASSERT_EQ(conversion->Open(), 0);
        ASSERT_TRUE(conversion->MarkRange(entry));
        EXPECT_EQ(conversion->Run(), host::HOST_READ_PAST_END) << entry;
        conversion->Close();
        StreamView view = ViewOf(conversion->Records());
        ASSERT_EQ(view.tables.size(), 1u) << entry;
        EXPECT_EQ(view.tables[0].At(0, 0).text, "1") << entry;
    }
}

TEST(Failures, AFailedWriteEndsTheConversionWithItsStatus) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {2, 2}).Integer({1, 1}, 1, kGeneral).Eof();
    // Writes: two line styles, the table, the first row, then cells: the
    // sixth write is a cell in the first row; the rest succeed.
    auto conversion = MakeConversion(ws);
    conversion->FailWrite({6, false});
    ASSERT_EQ(conversion->Open(), 0);
    EXPECT_EQ(conversion->Run(), host::HOST_INJECTED_WRITE);
    conversion->Close();
    StreamView view = ViewOf(conversion->Records());
    ASSERT_EQ(view.tables.size(), 1u);
    EXPECT_FALSE(view.tables[0].ended);
}

TEST(Failures, ARefusedRowHeightTableEndsTheConversion) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {0, 999}).Integer({0, 0}, 1, kGeneral).Eof();
    auto conversion = MakeConversion(ws);
    ASSERT_EQ(conversion->Open(), 0);
    // The next allocation is the 2000-byte row-height table.
    conversion->FailAllocation({conversion->Counts().allocations + 1, false});
    EXPECT_EQ(conversion->Run(), host::HOST_OUT_OF_MEMORY);
    conversion->Close();
    EXPECT_TRUE(conversion->Records().empty());
    EXPECT_EQ(conversion->LiveBlocks(), 0u);
}

}  // namespace
}  // namespace vwks::test
