// Blocks, the named-range table the host reads, and the extent computed from
// the range the host marks.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "driver/status_codes.h"
#include "settings/column_tables.h"
#include "settings/named_ranges.h"
#include "settings/page_settings.h"
#include "settings/settings_support.h"

namespace vwks::test {
namespace {

using Words = std::array<uint16_t, 6>;
constexpr uint16_t kLast = 0x8000;

Worksheet V1() {
    Worksheet ws(1);
    ws.Bof();
    return ws;
}

Worksheet V2() {
    Worksheet ws(2);
    ws.Bof();
    return ws;
}

// ---- the table as published by the open ------------------------------------

TEST(PublishedTable, ActiveRangeAloneIsOneEntryWithSixteenZeroCharacters) {
    Worksheet ws = V1();
    ws.ActiveRange({0, 0}, {3, 3}).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    ASSERT_EQ(PublishedCount(filter.Host().DriverBlock()), 1);
    const TableEntry active = TableEntryAt(filter.Host().DriverBlock(), 0);
    EXPECT_EQ(active.units, (std::array<uint16_t, 17>{}));
    EXPECT_EQ(active.words, (Words{0, 0, 0, 3, 3, kLast}));
    EXPECT_TRUE(filter.Host().Violations().empty());
}

TEST(PublishedTable, EntriesFollowTheRecordOrder) {
    Worksheet ws = V1();
    ws.ActiveRange({0, 0}, {9, 19})
        .NamedRange("SALES", {1, 2}, {3, 4})
        .NoPrintRange()
        .PrintRange({0, 0}, {5, 6})
        .NamedRange("COSTS", {7, 8}, {9, 9})
        .Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    const std::vector<host::NamedRange> table = filter.Host().NamedRanges();
    ASSERT_EQ(table.size(), 4u);  // the 0xFF print range adds nothing
    EXPECT_EQ(table[0].utf8, "");
    EXPECT_EQ(table[1].utf8, "SALES");
    EXPECT_EQ(table[2].utf8, "<Print Range>");
    EXPECT_EQ(table[3].utf8, "COSTS");
    EXPECT_EQ(TableEntryAt(filter.Host().DriverBlock(), 1).words, (Words{2, 1, 0, 4, 3, kLast}));
    EXPECT_EQ(TableEntryAt(filter.Host().DriverBlock(), 2).words, (Words{0, 0, 0, 6, 5, kLast}));
    EXPECT_EQ(filter.Wa().blockCount, 4);
}

// Version-2 names: the scope byte widens a name to whole pages of the active
// range, and flag bits in the file's page word never select a range.
TEST(PublishedTable, Version2ScopeBytesAndPageWords) {
    struct Case {
        uint8_t scope;
        uint16_t firstPage, lastPage;
        Words expected;
    };
    // Active range B3..F10 on pages 0 to 2.
    const Case cases[] = {
        {0, 1, 1, {3, 3, 1, 4, 4, 1 | kLast}},            // as read
        {1, 1, 0xFFFF, {2, 1, 1, 9, 5, 1 | kLast}},       // first page only
        {1, 1, 2, {2, 1, 1, 9, 5, 2 | kLast}},
        {2, 1, 0xFFFF, {2, 1, 1, 9, 5, 0x1FF | kLast}},   // last page stays as read
        {0, 1, 0x4001, {3, 3, 1, 4, 4, 1 | kLast}},       // a file's 0x4000 is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scope " << int{c.scope} << " last page " << c.lastPage);
        Worksheet ws = V2();
        ws.ActiveRange({1, 2, 0}, {5, 9, 2})
            .NamedRange("N", {3, 3, c.firstPage}, {4, 4, c.lastPage}, c.scope)
            .Eof();
        OpenedFilter filter(ws);
        ASSERT_EQ(filter.OpenStatus(), 0);
        ASSERT_EQ(PublishedCount(filter.Host().DriverBlock()), 2);
        EXPECT_EQ(TableEntryAt(filter.Host().DriverBlock(), 1).words, c.expected);
    }
}

TEST(PublishedTable, ActiveRangePageFlagsFromTheFileAreDropped) {
    Worksheet ws = V2();
    ws.ActiveRange({0, 0, 0}, {3, 3, 0x4000}).NamedRange("N", {0, 0, 0}, {1, 1, 0}).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    EXPECT_EQ(TableEntryAt(filter.Host().DriverBlock(), 0).words, (Words{0, 0, 0, 3, 3, kLast}));
    EXPECT_EQ(filter.Wa().activeLast.page, 0);
    // The host marks the name; the file's bit does not win over it.
    ASSERT_TRUE(filter.Host().MarkRange(1));
    ComputeExtent(filter.Wa());
    EXPECT_EQ(filter.Wa().rowCount, 2);
    EXPECT_EQ(filter.Wa().colCount, 2);
}

// A length byte of 64 in a long body: the name keeps 15 bytes and the
// corners are read from their own place, 16 bytes after the name field.
TEST(PublishedTable, NameLengthAboveFifteenIsCut) {
    Worksheet ws = V1();
    Bytes body;
    PutU8(body, 0x40);
    body.resize(16, 'A');
    for (uint8_t b : ws.Address({1, 2})) body.push_back(b);
    for (uint8_t b : ws.Address({3, 4})) body.push_back(b);
    body.resize(80, 'A');
    ws.ActiveRange({0, 0}, {9, 9}).Raw(0x0B, body).NamedRange("NEXT", {5, 5}, {6, 6}).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    const std::vector<host::NamedRange> table = filter.Host().NamedRanges();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1].utf8, std::string(15, 'A'));
    EXPECT_EQ(TableEntryAt(filter.Host().DriverBlock(), 1).words, (Words{2, 1, 0, 4, 3, kLast}));
    EXPECT_EQ(table[2].utf8, "NEXT");
    EXPECT_TRUE(filter.Host().Violations().empty());
}

