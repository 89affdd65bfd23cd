// The header pass: where it ends, what it skips, how it dispatches, and the
// refusal of a protected worksheet.
#include <gtest/gtest.h>

#include <initializer_list>

#include <cstring>

#include "driver/dispatch.h"
#include "driver/reader.h"
#include "driver/status_codes.h"
#include "support/test_host.h"

namespace vwks::test {
namespace {

TEST(HeaderPass, EndsAtTheFirstValueCellAfterBlanks) {
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        Worksheet ws(version);
        ws.Bof().ActiveRange({0, 0}, {3, 3}).Blank({0, 0}).Blank({1, 0});
        const size_t number = ws.Offset();
        ws.Number({2, 0}, 4.5);
        const size_t after = ws.Offset();
        ws.Label({3, 0}, "x").Eof();
        OpenedFilter f(ws);
        EXPECT_EQ(f.OpenStatus(), 0);
        EXPECT_EQ(f.Wa().reader.recPosition, number);
        EXPECT_EQ(f.Host().Position(), static_cast<int64_t>(after)) << "its body skipped";
    }
}

TEST(HeaderPass, EachValueCellAndEofEndThePass) {
    // The cell records end the pass whatever their opcode's high byte; the
    // low byte decides (0x0101 ends it like the end-of-file record).
    for (uint16_t opcode : std::initializer_list<uint16_t>{0x0D, 0x0E, 0x0F, 0x10, 0x01, 0x0101, 0x010E}) {
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {3, 3});
        const size_t end = ws.Offset();
        ws.Raw(opcode, Bytes(7, 0)).Margins(-256, -256, -128, -192).Eof();
        OpenedFilter f(ws);
        EXPECT_EQ(f.OpenStatus(), 0) << opcode;
        EXPECT_EQ(f.Wa().reader.status, 0);
        EXPECT_EQ(f.Wa().reader.recPosition, end) << opcode;
        EXPECT_TRUE(f.Host().Records().empty()) << "records after the end are not read";
    }
}

TEST(HeaderPass, SkipsUnknownAndLongRecordsWhole) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3});
    ws.Raw(0x77, Bytes(300, 0x0B));          // an opcode no table names
    ws.Raw(0x0C, Bytes(5, 0));               // a blank cell
    ws.Raw(0x00, {0x20, 0x51});              // a second first record
    ws.Raw(0x99, Bytes(0x8000, 0x0B));       // past the signed 16-bit skip
    ws.Raw(0xFF, Bytes(0xFFFC, 0x0B));       // lands on its own header if skipped back
    ws.NamedRange("AFTER", {1, 1}, {2, 2});
    const size_t number = ws.Offset();
    ws.Number({0, 0}, 1).Eof();
    OpenedFilter f(ws);
    EXPECT_EQ(f.OpenStatus(), 0);
    EXPECT_EQ(f.Wa().reader.recPosition, number);
    const auto ranges = f.Host().NamedRanges();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[1].utf8, "AFTER");
}

TEST(HeaderPass, LengthPastTheEndOfTheFileEndsOnTheFailedSkip) {
    // The record FF 00 FC FF with the file ending inside its body: the skip
    // over the body leaves the file, and the open fails with its status.
    for (uint16_t length : std::initializer_list<uint16_t>{0xFFFC, 0x8000, 0xFFFF}) {
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {3, 3}).RawWithLength(0xFF, length, Bytes(16, 0));
        ws.Number({0, 0}, 1).Eof();
        RunResult r = RunAll(ws);
        EXPECT_EQ(r.openStatus, host::HOST_SEEK_OUTSIDE) << length;
        EXPECT_EQ(r.namedRanges.size(), 1u);
        EXPECT_EQ(r.liveBlocksAfterClose, 0u);
    }
}

TEST(HeaderPass, FileWithoutEofOrCellsEndsOnTheReadFailure) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3}).Raw(0x77, {1, 2, 3});
    RunResult r = RunAll(ws);
    EXPECT_EQ(r.openStatus, host::HOST_READ_PAST_END);
    // A record cut inside its header.
    ws.Raw(0x77, {1}).Truncate(3);
    r = RunAll(ws);
    EXPECT_EQ(r.openStatus, host::HOST_READ_PAST_END);
}

