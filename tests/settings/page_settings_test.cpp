// Column, row and page settings: the page records the host receives during
// the open, and the column and row tables the sheet output reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/output_records.h"
#include "settings/column_tables.h"
#include "settings/named_ranges.h"
#include "settings/page_settings.h"
#include "settings/settings_support.h"

namespace vwks::test {
namespace {

// The low byte comes first, so data 0xE0 0x01 reads as 480. The reads use at(), so a record that
// is too short throws and fails the test instead of reading past its data.
uint16_t U16At(const host::Record& record, size_t offset) {
    return static_cast<uint16_t>(record.data.at(offset) | record.data.at(offset + 1) << 8);
}

// The open's records of a version-1 file with the given settings records.
host::RecordStream OpenRecords(void (*settings)(Worksheet&)) {
    // The settings go between the active range and the end record. A plain function pointer is
    // enough for the parameter because the lambdas passed here capture nothing.
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3});
    settings(ws);
    ws.Eof();
    OpenedFilter filter(ws);
    // These are EXPECT checks because gtest's ASSERT macros return without a value, which a
    // function returning a stream cannot do. After a failed open the caller therefore still gets
    // whatever records there are.
    EXPECT_EQ(filter.OpenStatus(), 0);
    EXPECT_TRUE(filter.Host().Violations().empty());
    return filter.Host().Records();
}

// ---- margins and orientation ---------------------------------------------------