// However the block records come, the list starts with exactly one active
// range and its count is its length.
TEST(PublishedTable, ListAlwaysStartsWithOneActiveRange) {
    struct Case {
        const char* what;
        void (*build)(Worksheet&);
        std::vector<std::string> names;
        Words active;
    };
    const Case cases[] = {
        {"named range before any active range",
         [](Worksheet& ws) { ws.NamedRange("EARLY", {1, 1}, {2, 2}).ActiveRange({0, 0}, {4, 4}); },
         {"", "EARLY"},
         {0, 0, 0, 4, 4, kLast}},
        {"print range before any active range",
         [](Worksheet& ws) { ws.PrintRange({1, 1}, {2, 2}); },
         {"", "<Print Range>"},
         {0, 0, 0, 0, 0, kLast}},
        {"a second active range overwrites the first",
         [](Worksheet& ws) {
             ws.ActiveRange({0, 0}, {4, 4}).NamedRange("MID", {1, 1}, {2, 2}).ActiveRange({0, 0}, {7, 8});
         },
         {"", "MID"},
         {0, 0, 0, 8, 7, kLast}},
        {"no block record at all", [](Worksheet&) {}, {""}, {0, 0, 0, 0, 0, kLast}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Worksheet ws = V1();
        c.build(ws);
        ws.Eof();
        OpenedFilter filter(ws);
        ASSERT_EQ(filter.OpenStatus(), 0);
        const std::vector<host::NamedRange> table = filter.Host().NamedRanges();
        std::vector<std::string> names;
        for (const host::NamedRange& entry : table) names.push_back(entry.utf8);
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(filter.Wa().blockCount, c.names.size());
        EXPECT_EQ(TableEntryAt(filter.Host().DriverBlock(), 0).words, c.active);
        for (size_t j = 0; j < table.size(); ++j) EXPECT_EQ(table[j].ranges.size(), 1u);
    }
}

TEST(PublishedTable, DoubleByteNamesReachTheCharacterServiceAsOneCode) {
    Worksheet ws = V1();
    Bytes field = {3, 0x82, 0xA0, 'A'};
    field.resize(16, 0);
    ws.ActiveRange({0, 0}, {3, 3}).NamedRangeField(field, {0, 0}, {1, 1}).Eof();
    OpenedFilter filter(ws.Data(), LinkedSettings(836, 932));
    ASSERT_EQ(filter.OpenStatus(), 0);
    EXPECT_EQ(filter.Host().CharacterCodes(), (std::vector<uint16_t>{0x82A0, 0x41}));
    const TableEntry entry = TableEntryAt(filter.Host().DriverBlock(), 1);
    EXPECT_EQ(entry.units[0], host::Conversion::ConvertCharacter(932, 0x82A0));
    EXPECT_EQ(entry.units[1], u'A');
    for (size_t k = 2; k < entry.units.size(); ++k) EXPECT_EQ(entry.units[k], 0) << k;
}

// Fifteen lead bytes under code page 936: seven pairs, then a lead byte
// whose trail is the name's closing zero, which ends the name. Nothing of the
// corners that follow the name reaches the host.
TEST(PublishedTable, NameWalkStaysInsideTheSixteenNameBytes) {
    Worksheet ws = V1();
    Bytes field = {15};
    field.resize(16, 0xB0);
    ws.ActiveRange({0, 0}, {200, 200}).NamedRangeField(field, {0x41, 0x4142}, {0x43, 0x4344}).Eof();
    OpenedFilter filter(ws.Data(), LinkedSettings(836, 936));
    ASSERT_EQ(filter.OpenStatus(), 0);
    std::vector<uint16_t> expected(7, 0xB0B0);
    expected.push_back(0xB000);
    EXPECT_EQ(filter.Host().CharacterCodes(), expected);
    const TableEntry entry = TableEntryAt(filter.Host().DriverBlock(), 1);
    for (size_t k = 8; k < entry.units.size(); ++k) EXPECT_EQ(entry.units[k], 0) << k;
}

TEST(PublishedTable, BlockListIsCappedToOneTableBlock) {
    Worksheet ws = V1();
    ws.ActiveRange({0, 0}, {3, 3});
    for (int i = 0; i < 4096; ++i) ws.NamedRange("N" + std::to_string(i), {0, 0}, {1, 1});
    ws.Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    EXPECT_EQ(filter.Wa().blockCount, 4095);
    const std::vector<host::NamedRange> table = filter.Host().NamedRanges();
    ASSERT_EQ(table.size(), 4095u);
    EXPECT_EQ(table[4094].utf8, "N4093");
    EXPECT_TRUE(filter.Host().Violations().empty());
}

// A protected file ends the header pass with a nonzero status, so the pool
// starts no new block: the six entries and the table fill most of the first
// block, and only the four entries whose name and range still fit are
// published.
TEST(PublishedTable, RefusedPiecesPublishOnlyCompletedEntries) {
    Worksheet ws = V1();
    ws.ActiveRange({0, 0}, {3, 3});
    for (int i = 0; i < 5; ++i) ws.NamedRange("N" + std::to_string(i), {0, 0}, {1, 1});
    ws.Password().Eof();
    OpenedFilter filter(ws);
    EXPECT_EQ(filter.OpenStatus(), STATUS_PROTECTED_FILE);
    const std::vector<host::NamedRange> table = filter.Host().NamedRanges();
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[3].utf8, "N2");
    for (const host::NamedRange& entry : table) EXPECT_EQ(entry.ranges.size(), 1u);
    EXPECT_TRUE(filter.Host().Violations().empty());
}

