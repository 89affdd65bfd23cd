// A tiny file that claims a huge active range: the host's output bound ends
// the conversion through the write service's status after the page in which
// the bound was reached, whatever the range claims.
#include <gtest/gtest.h>

#include "driver/output_records.h"
#include "hardening/hardening_support.h"

namespace vwks::test {
namespace {

size_t CountTables(const host::RecordStream& records) {
    size_t n = 0;
    for (const host::Record& r : records) n += r.kind == OUT_TABLE ? 1 : 0;
    return n;
}

TEST(OutputBound, EndsAHugeRangeAfterThePageThatReachedIt) {
    // Three pages of 32760 rows by 16 columns: 1.5 million positions, about
    // 570 MB of cell records, from a file of 80 bytes.
    Worksheet ws(2);
    ws.DefaultCellFormat(0xFF0F);
    ws.Bof().ActiveRange({0, 0, 0}, {15, 0xFFFF, 2});
    ws.Style(StyleDescription{0xFF0F, 1, {0, 0x4028, 10, 0}, 0, 0, 0, 0x71});
    for (uint8_t page = 0; page < 3; ++page) ws.PageBegin(page).PageEnd();
    ws.Eof();
    ASSERT_LT(ws.Size(), 100u);

    constexpr uint64_t kLimit = 1 << 20;
    const Outcome out = Convert(ws.Data(), HardeningSettings(838),
                                [](host::Conversion& c) { c.SetOutputLimit(kLimit); });
    EXPECT_TRUE(out.violations.empty()) << out.violations.front();
    EXPECT_EQ(out.runStatus, host::HOST_OUTPUT_LIMIT);
    uint64_t bytes = 0;
    for (const host::Record& r : out.records) bytes += r.data.size();
    EXPECT_LE(bytes, kLimit);
    // The first page is walked to its end, the others are never begun.
    EXPECT_EQ(CountTables(out.records), 1u);
    constexpr uint64_t kPagePositions = 32760ull * 16;
    EXPECT_LT(out.counts.writes, kPagePositions + 32760 + 64);
    EXPECT_EQ(out.liveBlocks, 0u);
}

}  // namespace
}  // namespace vwks::test
