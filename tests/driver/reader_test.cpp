// The record reader's bookkeeping, run on the WorkArea of an opened file.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/host_interface.h"
#include "driver/reader.h"
#include "support/test_host.h"

namespace vwks::test {
namespace {

// A version-1 file with a few records to read by hand; offsets are kept.
struct Fixture {
    Worksheet ws{1};
    size_t empty = 0, shortBody = 0, next = 0, threeBytes = 0, end = 0;
    Fixture() {
        // Eof comes before the records that are read by hand, so they lie past the sheet's own end
        // and a test reaches them by seeking to a kept offset. Each Raw record is a 4-byte header,
        // opcode word then length word, followed by its body; the offsets point at the header.
        ws.Bof().ActiveRange({0, 0}, {63, 99}).Eof();
        empty = ws.Offset();
        ws.Raw(0x55);
        shortBody = ws.Offset();
        ws.Raw(0x56, {1, 2, 3, 4});
        next = ws.Offset();
        ws.Raw(0x57, {9, 8});
        threeBytes = ws.Offset();
        ws.Raw(0x58, {0x41, 0x42, 0x43});
        end = ws.Offset();
        // The 0xEE must stay the last byte of the file: the failed-read test seeks to Size() - 1
        // and expects to find it there.
        ws.Raw(0x59, {0xEE});
    }
};

TEST(Reader, EmptyBodyLeavesNothingToSkip) {
    Fixture fx;
    OpenedFilter f(fx.ws);
    WorkArea& wa = f.Wa();
    f.Seek(static_cast<uint32_t>(fx.empty));
    EXPECT_EQ(ReadRecordHeader(wa), 0x55);
    EXPECT_EQ(wa.reader.recType, 0x55);
    // recOffset counts from the record's first header byte, so it is 4 once the header is read,
    // while recRemaining counts body bytes alone.
    EXPECT_EQ(wa.reader.recOffset, 4);
    EXPECT_EQ(wa.reader.recRemaining, 0);
    // Only the count after this point matters: with recRemaining at 0 SkipRecordRest has nowhere
    // to move, and the host must not be called for a move of 0 bytes.
    const uint32_t skips = f.Host().Counts().skips;
    SkipRecordRest(wa);
    EXPECT_EQ(f.Host().Position(), static_cast<int64_t>(fx.shortBody));
    EXPECT_EQ(f.Host().Counts().skips, skips) << "no move is asked for";
    EXPECT_EQ(ReadRecordHeader(wa), 0x56);
}

TEST(Reader, OverReadOfAShortBodyIsSkippedBack) {
    Fixture fx;
    OpenedFilter f(fx.ws);
    WorkArea& wa = f.Wa();
    f.Seek(static_cast<uint32_t>(fx.shortBody));
    ReadRecordHeader(wa);
    EXPECT_EQ(ReadWord(wa), 0x0201);
    EXPECT_EQ(ReadWord(wa), 0x0403);
    // The two words before used up the 4 body bytes. The reader does not stop a word read at the
    // body's end, so this one takes 2 bytes of the following header: recRemaining goes from 4 to
    // -2 and recOffset from 4 to 10. SkipRecordRest then moves by the negative rest, 2 bytes back.
    EXPECT_EQ(ReadWord(wa), 0x0057) << "the next record's opcode";
    EXPECT_EQ(wa.reader.recRemaining, -2);
    EXPECT_EQ(wa.reader.recOffset, 10);
    SkipRecordRest(wa);
    EXPECT_EQ(wa.reader.recRemaining, 0);
    EXPECT_EQ(f.Host().Position(), static_cast<int64_t>(fx.next));
    EXPECT_EQ(ReadRecordHeader(wa), 0x57);
    EXPECT_EQ(wa.reader.recRemaining, 2);
    // Back to this record's first header byte, and read it again.
    SkipBytes(wa, -wa.reader.recOffset);
    EXPECT_EQ(ReadRecordHeader(wa), 0x57);
}

TEST(Reader, ReadBytesStopsWhenTheBodyIsUsedUp) {
    Fixture fx;
    OpenedFilter f(fx.ws);
    WorkArea& wa = f.Wa();
    f.Seek(static_cast<uint32_t>(fx.threeBytes));
    ReadRecordHeader(wa);
    uint8_t buffer[16];
    // The fill value shows which bytes ReadBytes wrote. It is asked for 15 with 3 left in the
    // body, so bytes 0 to 2 change and the rest keep 0x77.
    std::memset(buffer, 0x77, sizeof buffer);
    ReadBytes(wa, buffer, 15);
    EXPECT_EQ(wa.reader.recRemaining, 0);
    EXPECT_EQ(buffer[0], 0x41);
    EXPECT_EQ(buffer[2], 0x43);
    EXPECT_EQ(buffer[3], 0x77) << "no terminator is written";
    EXPECT_EQ(f.Host().Position(), static_cast<int64_t>(fx.end));

    // After an over-read the body counts as used up: nothing more is read.
    f.Seek(static_cast<uint32_t>(fx.next));
    ReadRecordHeader(wa);
    // The word takes both body bytes of record 0x57 and the byte after it belongs to the next
    // header, which leaves recRemaining at -1. ReadBytes has to treat a negative rest like 0 and
    // not as a large unsigned count.
    ReadWord(wa);
    ReadByte(wa);
    ASSERT_EQ(wa.reader.recRemaining, -1);
    const uint32_t reads = f.Host().Counts().reads;
    ReadBytes(wa, buffer, 15);
    EXPECT_EQ(f.Host().Counts().reads, reads);
    EXPECT_EQ(wa.reader.recRemaining, -1);
}

// What a read of count body bytes leaves behind.
struct AfterRead {
    // The whole 16-byte buffer, including the bytes the read left at their fill value, so a write
    // past the requested count also makes two results differ.
    Bytes bytes;
    int32_t remaining;
    uint16_t status, readFailure;
    uint8_t recordReadFailed;
    int64_t position;
    bool operator==(const AfterRead&) const = default;
};

// ReadBytes reads in groups of four where the body holds them; a file cut
// anywhere in the body gives what reading byte by byte gives: the
// same bytes (0 for those not read), bookkeeping, status, kept failure and
// host position. (One conversion is bound at a time: the two runs follow
// each other.)
TEST(Reader, ReadBytesInGroupsGivesWhatSingleReadsGive) {
    // Eleven bytes make two groups of four and three bytes over, so both the grouped reads and the
    // remainder are exercised.
    const Bytes body = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3}).Eof();
    const size_t at = ws.Offset();
    ws.Raw(0x58, body);
    const auto read = [&](const Bytes& file, uint16_t count, bool grouped) {
        OpenedFilter f(file, LinkedSettings());
        WorkArea& wa = f.Wa();
        f.Seek(static_cast<uint32_t>(at));
        ReadRecordHeader(wa);
        uint8_t out[16];
        std::memset(out, 0x77, sizeof out);
        if (grouped) {
            ReadBytes(wa, out, count);
        } else {
            // ReadByte itself would run on into whatever follows the body, so the loop carries the
            // limit that ReadBytes applies inside: stop at count or when the body is used up.
            for (uint16_t i = 0; i < count && wa.reader.recRemaining > 0; ++i) out[i] = ReadByte(wa);
        }
        return AfterRead{Bytes(out, out + sizeof out), wa.reader.recRemaining, wa.reader.status,
                         wa.reader.readFailure, wa.reader.recordReadFailed, f.Host().Position()};
    };
    for (size_t cut = 0; cut <= body.size(); ++cut) {
        Bytes file = ws.Build();
        // The 4 header bytes stay, and the header still announces 11 body bytes although only cut
        // of them are in the file. With cut 6 and count 8 the second group lacks two bytes, yet
        // both runs must leave 1 to 6, then 0, 0, then the fill value.
        file.resize(at + 4 + cut);
        // Counts 12 and 13 ask for more than the body holds; 13 still fits the 16-byte buffer.
        for (uint16_t count = 0; count <= body.size() + 2; ++count) {
            SCOPED_TRACE(testing::Message() << "cut " << cut << ", count " << count);
            const AfterRead single = read(file, count, false);
            EXPECT_TRUE(read(file, count, true) == single);
        }
    }
}