// ---- the extent and the rebased table -----------------------------------------

TEST(ComputeExtent, ColumnLimitFromTheOptionBits) {
    struct Case {
        uint32_t option;
        uint16_t colCount;
    };
    const Case cases[] = {{0x000, 32}, {0x100, 50}, {0x200, 64}, {0x300, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option);
        Worksheet ws = V1();
        ws.ActiveRange({0, 0}, {99, 9})
            .NamedRange("WIDE", {0, 0}, {99, 9})
            .NamedRange("SMALL", {1, 1}, {2, 2})
            .Eof();
        OpenedFilter filter(ws.Data(), LinkedSettings(836, 437, c.option));
        ASSERT_EQ(filter.OpenStatus(), 0);
        ASSERT_TRUE(filter.Host().MarkRange(1));
        ComputeExtent(filter.Wa());
        EXPECT_EQ(filter.Wa().colCount, c.colCount);
        EXPECT_EQ(filter.Wa().lastCol, c.colCount - 1);
        EXPECT_EQ(filter.Wa().rowCount, 10);
        // The selected range reaches past the limit and is dropped.
        ASSERT_EQ(PublishedCount(filter.Host().DriverBlock()), 1);
        EXPECT_EQ(TableEntryAt(filter.Host().DriverBlock(), 1).Name(), U16("SMALL"));
    }
}