TEST(PageRecords, MarginsWithTheShiftsAndTheRightEdgeFallback) {
    struct Case {
        const char* what;
        void (*settings)(Worksheet&);
        uint16_t left, right, top, bottom;
    };
    // The rows follow from a whole character count, word >> 6, at 120 units across and 200 down.
    // Left, top and bottom negate the word before the shift: -256 gives 4 and 4 * 120 = 480, -128
    // gives 2 and 2 * 200 = 400. The right edge adds its shifted word to 80 characters, or 110
    // after a landscape record: (80 - 4) * 120 = 9120 and (110 - 4) * 120 = 12720. A right edge
    // that is negative as a signed 16-bit value becomes 1200: 80 + 194 = 274 characters are 32880,
    // above 32767, and 80 - 90 is below zero.
    const Case cases[] = {
        {"portrait", [](Worksheet& ws) { ws.Margins(-256, -256, -128, -192); }, 480, 9120, 400, 600},
        {"after a landscape record",
         [](Worksheet& ws) { ws.Orientation(1).Margins(-256, -256, -128, -192); }, 480, 12720, 400, 600},
        {"274 characters wrap negative", [](Worksheet& ws) { ws.Margins(0, 194 * 64, 0, 0); }, 0, 1200, 0, 0},
        {"negative right edge", [](Worksheet& ws) { ws.Margins(0, -90 * 64, 0, 0); }, 0, 1200, 0, 0},
        // The shifts round towards minus infinity: -1 >> 6 is -1.
        {"shift of a small positive word", [](Worksheet& ws) { ws.Margins(1, 0, 1, 1); },
         static_cast<uint16_t>(-120), 9600, static_cast<uint16_t>(-200), static_cast<uint16_t>(-200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const host::RecordStream records = OpenRecords(c.settings);
        ASSERT_GE(records.size(), 2u);
        // The margin records are counted from the end because an orientation record puts a page
        // size record in front of them. The size check above has to stop the case first, since
        // size() - 2 would wrap round on a shorter stream.
        const host::Record& horizontal = records[records.size() - 2];
        const host::Record& vertical = records.back();
        EXPECT_EQ(horizontal.kind, OUT_PAGE);
        EXPECT_EQ(horizontal.subkind, 1);
        // The sizes are asserted, not expected, because the lines after them index into the data.
        ASSERT_EQ(horizontal.data.size(), 9u);
        EXPECT_EQ(U16At(horizontal, 0), c.left);
        EXPECT_EQ(U16At(horizontal, 2), c.right);
        for (size_t i = 4; i < 9; ++i) EXPECT_EQ(horizontal.data[i], 0);
        EXPECT_EQ(vertical.kind, OUT_PAGE);
        EXPECT_EQ(vertical.subkind, 5);
        ASSERT_EQ(vertical.data.size(), 4u);
        EXPECT_EQ(U16At(vertical, 0), c.top);
        EXPECT_EQ(U16At(vertical, 2), c.bottom);
    }
}

// The page size record as the host receives it.
void ExpectPageSize(const host::Record& record, bool landscape) {
    EXPECT_EQ(record.kind, OUT_PAGE);
    EXPECT_EQ(record.subkind, 11);
    // A failed ASSERT here leaves only this helper; the calling test goes on to its next check.
    ASSERT_EQ(record.data.size(), 113u);
    // The whole body is compared with a zero-filled one, so a stray value in any byte not set
    // below fails too.
    std::vector<uint8_t> expected(113, 0);
    const uint16_t first = landscape ? 10200 : 13200;
    const uint16_t second = landscape ? 13200 : 10200;
    // memcpy stores the machine's own byte order, so the expected bytes have the low byte first
    // only on a little-endian machine.
    std::memcpy(&expected[0], &first, 2);
    std::memcpy(&expected[2], &second, 2);
    expected[4] = 1;
    expected[87] = landscape ? 1 : 0;
    expected[89] = 1;
    EXPECT_EQ(record.data, expected);
}

TEST(PageRecords, OrientationWritesPortraitOnlyAfterLandscape) {
    // Portrait alone gives the host nothing; the record for portrait appears only when there is a
    // landscape page to turn back.
    EXPECT_TRUE(OpenRecords([](Worksheet& ws) { ws.Orientation(0); }).empty());

    const host::RecordStream turned = OpenRecords([](Worksheet& ws) { ws.Orientation(1).Orientation(0); });
    ASSERT_EQ(turned.size(), 2u);
    ExpectPageSize(turned[0], true);
    ExpectPageSize(turned[1], false);

    // Both 2 and 1 mean landscape, and a repeated landscape record is written again, not dropped
    // as unchanged.
    const host::RecordStream twice = OpenRecords([](Worksheet& ws) { ws.Orientation(2).Orientation(1); });
    ASSERT_EQ(twice.size(), 2u);
    ExpectPageSize(twice[0], true);
    ExpectPageSize(twice[1], true);
}

// ---- column widths and hidden columns ------------------------------------------

TEST(ColumnTables, WidthsFromTheWindowAndWidthRecords) {
    struct Case {
        const char* what;
        int version;
        void (*settings)(Worksheet&);
        std::vector<std::pair<uint16_t, uint8_t>> widths;  // file column, width
    };
    // Without a window record the default width is 9 in version 1 and 12 in version 2. Entry (70,
    // 5) lies past column 63 and must change nothing, so column 63 is checked for the default. In
    // the four-byte body, 03 00 is column 3 and 0x14 its width 20; column 0x14 is checked to show
    // that this byte was not taken for a column number.
    const Case cases[] = {
        {"version 1 without a window record", 1, [](Worksheet&) {}, {{0, 9}, {63, 9}}},
        {"version 2 without a window record", 2, [](Worksheet&) {}, {{0, 12}, {63, 12}}},
        {"window width 15", 1, [](Worksheet& ws) { ws.Window(0x71, 15); }, {{0, 15}, {40, 15}, {63, 15}}},
        {"entries (3, 20) and (70, 5)", 1, [](Worksheet& ws) { ws.ColumnWidths({{3, 20}, {70, 5}}); },
         {{2, 9}, {3, 20}, {4, 9}, {63, 9}}},
        // A body that is not a multiple of three: its tail byte is skipped and
        // the records after it are read in their places.
        {"body 03 00 14 05", 1,
         [](Worksheet& ws) { ws.Raw(0x08, {0x03, 0x00, 0x14, 0x05}).ColumnWidths({{5, 7}}); },
         {{3, 20}, {5, 7}, {0x14, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Worksheet ws(c.version);
        ws.Bof().ActiveRange({0, 0}, {63, 3});
        c.settings(ws);
        // The margins come last so that their record proves the pass got beyond the width records
        // under test.
        ws.Margins(0, 0, 0, 0).Eof();
        OpenedFilter filter(ws);
        ASSERT_EQ(filter.OpenStatus(), 0);
        for (const auto& [column, width] : c.widths) EXPECT_EQ(ColumnWidthAt(filter.Wa(), column), width) << column;
        // The header pass went on to the margins after the width records.
        ASSERT_FALSE(filter.Host().Records().empty());
        EXPECT_EQ(filter.Host().Records().back().subkind, 5);
    }
}

TEST(ColumnTables, WindowStoresTheDefaultFormatAndLeavesCellFlags) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3}).Window(0x72, 10).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    EXPECT_EQ(filter.Wa().defaultFormat, 0x0804);
    EXPECT_EQ(filter.Wa().defaultColumnWidth, 10);
    // Mapping a format byte also sets the cell flags as a side effect, and 0x72 would give
    // CF_UNPROTECTED. The zero shows that the window record, which belongs to no cell, leaves none
    // of that behind.
    EXPECT_EQ(filter.Wa().cell.cellFlags, 0);
}

TEST(ColumnTables, HiddenColumnBitMaps) {
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {63, 3, 0}).HiddenColumns({0, 2, 70});
    // The offset is taken before the record is added, so it is the position of that record's
    // header, as HandleRecordAt needs.
    const size_t shortMap = ws.Offset();
    ws.Raw(0xE4, {0x02});  // one byte: column 1 only
    ws.Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    WorkArea& wa = filter.Wa();
    EXPECT_EQ(wa.hiddenColumns[0], 1);
    // The open has not applied the one-byte map: column 1 is hidden only by the direct handler
    // call below.
    EXPECT_EQ(wa.hiddenColumns[1], 0);
    EXPECT_EQ(wa.hiddenColumns[2], 1);
    EXPECT_EQ(ColumnHiddenAt(wa, 70), 0);

    // A short map leaves no bits of earlier scratch text in play, and hidden
    // columns are never cleared.
    std::memset(&wa.scratch, 0xFF, sizeof wa.scratch);
    // The map's lowest bit is column 0, so 0x02 hides column 1. Were more than the one body byte
    // used, the 0xFF fill would hide columns from 8 on. Columns 0 and 2 remain from the open.
    HandleRecordAt(filter, shortMap, ReadHiddenColumns);
    std::vector<int> hidden;
    for (int column = 0; column < kMaxColumns; ++column)
        if (wa.hiddenColumns[column] != 0) hidden.push_back(column);
    EXPECT_EQ(hidden, (std::vector<int>{0, 1, 2}));
}

// An extent B1..C2: table column 0 is file column B and takes B's width.
TEST(ColumnTables, ReadByFileColumnForAnExtentAwayFromA1) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({1, 0}, {2, 1}).ColumnWidths({{1, 20}}).HiddenColumns({2}).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    // The extent has to be computed before firstCol is used to turn a table column into a file
    // column.
    ComputeExtent(filter.Wa());
    const WorkArea& wa = filter.Wa();
    ASSERT_EQ(wa.firstCol, 1);
    EXPECT_EQ(ColumnWidthAt(wa, wa.firstCol + 0u), 20);
    EXPECT_EQ(ColumnWidthAt(wa, wa.firstCol + 1u), 9);
    EXPECT_EQ(ColumnHiddenAt(wa, wa.firstCol + 0u), 0);
    EXPECT_EQ(ColumnHiddenAt(wa, wa.firstCol + 1u), 1);
    // Past the 64 file columns: the default width, never hidden.
    EXPECT_EQ(ColumnWidthAt(wa, 64), 9);
    EXPECT_EQ(ColumnHiddenAt(wa, 64), 0);
}