TEST(Reader, FailedReadsYieldZeroAndTheNextGoodReadClearsTheStatus) {
    Fixture fx;
    OpenedFilter f(fx.ws);
    WorkArea& wa = f.Wa();
    f.Seek(static_cast<uint32_t>(fx.ws.Size() - 1));
    EXPECT_EQ(ReadWord(wa), 0) << "one byte left: the read fails";
    EXPECT_EQ(wa.reader.status, host::HOST_READ_PAST_END);
    // The failed word read did not use up the last byte, so the byte read still gets it, and its
    // success sets status back to 0. A caller that needs to know about a failure must therefore
    // look at status before the next read.
    EXPECT_EQ(ReadByte(wa), 0xEE);
    EXPECT_EQ(wa.reader.status, 0);
    EXPECT_EQ(ReadByte(wa), 0);
    EXPECT_NE(wa.reader.status, 0);
    // The failed value is 0 even where the host leaves its variable alone.
    f.Host().FailRead({f.Host().Counts().reads + 1});
    // The seek is not counted as a read, so the injected failure meets the word read below. A good
    // read here would give the opcode 0x58, which tells the forced 0 apart from file data.
    f.Seek(static_cast<uint32_t>(fx.threeBytes));
    EXPECT_EQ(ReadWord(wa), 0);
    EXPECT_EQ(wa.reader.status, host::HOST_INJECTED_READ);
}

