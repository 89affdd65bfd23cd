// The command's own count of a file's cells finds exactly the cells the
// filter did not convert, on files stored in and out of the format's order.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "api/cell_census.h"
#include "document/document_builder.h"
#include "sheet/sheet_view.h"
#include "support/test_host.h"

namespace vwks::test {
namespace {

using api::CellCensus;
using api::CensusExtent;
using Address = std::tuple<uint32_t, uint32_t, uint32_t>;  // table, row, column

struct Placed {
    Cell cell;
    double value;
};

// Converts the file through the filter and compares the census with what
// the document holds: returns the census's lost cells and the cells whose
// value is truly missing from the document.
struct Compared {
    std::set<Address> lostByCensus;
    std::set<Address> missing;
    size_t cells = 0;
    size_t dropped = 0;
};

Compared Compare(const Worksheet& ws, const std::vector<Placed>& placed, CensusExtent extent,
                 uint32_t optionWord = 0x200 | 0x80) {
    RunResult run = RunAll(ws.Build(), LinkedSettings(ws.Version() == 2 ? 838 : 836, 437, optionWord));
    EXPECT_EQ(run.runStatus, 0);
    doc::Document document = doc::BuildDocument(run.records, {});
    const Bytes bytes = ws.Build();
    CellCensus census = CellCensus::OfBytes(bytes.data(), bytes.size(), extent);
    std::map<Address, double> values;
    for (size_t t = 0; t < document.tables.size(); ++t) {
        for (const doc::Row& row : document.tables[t].rows) {
            for (const doc::Cell& cell : row.cells) {
                if (cell.Empty()) continue;
                const uint32_t r = extent.firstRow + row.index, c = extent.firstCol + cell.column;
                census.Converted(t, r, c);
                if (cell.value) values[{static_cast<uint32_t>(t), r, c}] = *cell.value;
            }
        }
    }
    Compared out;
    for (const api::FileCell& f : census.Lost(1000)) out.lostByCensus.insert({f.table, f.row, f.column});
    EXPECT_EQ(out.lostByCensus.size(), census.LostCount());
    for (const Placed& p : placed) {
        const uint32_t table = ws.Version() == 2 ? p.cell.page - extent.firstPage : 0;
        const Address a{table, p.cell.row, p.cell.col};
        auto it = values.find(a);
        if (p.cell.col <= extent.LastKeptCol() && (it == values.end() || it->second != p.value)) {
            out.missing.insert(a);
        }
    }
    out.cells = census.Cells();
    out.dropped = census.DroppedCount();
    return out;
}

TEST(CellCensus, FindsTheCellsAFileOutOfOrderLoses) {
    // Three by three, stored column by column (the format's order) and row by row.
    std::vector<Placed> grid;
    for (uint16_t c = 0; c < 3; ++c) {
        for (uint16_t r = 0; r < 3; ++r) grid.push_back({{c, r}, 1 + c * 10.0 + r});
    }
    std::vector<Placed> byRow;
    for (uint16_t r = 0; r < 3; ++r) {
        for (uint16_t c = 0; c < 3; ++c) byRow.push_back({{c, r}, 1 + c * 10.0 + r});
    }
    CensusExtent extent{1, 0, 2, 0, 2, 0, 0, 64};
    for (const auto* order : {&grid, &byRow}) {
        Worksheet ws(1);
        ws.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {2, 2});
        for (const Placed& p : *order) ws.Number(p.cell, p.value);
        ws.Eof();
        const Compared c = Compare(ws, *order, extent);
        EXPECT_EQ(c.cells, 9u);
        EXPECT_EQ(c.lostByCensus, c.missing);
        EXPECT_EQ(c.missing.size(), order == &grid ? 0u : 6u);
    }
}

TEST(CellCensus, PagesBrokenRunsAndCellsThatShowNothing) {
    // Version 2, pages 0-2: page 1's column A is cut by a row-height record
    // among its cells; empty labels, page-break labels, blanks and an empty
    // string result show nothing and are not counted.
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {1, 3, 2}).Style(DefaultStyle());
    ws.PageBegin(0).Number({0, 0, 0}, 1).Number({0, 1, 0}, 2).Label({1, 0, 0}, "").Label({1, 1, 0}, "x", '|');
    ws.Blank({1, 2, 0}).PageEnd();
    ws.PageBegin(1).Number({0, 0, 1}, 3).RowHeight(5, 20).Number({0, 1, 1}, 4).Number({1, 2, 1}, 5).PageEnd();
    ws.PageBegin(2).Formula({0, 0, 2}, 0, {}).FormulaString({0, 0, 2}, "").Number({1, 3, 2}, 6).PageEnd();
    ws.Eof();
    const std::vector<Placed> placed = {{{0, 0, 0}, 1}, {{0, 1, 0}, 2}, {{0, 0, 1}, 3},
                                        {{0, 1, 1}, 4}, {{1, 2, 1}, 5}, {{1, 3, 2}, 6}};
    CensusExtent extent{2, 0, 3, 0, 1, 0, 2, 64};
    const Compared c = Compare(ws, placed, extent);
    EXPECT_EQ(c.cells, 6u);
    EXPECT_EQ(c.lostByCensus, c.missing);
    EXPECT_FALSE(c.missing.empty());

    // From page 1 on: tables count from the first page of the range.
    extent.firstPage = 1;
    Worksheet from1 = ws;
    const Compared later = Compare(from1, {{{1, 3, 2}, 6}}, extent);
    EXPECT_EQ(later.cells, 4u);
}

TEST(CellCensus, CellsPastTheColumnLimitAreDropped) {
    Worksheet ws(1);
    ws.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {63, 0});
    for (uint16_t c = 0; c < 64; c += 7) ws.Number({c, 0}, c + 1.0);
    ws.Eof();
    const Compared c = Compare(ws, {}, {1, 0, 0, 0, 63, 0, 0, 32}, 0x80);
    EXPECT_EQ(c.cells, 5u);    // columns 0, 7, 14, 21, 28
    EXPECT_EQ(c.dropped, 5u);  // 35, 42, 49, 56, 63
    EXPECT_TRUE(c.lostByCensus.empty());
}

TEST(CellCensus, NamedRangeRecordsInFileOrder) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 1}).NamedRange("ONE", {0, 0}, {0, 0}).NoPrintRange();
    ws.PrintRange({0, 0}, {1, 1}).NamedRange("TWO", {1, 1}, {1, 1}).Number({0, 0}, 1, 0x71);
    ws.NamedRange("AFTER", {0, 0}, {0, 0}).Eof();
    const Bytes bytes = ws.Build();
    const CellCensus census = CellCensus::OfBytes(bytes.data(), bytes.size(), {1, 0, 1, 0, 1, 0, 0, 64});
    ASSERT_EQ(census.NamedRanges(), 5u);
    const char* names[] = {"", "ONE", "<Print Range>", "TWO", "AFTER"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(census.NamedRangeName(i), names[i]);
    // The filter's table ends where its header pass stops, at the first cell.
    EXPECT_EQ(RunAll(ws).namedRanges.size(), 4u);
}

}  // namespace
}  // namespace vwks::test