// ---- row heights ------------------------------------------------------------------

TEST(RowHeights, StoredByRowWithinTheExtent) {
    struct Case {
        uint16_t firstRow;
        uint16_t row;
        uint8_t height;
        uint16_t expected;  // read back at the same row
    };
    // Heights are stored times ten, so 14 reads back as 140. The extent is ten rows, firstRow to
    // firstRow + 9: from row 10, row 19 is the last one kept, while 9 and 20 are dropped and read
    // back as 0.
    const Case cases[] = {
        {0, 7, 14, 140},
        {0, 10, 14, 0},   // the row count: past the table
        {10, 12, 20, 200},
        {10, 10, 5, 50},
        {10, 19, 5, 50},
        {10, 9, 5, 0},    // above the extent
        {10, 20, 5, 0},   // below it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "extent from row " << c.firstRow << ", row " << c.row);
        Worksheet ws(2);
        ws.Bof().ActiveRange({0, c.firstRow, 0}, {3, static_cast<uint16_t>(c.firstRow + 9), 0}).PageBegin(0);
        const size_t record = ws.Offset();
        ws.RowHeight(c.row, c.height).PageEnd().Eof();
        OpenedFilter filter(ws);
        ASSERT_EQ(filter.OpenStatus(), 0);
        // The handler decides by the extent which rows to keep, so the extent comes first.
        ComputeExtent(filter.Wa());
        ASSERT_EQ(filter.Wa().rowCount, 10);
        HandleRecordAt(filter, record, ReadRowHeight);
        EXPECT_EQ(RowHeightAt(filter.Wa(), c.row), c.expected);
        // Nothing else of the table changed.
        int set = 0;
        // Counting the nonzero rows catches a height stored under the wrong row, including one
        // from a row outside the extent, where the count must be 0.
        for (uint32_t row = c.firstRow; row < c.firstRow + 10u; ++row) set += RowHeightAt(filter.Wa(), row) != 0;
        EXPECT_EQ(set, c.expected != 0 ? 1 : 0);
    }
}

