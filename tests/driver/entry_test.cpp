// Opening a conversion: identification by the first record and the host's
// format id, the values set at open, the WorkArea's life, and the guards of
// the installed entries.
#include <gtest/gtest.h>

#include <initializer_list>

#include "conversion/entry.h"
#include "driver/host_interface.h"
#include "driver/status_codes.h"
#include "conversion/run_conversion.h"
#include "sheet/sheet_driver.h"
#include "support/test_host.h"

namespace vwks::test {
namespace {

// A worksheet whose first record carries the given length and version words.
Bytes FirstRecordThen(uint16_t lengthWord, uint16_t versionWord) {
    Worksheet ws(versionWord == 0x5121 ? 2 : 1);
    Bytes version;
    PutU16(version, versionWord);
    ws.RawWithLength(0x0000, lengthWord, version).ActiveRange({0, 0}, {3, 3}).Number({0, 0}, 2).Eof();
    return ws.Build();
}

struct DetectionCase {
    uint16_t versionWord;
    uint16_t lengthWord;
    uint16_t formatId;
    uint16_t status;
    uint8_t level;
};

TEST(FormatDetection, AcceptsOnlyMatchingVersionAndFormatId) {
    const DetectionCase cases[] = {
        {0x5120, 2, 836, 0, 1},
        {0x5120, 2, 837, 0, 1},
        {0x5120, 2, 838, STATUS_BAD_FORMAT, 0},
        {0x5121, 2, 838, 0, 4},
        {0x5121, 2, 836, STATUS_BAD_FORMAT, 0},
        {0x5121, 2, 837, STATUS_BAD_FORMAT, 0},
        {0x5120, 3, 836, STATUS_BAD_FORMAT, 0},  // length word 3, version word valid
        {0x5121, 3, 838, STATUS_BAD_FORMAT, 0},
        {0x5122, 2, 838, STATUS_BAD_FORMAT, 0},
        {0x5120, 2, 0, STATUS_BAD_FORMAT, 0},
        {0x2051, 2, 836, STATUS_BAD_FORMAT, 0},
    };
    for (const DetectionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "version 0x" << c.versionWord << " length "
                                        << c.lengthWord << std::dec << " format id " << c.formatId);
        OpenedFilter f(FirstRecordThen(c.lengthWord, c.versionWord), LinkedSettings(c.formatId));
        EXPECT_EQ(f.OpenStatus(), c.status);
        EXPECT_EQ(f.Wa().level, c.level);
        EXPECT_TRUE(f.Host().Violations().empty());
    }
}

TEST(FormatDetection, NonzeroFirstOpcodeIsRefusedBeforeTheVersionIsRead) {
    for (uint16_t opcode : std::initializer_list<uint16_t>{0x0001, 0x0100, 0x0006}) {
        Worksheet ws(1);
        ws.RawWithLength(opcode, 2, {0x20, 0x51}).Eof();
        auto host = MakeConversion(ws.Data(), LinkedSettings(836));
        EXPECT_EQ(host->Open(), STATUS_BAD_FORMAT) << opcode;
        EXPECT_EQ(host->Counts().reads, 1u) << "only the opcode is read";
        host->Close();
    }
}

TEST(FormatDetection, FileShorterThanTheFirstRecordIsRefused) {
    const Bytes full = FirstRecordThen(2, 0x5120);
    for (size_t size = 0; size < 6; ++size) {
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
        RunResult r = RunAll(cut, LinkedSettings(836));
        EXPECT_EQ(r.openStatus, STATUS_BAD_FORMAT) << size << " bytes";
        EXPECT_EQ(r.liveBlocksAfterClose, 0u);
    }
}

TEST(Open, SetsTheInitialValuesOfEachVersion) {
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        Worksheet ws(version);
        ws.Bof().ActiveRange({0, 0}, {3, 3}).Eof();
        OpenedFilter f(ws);
        ASSERT_EQ(f.OpenStatus(), 0);
        const WorkArea& wa = f.Wa();
        EXPECT_EQ(wa.level, version == 2 ? 4 : 1);
        EXPECT_EQ(wa.defaultColumnWidth, version == 2 ? 12 : 9);
        EXPECT_EQ(wa.gridLines, version == 2 ? 0 : 1);
        EXPECT_EQ(wa.charUnit, 120);
        EXPECT_EQ(wa.pageWidthChars, 80);
        EXPECT_EQ(wa.currentColour, 0xFFFF);
        for (uint8_t span : wa.columnSpans) EXPECT_EQ(span, 1);
        EXPECT_EQ(wa.reader.status, 0);
        // The WorkArea is in the DriverBlock slot, and both entries are installed.
        EXPECT_EQ(LoadField<WorkArea*>(f.Host().DriverBlock(), DB_WORK_AREA), &wa);
        EXPECT_EQ(f.Host().RunEntry(), &RunConversion);
        EXPECT_EQ(f.Host().EndEntry(), &EndConversion);
    }
}