// A header takes two reads, and a good read clears status, as the test before shows.
// ReadRecordHeader therefore has to keep the opcode's failure over a length read that succeeds, or
// its caller would take the returned 0 for a real opcode.
TEST(Reader, FailedOpcodeReadIsNotHiddenByTheLengthRead) {
    Fixture fx;
    OpenedFilter f(fx.ws);
    WorkArea& wa = f.Wa();
    f.Seek(static_cast<uint32_t>(fx.next));
    f.Host().FailRead({f.Host().Counts().reads + 1});
    EXPECT_EQ(ReadRecordHeader(wa), 0);
    EXPECT_EQ(wa.reader.status, host::HOST_INJECTED_READ);
}

TEST(Reader, SkipsOfAnyLengthMoveInPieces) {
    // A body longer than the host's signed 16-bit skip, then a record.
    Worksheet ws(1);
    ws.Bof().Eof();
    const size_t big = ws.Offset();
    ws.Raw(0x77, Bytes(0xFFFC, 0x01));
    const size_t after = ws.Offset();
    ws.Raw(0x78, {5});
    OpenedFilter f(ws);
    WorkArea& wa = f.Wa();
    f.Seek(static_cast<uint32_t>(big));
    ReadRecordHeader(wa);
    // 0xFFFC is 65532, which a signed 16-bit field would hold as -4, turning the skip forward into
    // a skip back.
    EXPECT_EQ(wa.reader.recRemaining, 0xFFFC);
    SkipRecordRest(wa);
    EXPECT_EQ(f.Host().Position(), static_cast<int64_t>(after));
    // Header and body together make 65536, one more than 16 bits can count, so recOffset has to be
    // wider than that.
    EXPECT_EQ(wa.reader.recOffset, 0xFFFC + 4);
    EXPECT_EQ(ReadRecordHeader(wa), 0x78);
    // And back over all of it to the big record's header.
    SkipBytes(wa, -(0xFFFC + 4 + 4));
    // The move back covers the 65532 body bytes, the big record's header and the header of 0x78
    // just read, 65540 in all. That is more than two skips of -32768 reach, so at least three
    // pieces are needed.
    EXPECT_EQ(f.Host().Position(), static_cast<int64_t>(big));
    EXPECT_EQ(ReadRecordHeader(wa), 0x77);
}