// ---- page name, flags and page begin ----------------------------------------------

TEST(PageName, KeptToSixteenBytes) {
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {3, 3, 0}).PageBegin(0);
    const size_t longName = ws.Offset();
    ws.PageName(std::string(40, 'A'), false);
    const size_t shortName = ws.Offset();
    ws.PageName("XY", false).PageEnd().Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    WorkArea& wa = filter.Wa();
    // The two marks must survive the 40-character name, which shows that the cut at 16 bytes
    // spares these fields.
    wa.sheetProtected = 0x5A;
    wa.gridLines = 0x5B;
    HandleRecordAt(filter, longName, ReadPageName);
    // The length is given explicitly because a name of 16 characters fills the field and leaves no
    // room for a closing zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(wa.pageName), 16), std::string(16, 'A'));
    EXPECT_EQ(wa.sheetProtected, 0x5A);
    EXPECT_EQ(wa.gridLines, 0x5B);

    // The short name is read after the long one on purpose: the 14 bytes behind XY must be zero,
    // with no A left over.
    HandleRecordAt(filter, shortName, ReadPageName);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(wa.pageName), 16), std::string("XY") + std::string(14, '\0'));
}

TEST(PageFlags, ProtectionGridLinesAndPageBegin) {
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {3, 3, 0});
    const size_t on = ws.Offset();
    ws.Protection(0x40);
    const size_t off = ws.Offset();
    ws.Protection(0);
    const size_t grid = ws.Offset();
    ws.GridLines(0x40);
    const size_t page = ws.Offset();
    ws.PageBegin(3).PageEnd().Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    WorkArea& wa = filter.Wa();
    // Protection is reduced to 0 or 1, so 0x40 becomes 1, whereas the grid line byte below is kept
    // as it stands. The record with 0 is handled second to show that it clears the flag.
    HandleRecordAt(filter, on, ReadProtection);
    EXPECT_EQ(wa.sheetProtected, 1);
    HandleRecordAt(filter, off, ReadProtection);
    EXPECT_EQ(wa.sheetProtected, 0);
    HandleRecordAt(filter, grid, ReadGridLines);
    EXPECT_EQ(wa.gridLines, 0x40);
    HandleRecordAt(filter, page, ReadPageBegin);
    // The page number is held in two places, the work area and its output state, and one page
    // begin record must set both.
    EXPECT_EQ(wa.currentPage, 3);
    EXPECT_EQ(wa.out.page, 3);
}

}  // namespace
}  // namespace vwks::test