TEST(Open, RefusedFileKeepsEntriesAndWorkAreaUntilClose) {
    auto host = MakeConversion(FirstRecordThen(2, 0x5120), LinkedSettings(838));
    ASSERT_EQ(host->Open(), STATUS_BAD_FORMAT);
    ASSERT_NE(host->RunEntry(), nullptr);
    ASSERT_NE(host->EndEntry(), nullptr);
    EXPECT_EQ(host->LiveBlocks(), 1u);
    EXPECT_EQ(host->MemoryEvents().size(), 1u);

    // The host does not convert after a refusal; the filter refuses as well,
    // without reading, if a host does.
    const uint32_t readsBefore = host->Counts().reads;
    EXPECT_EQ(host->Run(), STATUS_BAD_FORMAT);
    EXPECT_EQ(host->CallEntry(host->RunEntry()), STATUS_BAD_FORMAT);
    EXPECT_EQ(host->Counts().reads, readsBefore);

    // Close releases the WorkArea through the DriverBlock slot and nulls it.
    EXPECT_EQ(host->Close(), 0);
    EXPECT_EQ(host->LiveBlocks(), 0u);
    EXPECT_EQ(LoadField<void*>(host->DriverBlock(), DB_WORK_AREA), nullptr);
    // A second close entry call does nothing.
    const size_t events = host->MemoryEvents().size();
    EXPECT_EQ(host->CallEntry(host->EndEntry()), 0);
    EXPECT_EQ(host->MemoryEvents().size(), events);
    // Nor does a conversion after the close.
    EXPECT_EQ(host->CallEntry(host->RunEntry()), STATUS_BAD_FORMAT);
    EXPECT_TRUE(host->Violations().empty());
}

TEST(Open, RefusedWorkAreaReturnsTheHostStatusAndDoesNothingElse) {
    auto host = MakeConversion(FirstRecordThen(2, 0x5120), LinkedSettings(836));
    host->FailAllocation({1});
    EXPECT_EQ(host->Open(), host::HOST_OUT_OF_MEMORY);
    EXPECT_EQ(host->Counts().reads, 0u);
    EXPECT_EQ(host->RunEntry(), nullptr);
    EXPECT_EQ(host->EndEntry(), nullptr);
    EXPECT_EQ(host->LiveBlocks(), 0u);
    // Entries reached anyway find no WorkArea and do nothing; the conversion
    // gives the open's status again.
    EXPECT_EQ(host->CallEntry(&RunConversion), host::HOST_OUT_OF_MEMORY);
    EXPECT_EQ(host->CallEntry(&EndConversion), 0);
    EXPECT_EQ(host->Counts().releases, 0u);
    EXPECT_EQ(host->Close(), 0);
}

TEST(Open, CloseWithoutPoolBlocksReleasesOnlyTheWorkArea) {
    // No block record: the header pass takes nothing from the pool, and the
    // empty table the publication takes comes from no block either.
    Worksheet ws(1);
    ws.Bof().Eof();
    auto host = MakeConversion(ws);
    ASSERT_EQ(host->Open(), 0);
    const size_t allocations = host->Counts().allocations;
    ASSERT_EQ(host->Close(), 0);
    EXPECT_EQ(host->LiveBlocks(), 0u);
    EXPECT_EQ(host->Counts().releases, allocations);
    ASSERT_FALSE(host->MemoryEvents().empty());
    // The WorkArea, the first block obtained, is the last released.
    const host::MemoryEvent& last = host->MemoryEvents().back();
    EXPECT_FALSE(last.allocate);
    EXPECT_EQ(last.block, host->MemoryEvents().front().block);
    EXPECT_EQ(last.size, sizeof(WorkArea));
}

TEST(Open, FailedWriteDuringTheHeaderPassFailsTheOpen) {
    // The margins record writes two page records during the open; the first
    // write fails and the second succeeds: the first failure is what counts.
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3}).Margins(-256, -256, -128, -192).Number({0, 0}, 1).Eof();
    {
        OpenedFilter f(ws);
        ASSERT_EQ(f.OpenStatus(), 0);
        EXPECT_EQ(f.Host().Records().size(), 2u) << Describe(f.Host().Records());
    }
    auto host = MakeConversion(ws);
    host->FailWrite({1});
    EXPECT_EQ(host->Open(), host::HOST_INJECTED_WRITE);
    EXPECT_EQ(host->Counts().writes, 2u) << "the emitter still makes every write";
    EXPECT_EQ(host->Records().size(), 1u);
    EXPECT_EQ(host->NamedRanges().size(), 1u) << "the named ranges are still published";
    host->Close();
    EXPECT_EQ(host->LiveBlocks(), 0u);
}

TEST(Open, FailedReadDuringTheHeaderPassIsTheOpenStatus) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3}).NamedRange("A", {0, 0}, {1, 1}).Raw(0x99, Bytes(40, 7));
    ws.Number({0, 0}, 1).Eof();
    // Reads: the opcode and the version (2), the first record header (2),
    // the active range (header 2, body 8 bytes as 2 + 2 x 3), ... Fail every
    // read from the 20th on, as a disk that stops answering would.
    auto host = MakeConversion(ws);
    host->FailRead({20, true});
    EXPECT_EQ(host->Open(), host::HOST_INJECTED_READ);
    EXPECT_GE(host->NamedRanges().size(), 1u);
    host->Close();
    EXPECT_EQ(host->LiveBlocks(), 0u);
}

}  // namespace
}  // namespace vwks::test