// The filter keeps the file position through every read, skip and move
// that succeeds, and asks the host only once a call has failed.
TEST(Reader, KnowsThePositionUntilACallFails) {
    Fixture fx;
    OpenedFilter f(fx.ws);
    WorkArea& wa = f.Wa();
    // The steps run in order on one filter, each starting where the one before left the file, so
    // they cannot be reordered freely. A lambda without captures converts to the plain function
    // pointer, which is why the WorkArea and the fixture come in as arguments.
    struct Step {
        const char* name;
        void (*run)(WorkArea&, const Fixture&);
        bool asksHost;
    };
    const Step steps[] = {
        {"set-position", [](WorkArea& w, const Fixture& x) { SeekPosition(w, static_cast<uint32_t>(x.shortBody)); }, false},
        {"header", [](WorkArea& w, const Fixture&) { ReadRecordHeader(w); }, false},
        {"over-read", [](WorkArea& w, const Fixture&) { ReadDword(w); ReadWord(w); ReadByte(w); }, false},
        {"skip back", [](WorkArea& w, const Fixture&) { SkipRecordRest(w); }, false},
        {"header and bytes", [](WorkArea& w, const Fixture&) {
             ReadRecordHeader(w);
             uint8_t two[2];
             ReadBytes(w, two, 2);
         }, false},
        {"into a record", [](WorkArea& w, const Fixture& x) {
             SeekIntoRecord(w, static_cast<uint32_t>(x.threeBytes), 0x58, 3, 1);
         }, false},
        {"skip forward", [](WorkArea& w, const Fixture&) { SkipBytes(w, 2); }, false},
        {"a read past the end", [](WorkArea& w, const Fixture&) {
             ReadRecordHeader(w);
             ReadByte(w);
             // This read finds too few bytes and fails. After a failed call the filter no longer
             // vouches for its own position, so the next TellPosition has to ask.
             ReadDword(w);
         }, true},
        {"header again", [](WorkArea& w, const Fixture& x) {
             // SeekPosition sets an absolute place, which makes the position known again after the
             // failure.
             SeekPosition(w, static_cast<uint32_t>(x.end));
             ReadRecordHeader(w);
         }, false},
    };
    uint32_t position = 0;
    ASSERT_TRUE(TellPosition(wa, position));
    for (const Step& step : steps) {
        step.run(wa, fx);
        // Taken after the step has run, so only what TellPosition itself asks is counted, not
        // calls the step may have made.
        const uint32_t asked = f.Host().Counts().getPositions;
        ASSERT_TRUE(TellPosition(wa, position)) << step.name;
        EXPECT_EQ(position, static_cast<uint32_t>(f.Host().Position())) << step.name;
        EXPECT_EQ(f.Host().Counts().getPositions - asked, step.asksHost ? 1u : 0u) << step.name;
    }
}

