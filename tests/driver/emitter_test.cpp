// The output emitter: records as the host receives them, the buffer zeroed
// after each, text widening and splitting, and the first failed write kept.
#include <gtest/gtest.h>

#include "driver/emitter.h"
#include "driver/host_interface.h"
#include "driver/output_records.h"
#include "support/test_host.h"

namespace vwks::test {
namespace {

// A worksheet with only its first and end-of-file records makes the open write nothing, so a test
// can index the host's records from 0 and find what it emitted itself.
Worksheet EmptySheet() {
    Worksheet ws(1);
    ws.Bof().Eof();
    return ws;
}

// Checks all 1090 bytes, 545 two-byte units, so a stray byte beyond the last record's length is
// noticed too.
bool BufferIsZero(host::Conversion& host) {
    const uint8_t* data = host.OutputData();
    for (size_t i = 0; i < 1090; ++i)
        if (data[i] != 0) return false;
    return true;
}

TEST(Emitter, TextIsWidenedToUnitsAndTheBufferZeroedAfter) {
    OpenedFilter f(EmptySheet());
    EmitText(f.Wa(), "ABC");
    ASSERT_EQ(f.Host().Records().size(), 1u);
    const host::Record& r = f.Host().Records()[0];
    EXPECT_EQ(r.kind, OUT_TEXT);
    EXPECT_EQ(r.subkind, 0);
    EXPECT_EQ(r.count, 3);
    // The count is in units while the data is in bytes: three characters give six bytes, each low
    // byte first with a zero high byte.
    EXPECT_EQ(r.data, (Bytes{0x41, 0, 0x42, 0, 0x43, 0}));
    EXPECT_TRUE(BufferIsZero(f.Host()));

    // Bytes of 0x80 and above are widened, not converted.
    EmitText(f.Wa(), "\xE9\xFF");
    EXPECT_EQ(f.Host().Records()[1].data, (Bytes{0xE9, 0, 0xFF, 0}));
}

TEST(Emitter, EmptyTextIsAnEmptyRecord) {
    OpenedFilter f(EmptySheet());
    EmitText(f.Wa(), "");
    ASSERT_EQ(f.Host().Records().size(), 1u);
    EXPECT_EQ(f.Host().Records()[0].count, 0);
    EXPECT_TRUE(f.Host().Records()[0].data.empty());
}

TEST(Emitter, RecordsKeepTheirLengthAndZeroOnlyWhatTheyCovered) {
    OpenedFilter f(EmptySheet());
    uint8_t* data = OutputData();
    // A zero-length record does not touch the buffer.
    data[0] = 0x5A;
    // The 0x5A left here is picked up by the one-byte record that follows, which is how the test
    // sees both that this call left it alone and that the next one sent it.
    EmitRecord(f.Wa(), OUT_TABLE_ITEM, SUB_TABLE_END, 0, 0);
    EXPECT_EQ(data[0], 0x5A);
    // A one-byte record reaches the host with its byte, which is zero after.
    data[1] = 0x66;
    EmitRecord(f.Wa(), OUT_ATTRIBUTE, SUB_HIDDEN_TEXT, 1, 0);
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[1], 0x66) << "past the record: left alone";
    data[1] = 0;
    // The largest record covers the whole buffer.
    data[1089] = 0x11;
    EmitRecord(f.Wa(), OUT_TABLE_ITEM, SUB_TABLE_CELL, 1090, 0);
    EXPECT_TRUE(BufferIsZero(f.Host()));

    const auto& records = f.Host().Records();
    ASSERT_EQ(records.size(), 3u) << Describe(records);
    EXPECT_EQ(records[0].kind, OUT_TABLE_ITEM);
    EXPECT_EQ(records[0].subkind, SUB_TABLE_END);
    EXPECT_TRUE(records[0].data.empty());
    EXPECT_EQ(records[1].kind, OUT_ATTRIBUTE);
    EXPECT_EQ(records[1].subkind, SUB_HIDDEN_TEXT);
    EXPECT_EQ(records[1].data, Bytes{0x5A});
    EXPECT_EQ(records[2].data.size(), 1090u);
    EXPECT_EQ(records[2].data[1089], 0x11);
    EXPECT_TRUE(f.Host().Violations().empty());
}

TEST(Emitter, TextLongerThanTheBufferGoesOutInRuns) {
    OpenedFilter f(EmptySheet());
    std::string text;
    // The letters repeat every 26, which does not divide 545, so the runs start at 'a', 'z' and
    // 'y'; a lost, repeated or swapped run would change the joined text.
    for (int i = 0; i < 1200; ++i) text.push_back(static_cast<char>('a' + i % 26));
    EmitText(f.Wa(), text.c_str());
    // This must refer to the host's live list, not a copy, since the size of 4 checked at the end
    // counts a record emitted later.
    const auto& records = f.Host().Records();
    ASSERT_EQ(records.size(), 3u) << Describe(records);
    // A run holds 1090 / 2 = 545 units, so 1200 characters leave as 545 + 545 + 110.
    const uint16_t counts[] = {545, 545, 110};
    std::string joined;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].kind, OUT_TEXT);
        EXPECT_EQ(records[i].count, counts[i]);
        EXPECT_EQ(records[i].data.size(), 2u * counts[i]);
        joined += TextOf(records[i]);
    }
    EXPECT_EQ(joined, text);
    EXPECT_TRUE(BufferIsZero(f.Host()));
    EXPECT_TRUE(f.Host().Violations().empty());

    // Exactly one buffer's worth is one run.
    EmitText(f.Wa(), std::string(545, 'x').c_str());
    EXPECT_EQ(records.size(), 4u);
    EXPECT_EQ(records.back().count, 545);
}

TEST(Emitter, FirstFailedWriteIsKeptWhileEveryWriteIsStillMade) {
    OpenedFilter f(EmptySheet());
    WorkArea& wa = f.Wa();
    // Failures are numbered over the host's whole life, so the count so far is the base: "a" is
    // writes + 1, the header record writes + 2 and fails, "b" is writes + 3.
    const uint32_t writes = f.Host().Counts().writes;
    f.Host().FailWrite({writes + 2});
    EmitText(wa, "a");
    EXPECT_EQ(wa.outputStatus, 0);
    // Without a nonzero byte inside the record, the zeroing after the failed write could not be
    // observed.
    OutputData()[0] = 1;
    EmitRecord(wa, OUT_HEADER_FOOTER, SUB_HEADER, 8, 0);
    EXPECT_EQ(wa.outputStatus, host::HOST_INJECTED_WRITE);
    EXPECT_EQ(OutputData()[0], 0) << "the buffer is zeroed after a failed write too";
    // This write succeeds, and its success must not clear the status kept from the failed one.
    EmitText(wa, "b");
    EXPECT_EQ(wa.outputStatus, host::HOST_INJECTED_WRITE);
    EXPECT_EQ(f.Host().Counts().writes, writes + 3);
    // Three writes were counted but two records arrived, as the failed one is not recorded.
    EXPECT_EQ(f.Host().Records().size(), 2u);
}

}  // namespace
}  // namespace vwks::test