TEST(ComputeExtent, PagesAreClippedToTheActiveRange) {
    struct Case {
        uint16_t firstPage, lastPage;
        uint16_t extentFirst, extentLast;
    };
    const Case cases[] = {{0, 5, 0, 1}, {3, 5, 1, 1}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pages " << c.firstPage << ".." << c.lastPage);
        Worksheet ws = V2();
        ws.ActiveRange({0, 0, 0}, {3, 3, 1}).NamedRange("P", {0, 0, c.firstPage}, {3, 3, c.lastPage}).Eof();
        OpenedFilter filter(ws);
        ASSERT_EQ(filter.OpenStatus(), 0);
        ASSERT_TRUE(filter.Host().MarkRange(1));
        ComputeExtent(filter.Wa());
        EXPECT_EQ(filter.Wa().firstPage, c.extentFirst);
        EXPECT_EQ(filter.Wa().lastPage, c.extentLast);
        EXPECT_EQ(filter.Wa().pageCount, c.extentLast - c.extentFirst + 1);
    }
}

// An extent B2..K21 with three names: C3..D4 inside, J20..L22 partly outside,
// K21 inside. The first and third move to positions 1 and 2, rebased to the
// extent's first corner.
TEST(ComputeExtent, RebasesNamesInsideTheExtentAndDropsTheOthers) {
    Worksheet ws = V1();
    ws.ActiveRange({1, 1}, {10, 20})
        .NamedRange("FIRST", {2, 2}, {3, 3})
        .NamedRange("SECOND", {9, 19}, {11, 21})
        .NamedRange("THIRD", {10, 20}, {10, 20})
        .Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    ASSERT_TRUE(filter.Host().MarkRange(0));
    ComputeExtent(filter.Wa());
    const WorkArea& wa = filter.Wa();
    EXPECT_EQ(wa.reader.status, 0);
    EXPECT_EQ(wa.reader.cellRow, 1);
    EXPECT_EQ(wa.reader.cellCol, 1);
    EXPECT_EQ(wa.firstRow, 1);
    EXPECT_EQ(wa.firstCol, 1);
    EXPECT_EQ(wa.rowCount, 20);
    EXPECT_EQ(wa.colCount, 10);
    EXPECT_EQ(wa.pageCount, 1);
    uint8_t* driverBlock = filter.Host().DriverBlock();
    ASSERT_EQ(PublishedCount(driverBlock), 2);
    EXPECT_EQ(TableEntryAt(driverBlock, 0).words, (Words{0, 0, 0, 19, 9, 0x4000 | kLast}));
    EXPECT_EQ(TableEntryAt(driverBlock, 1).Name(), U16("FIRST"));
    EXPECT_EQ(TableEntryAt(driverBlock, 1).words, (Words{1, 1, 0, 2, 2, kLast}));
    EXPECT_EQ(TableEntryAt(driverBlock, 2).Name(), U16("THIRD"));
    EXPECT_EQ(TableEntryAt(driverBlock, 2).words, (Words{19, 9, 0, 19, 9, kLast}));
}

TEST(ComputeExtent, NoEntryMarkedTakesTheActiveRange) {
    Worksheet ws = V1();
    ws.ActiveRange({0, 0}, {3, 3}).NamedRange("AWAY", {5, 5}, {6, 6}).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    ComputeExtent(filter.Wa());
    EXPECT_EQ(filter.Wa().rowCount, 4);
    EXPECT_EQ(filter.Wa().colCount, 4);
    EXPECT_EQ(PublishedCount(filter.Host().DriverBlock()), 0);
}

// First column 5, last column 2: the extent runs from 2 to 5.
TEST(ComputeExtent, InvertedRangeIsOrdered) {
    Worksheet ws = V1();
    ws.ActiveRange({5, 3}, {2, 0}).NamedRange("IN", {3, 1}, {4, 2}).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    ASSERT_TRUE(filter.Host().MarkRange(0));
    ComputeExtent(filter.Wa());
    const WorkArea& wa = filter.Wa();
    EXPECT_EQ(wa.firstCol, 2);
    EXPECT_EQ(wa.lastCol, 5);
    EXPECT_EQ(wa.colCount, 4);
    EXPECT_EQ(wa.firstRow, 0);
    EXPECT_EQ(wa.lastRow, 3);
    EXPECT_EQ(wa.rowCount, 4);
    ASSERT_EQ(PublishedCount(filter.Host().DriverBlock()), 1);
    EXPECT_EQ(TableEntryAt(filter.Host().DriverBlock(), 1).words, (Words{1, 1, 0, 2, 2, kLast}));
}