// The walk takes the header a formula's handler left unread instead of
// moving back and reading it again: the bookkeeping must be what the move
// and the read leave, and nothing else may have moved the file since.
TEST(Reader, AnUnreadHeaderIsTakenAsReadingItAgainLeavesIt) {
    struct Case {
        const char* name;
        void (*between)(WorkArea&, const Fixture&);
        bool taken;
    };
    const Case cases[] = {
        {"nothing", [](WorkArea&, const Fixture&) {}, true},
        {"a mark restored", [](WorkArea& w, const Fixture& x) {
             // MarkPlace and RestorePlace have to carry the unread header along with the position:
             // the reads in between belong to another record, and afterwards the header must still
             // be there to take. The ASSERT macros leave only this lambda, not the test.
             ReaderMark mark{};
             ASSERT_TRUE(MarkPlace(w, mark));
             SeekPosition(w, static_cast<uint32_t>(x.threeBytes));
             ReadRecordHeader(w);
             ReadByte(w);
             ASSERT_TRUE(RestorePlace(w, mark));
         }, true},
        {"a byte read", [](WorkArea& w, const Fixture&) { ReadByte(w); }, false},
        {"the skip back", [](WorkArea& w, const Fixture&) { SkipRecordRest(w); }, false},
        {"a move elsewhere", [](WorkArea& w, const Fixture& x) {
             SeekPosition(w, static_cast<uint32_t>(x.threeBytes));
         }, false},
        {"another header read", [](WorkArea& w, const Fixture&) {
             // This ends at the same file position as the untouched case, 4 bytes past the start
             // of record 0x57, but the header has now been read in the normal way. Position alone
             // therefore cannot decide whether an unread header is pending.
             SkipRecordRest(w);
             ReadRecordHeader(w);
         }, false},
    };
    Fixture fx;
    for (const Case& c : cases) {
        OpenedFilter f(fx.ws);
        WorkArea& wa = f.Wa();
        f.Seek(static_cast<uint32_t>(fx.shortBody));
        // The same order of calls as a formula's handler: its own header, its whole body, then the
        // header of the record after it, which turns out not to be its string result and is handed
        // back.
        ReadRecordHeader(wa);
        ReadBytes(wa, wa.formulaBuffer, 4);
        ReadRecordHeader(wa);
        ASSERT_EQ(wa.reader.recType, 0x57) << c.name;
        UnreadRecordHeader(wa);
        c.between(wa, fx);
        // A copy for comparing after a refusal: TakeUnreadHeader must then change nothing, because
        // the caller falls back on SkipRecordRest, which relies on recRemaining to find the way to
        // the next header.
        const ReaderState before = wa.reader;
        const auto calls = f.Host().Counts();
        uint32_t at = 0;
        ASSERT_EQ(TakeUnreadHeader(wa, at), c.taken) << c.name;
        if (!c.taken) {
            EXPECT_EQ(wa.reader.recOffset, before.recOffset) << c.name << ": unchanged";
            EXPECT_EQ(wa.reader.recRemaining, before.recRemaining) << c.name;
            EXPECT_EQ(wa.reader.positionBase, before.positionBase) << c.name;
            continue;
        }
        // The gain of taking the header is that the host is called neither for a move nor for a
        // read.
        EXPECT_EQ(f.Host().Counts().reads, calls.reads) << c.name;
        EXPECT_EQ(f.Host().Counts().skips, calls.skips) << c.name;
        // The offset handed out is that of the record's first header byte, while the file itself
        // stands 4 bytes further on, at the body.
        EXPECT_EQ(at, static_cast<uint32_t>(fx.next)) << c.name;
        EXPECT_EQ(wa.reader.recType, 0x57) << c.name;
        EXPECT_EQ(wa.reader.recOffset, 4) << c.name;
        EXPECT_EQ(wa.reader.recRemaining, 2) << c.name;
        EXPECT_EQ(wa.reader.status, 0) << c.name;
        uint32_t position = 0;
        ASSERT_TRUE(TellPosition(wa, position)) << c.name;
        EXPECT_EQ(position, static_cast<uint32_t>(f.Host().Position())) << c.name;
        EXPECT_EQ(position, static_cast<uint32_t>(fx.next + 4)) << c.name;
        EXPECT_EQ(ReadWord(wa), 0x0809) << c.name << ": the body follows";
    }
}

TEST(Reader, AHeaderReadWhereThePositionIsNotKnownIsReadAgain) {
    Fixture fx;
    OpenedFilter f(fx.ws);
    WorkArea& wa = f.Wa();
    f.Seek(static_cast<uint32_t>(fx.next));
    // With no known position the offset that TakeUnreadHeader has to return cannot be worked out,
    // so it refuses. The bookkeeping still allows the ordinary way: SkipRecordRest goes back over
    // the 4 header bytes and the record can be read again.
    wa.reader.positionKnown = 0;
    ReadRecordHeader(wa);
    UnreadRecordHeader(wa);
    uint32_t at = 0;
    EXPECT_FALSE(TakeUnreadHeader(wa, at));
    SkipRecordRest(wa);
    EXPECT_EQ(f.Host().Position(), static_cast<int64_t>(fx.next));
}

