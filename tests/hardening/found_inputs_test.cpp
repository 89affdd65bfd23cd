// Inputs that fuzzing and fault injection found, reduced to the construct
// that broke: each once hung, wrote garbage or reported a failure as success.
#include <gtest/gtest.h>

#include "driver/output_records.h"
#include "hardening/hardening_support.h"

namespace vwks::test {
namespace {

size_t CountKind(const host::RecordStream& records, uint8_t kind) {
    size_t n = 0;
    for (const host::Record& r : records) n += r.kind == kind ? 1 : 0;
    return n;
}

// A header text whose last byte, at the end of the file, is a section bar:
// the look at the byte after the bar fails, and stepping back over the byte
// that was never read gave the same bar again, 128 times.
TEST(FoundInputs, SectionBarAtTheEndOfTheFileIsOneMark) {
    Worksheet ws(1);
    ws.Bof().RawWithLength(0x26, 0x84, {0x00, 'a', '|'});
    const Outcome out = Convert(ws.Data(), HardeningSettings(836));
    EXPECT_TRUE(out.violations.empty());
    EXPECT_EQ(out.openStatus, host::HOST_READ_PAST_END);
    EXPECT_EQ(CountKind(out.records, OUT_SECTION_MARK), 1u);
}

// A version-2 page whose last record is cut inside its length word: the
// failed read of the body was followed by a good one, and the step back over
// the record's remainder landed on its header again, so the pre-scan never
// ended.
TEST(FoundInputs, RecordCutInsideItsLengthWordEndsThePreScan) {
    Worksheet ws(2);
    ws.DefaultCellFormat(0xFF0F);
    ws.Bof().ActiveRange({0, 0, 0}, {1, 1, 1});
    ws.Style(StyleDescription{0xFF0F, 1, {0, 0x4028, 10, 0}, 0, 0, 0, 0x71});
    ws.PageBegin(0).Number({0, 0, 0}, 1).PageEnd();
    ws.PageBegin(1).RowHeight(0, 20).Truncate(4);  // opcode and one byte of the length
    const Outcome out = Convert(ws.Data(), HardeningSettings(838));
    EXPECT_TRUE(out.violations.empty());
    EXPECT_TRUE(out.ran);
    EXPECT_EQ(out.runStatus, host::HOST_READ_PAST_END);
    EXPECT_EQ(out.liveBlocks, 0u);
}

// A read that fails inside a record body, followed by good reads: the
// failure was lost to them, and the open or the conversion reported success.
TEST(FoundInputs, FailedReadInsideABodyIsReported) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 1}).Number({0, 0}, 1.5).Number({1, 1}, 2.5).Eof();
    const Outcome clean = Convert(ws.Data(), HardeningSettings(836));
    ASSERT_EQ(clean.Status(), 0);
    // A read of the open's active range, and two of the conversion's cells.
    for (uint32_t n : {5u, clean.afterOpen.reads + 6, clean.counts.reads - 3}) {
        const Outcome out = Convert(ws.Data(), HardeningSettings(836),
                                    [n](host::Conversion& c) { c.FailRead({n}); });
        EXPECT_EQ(out.Status(), host::HOST_INJECTED_READ) << "read " << n;
    }
}

}  // namespace
}  // namespace vwks::test