TEST(ComputeExtent, RowsAreKeptToWhatTheRowHeightTableHolds) {
    Worksheet ws = V1();
    ws.ActiveRange({0, 0}, {3, 0xFFFF}).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    ComputeExtent(filter.Wa());
    EXPECT_EQ(filter.Wa().reader.status, 0);
    EXPECT_EQ(filter.Wa().lastRow, 32759);
    EXPECT_EQ(filter.Wa().rowCount, 32760);
    ASSERT_NE(filter.Wa().rowHeights, nullptr);
}

// Rows 0..39999: a height for row 30000 lands inside the table; row 35000
// lies past the kept rows and is dropped.
TEST(ComputeExtent, RowHeightsOfALongExtentStayInsideTheTable) {
    Worksheet ws = V2();
    ws.ActiveRange({0, 0, 0}, {3, 39999, 0}).PageBegin(0);
    const size_t inside = ws.Offset();
    ws.RowHeight(30000, 20);
    const size_t outside = ws.Offset();
    ws.RowHeight(35000, 30).PageEnd().Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    ComputeExtent(filter.Wa());
    ASSERT_EQ(filter.Wa().rowCount, 32760);
    HandleRecordAt(filter, inside, ReadRowHeight);
    HandleRecordAt(filter, outside, ReadRowHeight);
    EXPECT_EQ(RowHeightAt(filter.Wa(), 30000), 200);
    EXPECT_EQ(RowHeightAt(filter.Wa(), 32759), 0);
    EXPECT_EQ(RowHeightAt(filter.Wa(), 35000), 0);
}

TEST(ComputeExtent, RefusedRowHeightTableLeavesTheStatusAndStillRebases) {
    Worksheet ws = V1();
    ws.ActiveRange({0, 0}, {3, 999}).NamedRange("IN", {1, 2}, {2, 3}).NamedRange("OUT", {5, 2}, {6, 3});
    const size_t height = ws.Offset();
    ws.RowHeight(5, 20).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    ASSERT_TRUE(filter.Host().MarkRange(0));
    filter.Host().FailAllocation({filter.Host().Counts().allocations + 1});
    ComputeExtent(filter.Wa());
    EXPECT_EQ(filter.Wa().reader.status, host::HOST_OUT_OF_MEMORY);
    EXPECT_EQ(filter.Wa().rowHeights, nullptr);
    // The named ranges are rebased to the extent as ever, and their count
    // is stored for the host.
    uint8_t* driverBlock = filter.Host().DriverBlock();
    ASSERT_EQ(PublishedCount(driverBlock), 1);
    EXPECT_EQ(TableEntryAt(driverBlock, 1).Name(), U16("IN"));
    // A later height has nowhere to go and is dropped.
    HandleRecordAt(filter, height, ReadRowHeight);
    EXPECT_EQ(RowHeightAt(filter.Wa(), 5), 0);
}

// Print titles are read before the extent exists; their row count is formed
// from the extent: rows from its first row through the last title row.
TEST(ComputeExtent, TitleRowsCountFromTheExtentsFirstRow) {
    struct Case {
        const char* what;
        uint16_t firstRow;
        bool titles;
        uint16_t titleFirst, titleLast;
        uint8_t expected;
    };
    const Case cases[] = {
        {"A1..A2 from row 0", 0, true, 0, 1, 2},
        {"A1 from row 0", 0, true, 0, 0, 1},
        {"A1..A5 from row 2", 2, true, 0, 4, 3},
        {"starts below the first row", 2, true, 3, 4, 0},
        {"ends outside the extent", 0, true, 0, 20, 0},
        {"no titles", 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Worksheet ws = V1();
        ws.ActiveRange({0, c.firstRow}, {3, 9});
        if (c.titles) ws.Titles({0, c.titleFirst}, {0, c.titleLast});
        ws.Eof();
        OpenedFilter filter(ws);
        ASSERT_EQ(filter.OpenStatus(), 0);
        EXPECT_EQ(filter.Wa().titleRows, 0);
        ComputeExtent(filter.Wa());
        EXPECT_EQ(filter.Wa().titleRows, c.expected);
    }
}

}  // namespace
}  // namespace vwks::test