// The end-of-file record cut after its opcode, or inside its length word,
// still ends the sheet: the open of a sheet without cells, which ends there,
// and the conversion of one with a cell, whose pre-scan reads to it, both
// succeed. A cut inside the opcode is a failed read.
TEST(HeaderPass, EndOfFileOpcodeWithoutItsLengthEndsTheSheet) {
    struct Case {
        size_t cut;
        uint16_t status;
    };
    for (const Case& c : {Case{2, 0}, Case{1, 0}, Case{3, host::HOST_READ_PAST_END}}) {
        for (bool withCell : {false, true}) {
            Worksheet ws(1);
            ws.Bof().ActiveRange({0, 0}, {0, 0});
            if (withCell) ws.Number({0, 0}, 1);
            ws.Eof().Truncate(c.cut);
            RunResult r = RunAll(ws);
            EXPECT_EQ(r.openStatus, withCell ? 0 : c.status) << c.cut;
            if (withCell) {
                EXPECT_EQ(r.runStatus, c.status) << c.cut;
            }
            EXPECT_EQ(r.liveBlocksAfterClose, 0u);
        }
    }
}

TEST(HeaderPass, OpcodeIsMatchedOnItsLowByte) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3});
    Bytes field(16, 0);
    field[0] = 4;
    std::memcpy(&field[1], "HIGH", 4);
    Bytes body = field;
    for (Cell c : {Cell{1, 1}, Cell{2, 2}}) {
        const Bytes a = ws.Address(c);
        body.insert(body.end(), a.begin(), a.end());
    }
    ws.Raw(0x010B, body).Number({0, 0}, 1).Eof();
    OpenedFilter f(ws);
    ASSERT_EQ(f.OpenStatus(), 0);
    const auto ranges = f.Host().NamedRanges();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[1].utf8, "HIGH");
    ASSERT_EQ(ranges[1].ranges.size(), 1u);
    EXPECT_EQ(ranges[1].ranges[0].lastRow, 2);
}

TEST(HeaderPass, PasswordRefusesTheFileAndKeepsTheRangesReadBefore) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3}).NamedRange("BEFORE", {0, 0}, {1, 1});
    ws.Password().NamedRange("AFTER", {0, 0}, {1, 1}).Margins(-256, -256, -128, -192);
    ws.Number({0, 0}, 1).Eof();
    auto host = MakeConversion(ws);
    EXPECT_EQ(host->Open(), STATUS_PROTECTED_FILE);
    const auto ranges = host->NamedRanges();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[1].utf8, "BEFORE");
    EXPECT_TRUE(host->Records().empty()) << "nothing after the password record is read";
    EXPECT_EQ(host->Run(), STATUS_PROTECTED_FILE) << "the host does not convert it";
    EXPECT_EQ(host->Close(), 0);
    EXPECT_EQ(host->LiveBlocks(), 0u);
}

void MarkA(WorkArea& wa) { wa.reader.cellRow = 1; }
void MarkB(WorkArea& wa) { wa.reader.cellRow = 2; }

TEST(Dispatch, TakesTheLastRowOfTheLowByte) {
    constexpr DispatchEntry rows[] = {{0x25, MarkA}, {0x26, MarkA}, {0x25, MarkB}};
    constexpr DispatchTable table = MakeDispatchTable(rows);
    EXPECT_EQ(FindHandler(table, 0x25), &MarkB) << "the last row wins";
    EXPECT_EQ(FindHandler(table, 0x0125), &MarkB);
    EXPECT_EQ(FindHandler(table, 0xFF26), &MarkA);
    EXPECT_EQ(FindHandler(table, 0x27), &SkipRecordRest);
    EXPECT_EQ(FindHandler(table, 0x00), &SkipRecordRest);
    EXPECT_EQ(FindHandler(table, 0xFFFF), &SkipRecordRest);
}

}  // namespace
}  // namespace vwks::test