TEST(Reader, CellAddressesInBothLayouts) {
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        Worksheet ws(version);
        ws.Bof().Eof();
        const size_t at = ws.Offset();
        // Column, page and both bytes of the row differ, so fields read in the wrong order or a
        // swapped row show up. The rest of 0 checked below proves that the address takes exactly
        // the bytes its layout has.
        ws.Raw(0x60, ws.Address({0x12, 0x3456, 0x07}));
        OpenedFilter f(ws);
        f.Seek(static_cast<uint32_t>(at));
        ReadRecordHeader(f.Wa());
        CellAddress a{};
        ReadCellAddress(f.Wa(), a);
        EXPECT_EQ(a.column, 0x12);
        EXPECT_EQ(a.row, 0x3456);
        EXPECT_EQ(a.page, 0x07);
        EXPECT_EQ(f.Wa().reader.recRemaining, 0);
    }
}

struct ExtentCase {
    Cell cell;
    uint16_t inside;
};

TEST(Reader, CellHeaderReportsWhetherTheCellLiesInTheExtent) {
    // Extent: rows 0..99, columns 0..63.
    const ExtentCase cases[] = {
        {{0, 0, 0}, 1},   {{63, 99, 0}, 1},  {{0x41, 5, 0}, 0},
        {{64, 5, 0}, 0},  {{5, 100, 0}, 0},  {{5, 5, 3}, 1},  // another page: not tested
    };
    for (int version : {1, 2}) {
        for (const ExtentCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "version " << version << " col " << c.cell.col
                                            << " row " << c.cell.row << " page " << c.cell.page);
            Worksheet ws(version);
            ws.Bof().Eof();
            const size_t at = ws.Offset();
            ws.Blank(c.cell, version == 1 ? 0x72 : 0x1234);
            OpenedFilter f(ws);
            WorkArea& wa = f.Wa();
            // Set by hand after the open, replacing the extent it left, so the cases do not depend
            // on an active range record.
            wa.firstRow = 0;
            wa.lastRow = 99;
            wa.firstCol = 0;
            wa.lastCol = 63;
            f.Seek(static_cast<uint32_t>(at));
            ReadRecordHeader(wa);
            // A value neither version writes: still finding 0xAA after a version 2 header shows
            // that the format argument was left alone.
            uint8_t format = 0xAA;
            EXPECT_EQ(ReadCellHeader(wa, format), c.inside);
            // The address is stored for cells outside the extent too; the return value alone tells
            // the caller to leave the cell out.
            EXPECT_EQ(wa.reader.cellCol, c.cell.col);
            EXPECT_EQ(wa.reader.cellRow, c.cell.row);
            EXPECT_EQ(wa.reader.cellPage, c.cell.page);
            EXPECT_EQ(format, version == 1 ? 0x72 : 0xAA);
            // Version 2 leaves the style word to the cell's own handler.
            EXPECT_EQ(wa.reader.recRemaining, version == 1 ? 0 : 2);
        }
    }
}

TEST(Reader, CellHeaderBoundsAreInclusiveOnAnOffsetExtent) {
    Worksheet ws(1);
    ws.Bof().Eof();
    std::vector<size_t> at;
    for (Cell c : {Cell{9, 19}, Cell{10, 20}, Cell{12, 30}, Cell{13, 30}, Cell{12, 31}}) {
        at.push_back(ws.Offset());
        ws.Blank(c);
    }
    OpenedFilter f(ws);
    WorkArea& wa = f.Wa();
    wa.firstRow = 20;
    wa.lastRow = 30;
    wa.firstCol = 10;
    wa.lastCol = 12;
    // In order: below both lower bounds, the low corner, the high corner, one column too far, one
    // row too far. The last two break a single bound each, so a missing column or row test would
    // show.
    const uint16_t expected[] = {0, 1, 1, 0, 0};
    for (size_t i = 0; i < at.size(); ++i) {
        f.Seek(static_cast<uint32_t>(at[i]));
        ReadRecordHeader(wa);
        uint8_t format = 0;
        EXPECT_EQ(ReadCellHeader(wa, format), expected[i]) << i;
    }
}

}  // namespace
}  // namespace vwks::test
