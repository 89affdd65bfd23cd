// The reference host's records and services, seen as a filter sees them: a
// probe entry stands in for the filter and calls the services through the
// DriverBlock.
#include <gtest/gtest.h>

#include <initializer_list>

#include <unistd.h>

#include <cstring>
#include <functional>

#include "support/test_host.h"

namespace vwks::test {
namespace {

// Copies the value out with memcpy because many record fields stand at unaligned offsets, such as
// a pointer at 34 or 11, where dereferencing a cast pointer would be undefined. Nothing checks the
// offset, so the caller must keep offset + sizeof(T) inside the record.
template <typename T>
T Field(const void* base, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
    return value;
}

// Takes two loads: the pointer at DriverBlock +34 leads to the service table, and the slot at the
// given byte offset holds the function pointer. Slots are 8 bytes wide, so offset 48 is the
// seventh. Fn must match the service's real signature, since the bytes are simply reinterpreted as
// that type.
template <typename Fn>
Fn Service(uint8_t* db, size_t offset) {
    return Field<Fn>(Field<uint8_t*>(db, 34), offset);
}

using GetPositionFn = uint16_t (*)(uint64_t, uint32_t*, uint16_t);
using SetPositionFn = uint16_t (*)(uint64_t, uint32_t, uint16_t);
using ReadByteFn = uint16_t (*)(uint64_t, uint8_t*);
using ReadWordFn = uint16_t (*)(uint64_t, uint16_t*);
using ReadDwordFn = uint16_t (*)(uint64_t, uint32_t*);
using SkipFn = uint16_t (*)(uint64_t, int16_t);
using ZeroFn = void (*)(void*, uint16_t);
using WriteRecordFn = uint16_t (*)(uint8_t*, uint16_t, uint16_t, uint16_t);
using CopyBytesFn = void (*)(void*, const void*, uint16_t);
using CompareBytesFn = int16_t (*)(const void*, const void*, uint16_t);
using CharacterFn = uint16_t (*)(uint8_t*, uint16_t);
using AllocateFn = uint16_t (*)(void**, uint16_t);
using ReleaseFn = uint16_t (*)(void**, void*);
using CompleteFontFn = void (*)(uint8_t*);
using UnitLengthFn = uint16_t (*)(const uint16_t*);
using CopyUnitsFn = void (*)(uint16_t*, const uint16_t*, uint16_t);
using DigitsFn = void (*)(uint32_t, uint16_t*, uint16_t);

// The probe: the test's body runs as the filter's open entry.
std::function<void(uint8_t*)> gProbe;
// The entry is a plain function, which cannot carry captures, so it reaches the test's body
// through gProbe. It returns 0 whatever the body found; failures inside the body are reported by
// its own EXPECT lines and not by the status of Open.
uint16_t ProbeEntry(uint8_t* driverBlock) {
    gProbe(driverBlock);
    return 0;
}

// Runs body as the filter over the given input.
std::unique_ptr<host::Conversion> Probe(const Bytes& input, std::function<void(uint8_t*)> body,
                                        uint16_t codePage = 437) {
    host::HostSettings settings;
    settings.entry = &ProbeEntry;
    settings.codePage = codePage;
    auto host = std::make_unique<host::Conversion>(settings);
    host->SetInputBytes(input);
    // The body has to be in place before Open, because Open is what calls the entry. The returned
    // host stays alive, so that a test can look at its counts, records and violations afterwards.
    gProbe = std::move(body);
    EXPECT_EQ(host->Open(), 0);
    return host;
}

// The 64-bit value at DriverBlock +42 is what each file service expects as its first argument; the
// tests add 1 to it to make a foreign handle.
uint64_t Handle(uint8_t* db) { return Field<uint64_t>(db, 42); }

// Checks the records straight after construction, without calling Open, so the values seen are
// those that the constructor sets from the settings.
TEST(ReferenceHost, RecordsHaveTheirLayoutAndOnlyNamedServicesAreSet) {
    host::HostSettings settings;
    settings.formatId = 838;
    settings.codePage = 932;
    settings.optionWord = 0x100;
    host::Conversion host(settings);
    uint8_t* db = host.DriverBlock();
    const uint8_t* format = Field<uint8_t*>(db, 18);
    EXPECT_EQ(Field<uint16_t>(format, 32), 838);
    EXPECT_EQ(Field<uint16_t>(format, 38), 932);
    EXPECT_EQ(Field<uint32_t>(Field<uint8_t*>(db, 26), 34), 0x100u);
    const uint8_t* output = Field<uint8_t*>(db, 2);
    // The output header's data pointer, at +4, must lead to the same buffer that OutputData
    // returns, since the filter writes through one and the tests read through the other.
    EXPECT_EQ(Field<uint8_t*>(output, 4), host.OutputData());
    // The buffer is checked over 1090 bytes, the length just below the 1091 that the write service
    // refuses in a later test.
    for (size_t i = 0; i < 1090; ++i) ASSERT_EQ(host.OutputData()[i], 0);
    EXPECT_EQ(Field<void*>(db, 58), nullptr);
    EXPECT_EQ(Field<void*>(db, 98), nullptr);
    EXPECT_EQ(Field<uint16_t>(db, 106), 0);

    const uint8_t* dateTime = Field<uint8_t*>(db, 10);
    const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    for (size_t m = 0; m < 12; ++m) {
        // The month name pointers start at +11 and follow every 8 bytes, so December's is at 11 +
        // 8 * 11 = 99.
        const char16_t* name = Field<const char16_t*>(dateTime, 11 + 8 * m);
        EXPECT_EQ(host::Utf16ToUtf8(name), months[m]);
    }

    // Byte offsets of the 17 slots that must be set. The table spans 392 bytes, or 49 slots, and
    // the other 32 must be null, so a service added to or dropped from the host has to be changed
    // here too.
    const size_t named[] = {16, 24, 48, 80, 112, 120, 144, 168, 192, 240, 256, 280, 288, 328, 360, 368, 384};
    const uint8_t* table = Field<uint8_t*>(db, 34);
    for (size_t slot = 0; slot < 392; slot += 8) {
        const bool isNamed = std::find(std::begin(named), std::end(named), slot) != std::end(named);
        EXPECT_EQ(Field<void*>(table, slot) != nullptr, isNamed) << "slot +" << slot;
    }
}

// The file services over bytes and over a file hold the same contract.
void CheckFileServices(host::Conversion& host) {
    // Expects the host's input to be the bytes 1 to 8, as each expected value and position below
    // follows from them. The probe runs only when Open is called at the end.
    gProbe = [](uint8_t* db) {
        const uint64_t h = Handle(db);
        uint8_t b = 0;
        uint16_t w = 0;
        uint32_t d = 0, position = 99;
        EXPECT_EQ(Service<ReadByteFn>(db, 48)(h, &b), 0);
        EXPECT_EQ(b, 0x01);
        EXPECT_EQ(Service<ReadWordFn>(db, 80)(h, &w), 0);
        // The bytes 02 03 read as a word give 0x0302, low byte first.
        EXPECT_EQ(w, 0x0302);
        EXPECT_EQ(Service<ReadDwordFn>(db, 112)(h, &d), 0);
        EXPECT_EQ(d, 0x07060504u);
        Service<GetPositionFn>(db, 16)(h, &position, 1);
        // One byte, one word and one dword have been read: 1 + 2 + 4 = 7.
        EXPECT_EQ(position, 7u);
        // One byte is left: a word read fails and leaves its variable alone.
        w = 0xBEEF;
        // A read that does not fit must leave the position alone as well. After this word and the
        // dword below have failed at position 7, the byte read still finds 0x08.
        EXPECT_NE(Service<ReadWordFn>(db, 80)(h, &w), 0);
        EXPECT_EQ(w, 0xBEEF);
        d = 0xCAFE;
        EXPECT_NE(Service<ReadDwordFn>(db, 112)(h, &d), 0);
        EXPECT_EQ(d, 0xCAFEu);
        EXPECT_EQ(Service<ReadByteFn>(db, 48)(h, &b), 0);
        EXPECT_EQ(b, 0x08);
        b = 0x55;
        EXPECT_NE(Service<ReadByteFn>(db, 48)(h, &b), 0);
        EXPECT_EQ(b, 0x55);
        // A signed skip back, then forward.
        EXPECT_EQ(Service<SkipFn>(db, 120)(h, -8), 0);
        EXPECT_EQ(Service<ReadByteFn>(db, 48)(h, &b), 0);
        EXPECT_EQ(b, 0x01);
        // A skip before the start makes the next read fail, until a set-position.
        Service<SkipFn>(db, 120)(h, -5);
        // The byte read before left the position at 1, so the skip of -5 aims at -4. The failure
        // is asserted on the read; the status of the skip itself is not tested.
        EXPECT_NE(Service<ReadByteFn>(db, 48)(h, &b), 0);
        // The position is absolute and counts from 0, so 3 selects the fourth byte, and setting it
        // makes reads work again after the failed one.
        Service<SetPositionFn>(db, 24)(h, 3, 1);
        EXPECT_EQ(Service<ReadByteFn>(db, 48)(h, &b), 0);
        EXPECT_EQ(b, 0x04);
        // Past the end, likewise.
        Service<SetPositionFn>(db, 24)(h, 1000, 1);
        EXPECT_NE(Service<ReadByteFn>(db, 48)(h, &b), 0);
        Service<SetPositionFn>(db, 24)(h, 0, 1);
        // From 0 a skip of 9 goes one beyond the end position 8, which shows that skips can pass
        // the end just as set-position can.
        Service<SkipFn>(db, 120)(h, 9);
        EXPECT_NE(Service<ReadByteFn>(db, 48)(h, &b), 0);
        // A foreign handle is refused.
        EXPECT_NE(Service<ReadByteFn>(db, 48)(h + 1, &b), 0);
    };
    EXPECT_EQ(host.Open(), 0);
    // Exactly one violation also means that the failed reads and the skips out of range are not
    // counted as breaches of the interface.
    ASSERT_EQ(host.Violations().size(), 1u) << "the foreign handle";
}

TEST(ReferenceHost, FileServicesOverBytesAndOverAFile) {
    const Bytes input = {1, 2, 3, 4, 5, 6, 7, 8};
    host::HostSettings settings;
    settings.entry = &ProbeEntry;
    {
        host::Conversion host(settings);
        host.SetInputBytes(input);
        CheckFileServices(host);
    }
    // mkstemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/vwks-host-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fd);
    {
        host::Conversion host(settings);
        ASSERT_TRUE(host.SetInputFile(path));
        CheckFileServices(host);
    }
    // The file is removed only after the block above has ended and destroyed the host that reads
    // it.
    unlink(path);
    host::Conversion missing(settings);
    EXPECT_FALSE(missing.SetInputFile("/nonexistent/file.wks"));
    // A refused SetInputFile leaves the host without input, and Open then says so with a status of
    // its own.
    EXPECT_EQ(missing.Open(), host::HOST_NO_INPUT);
}

// Every file service, called with another handle, with a position mode
// other than 1, or outside the filter's entries: refused or served exactly
// as the interface says, each breach noted once.
TEST(ReferenceHost, FileServicesRefuseForeignHandlesAndNoteBadModes) {
    host::HostSettings settings;
    settings.entry = &ProbeEntry;
    host::Conversion host(settings);
    host.SetInputBytes({1, 2, 3, 4, 5, 6, 7, 8});
    // Kept so that the services can be called again after Open has returned; the pointer is usable
    // there because the host is still alive.
    uint8_t* driverBlock = nullptr;
    gProbe = [&driverBlock](uint8_t* db) {
        driverBlock = db;
        const uint64_t other = Handle(db) + 1;
        uint8_t b = 0x55;
        uint16_t w = 0x5555;
        uint32_t d = 0x55555555, position = 99;
        // All six calls with the foreign handle must be refused before they touch their output, so
        // the variables hold patterns that the input could not produce.
        EXPECT_EQ(Service<ReadByteFn>(db, 48)(other, &b), host::HOST_BAD_CALL);
        EXPECT_EQ(Service<ReadWordFn>(db, 80)(other, &w), host::HOST_BAD_CALL);
        EXPECT_EQ(Service<ReadDwordFn>(db, 112)(other, &d), host::HOST_BAD_CALL);
        EXPECT_EQ(Service<SkipFn>(db, 120)(other, 2), host::HOST_BAD_CALL);
        EXPECT_EQ(Service<SetPositionFn>(db, 24)(other, 2, 1), host::HOST_BAD_CALL);
        EXPECT_EQ(Service<GetPositionFn>(db, 16)(other, &position, 1), host::HOST_BAD_CALL);
        EXPECT_EQ(b, 0x55);
        EXPECT_EQ(w, 0x5555);
        EXPECT_EQ(d, 0x55555555u);
        EXPECT_EQ(position, 99u);
        // A bad mode is noted, and the call still served.
        EXPECT_EQ(Service<SetPositionFn>(db, 24)(Handle(db), 6, 0), 0);
        // Mode 2 is a breach, yet the position set by the call above, itself made with mode 0, is
        // still delivered.
        EXPECT_EQ(Service<GetPositionFn>(db, 16)(Handle(db), &position, 2), 0);
        EXPECT_EQ(position, 6u);
        EXPECT_EQ(Service<ReadWordFn>(db, 80)(Handle(db), &w), 0);
        // Position 6 holds the bytes 07 08. The earlier refused skip and set-position would have
        // led elsewhere had they moved anything.
        EXPECT_EQ(w, 0x0807);
    };
    EXPECT_EQ(host.Open(), 0);
    // Six foreign handles and two bad modes make eight.
    EXPECT_EQ(host.Violations().size(), 8u);
    // The counters take in only calls that were served: the one word read, and the set and get
    // calls with bad modes. The refused calls leave them alone, hence no skips at all.
    EXPECT_EQ(host.Counts().reads, 1u);
    EXPECT_EQ(host.Counts().skips, 0u);
    EXPECT_EQ(host.Counts().setPositions, 1u);
    EXPECT_EQ(host.Counts().getPositions, 1u);
    // Outside the filter's entries no conversion is active: refused, not noted.
    uint8_t b = 0;
    const uint64_t h = Handle(driverBlock);
    // Even the right handle is refused here, since Open has returned and the filter is no longer
    // being run.
    EXPECT_EQ(Service<ReadByteFn>(driverBlock, 48)(h, &b), host::HOST_BAD_CALL);
    EXPECT_EQ(Service<SkipFn>(driverBlock, 120)(h, 1), host::HOST_BAD_CALL);
    EXPECT_EQ(Service<SetPositionFn>(driverBlock, 24)(h, 1, 1), host::HOST_BAD_CALL);
    EXPECT_EQ(Service<CharacterFn>(driverBlock, 256)(driverBlock, 0x41),
              host::Conversion::kReplacementCharacter);
    EXPECT_EQ(host.Violations().size(), 8u);
}

TEST(ReferenceHost, ReadFaultsFailTheChosenRead) {
    host::HostSettings settings;
    settings.entry = &ProbeEntry;
    host::Conversion host(settings);
    host.SetInputBytes({1, 2, 3, 4});
    // Faults are numbered from 1, so this fails the second read and no other; the third read below
    // succeeds.
    host.FailRead({2});
    gProbe = [](uint8_t* db) {
        uint8_t b = 0x77;
        EXPECT_EQ(Service<ReadByteFn>(db, 48)(Handle(db), &b), 0);
        // The variable is set back to 0x77 because the first read stored 1 in it; without this the
        // check that the failed read wrote nothing would prove less.
        b = 0x77;
        EXPECT_EQ(Service<ReadByteFn>(db, 48)(Handle(db), &b), host::HOST_INJECTED_READ);
        EXPECT_EQ(b, 0x77);
        EXPECT_EQ(Service<ReadByteFn>(db, 48)(Handle(db), &b), 0);
        EXPECT_EQ(b, 2) << "the failed read did not move";
    };
    EXPECT_EQ(host.Open(), 0);
}

TEST(ReferenceHost, MemoryServicesAccountForEveryBlock) {
    auto host = Probe({}, [](uint8_t* db) {
        auto allocate = Service<AllocateFn>(db, 280);
        auto release = Service<ReleaseFn>(db, 288);
        // The variable may stand at an odd address.
        alignas(8) uint8_t slots[32] = {};
        // Three bytes past an 8-aligned start, so the service must store and clear the pointer
        // without assuming alignment. The test reads it back through Field for the same reason.
        void** odd = reinterpret_cast<void**>(slots + 3);
        ASSERT_EQ(allocate(odd, 100), 0);
        uint8_t* a = Field<uint8_t*>(slots, 3);
        ASSERT_NE(a, nullptr);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(a[i], 0);
        void* b = nullptr;
        // A request for 0 bytes still yields a block with an address of its own, which has to be
        // released like others.
        ASSERT_EQ(allocate(&b, 0), 0);
        EXPECT_NE(b, nullptr);
        EXPECT_EQ(release(odd, a), 0);
        EXPECT_EQ(Field<void*>(slots, 3), nullptr) << "the variable is nulled";
        // Releasing again, or a block the host never gave, is refused.
        void* again = a;
        // The address is now stale, and the host must recognise that from its own bookkeeping, as
        // the block is gone.
        EXPECT_NE(release(&again, a), 0);
    });
    // Block b is left unreleased on purpose: it counts as one live block but adds 0 bytes.
    EXPECT_EQ(host->LiveBlocks(), 1u);
    EXPECT_EQ(host->LiveBytes(), 0u);
    const auto& events = host->MemoryEvents();
    // Two allocations and two releases. The refused release is logged too, told apart by its
    // nonzero status, and it accounts for the single violation.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(events[0].allocate);
    EXPECT_EQ(events[0].size, 100);
    EXPECT_EQ(events[1].size, 0);
    EXPECT_FALSE(events[2].allocate);
    EXPECT_EQ(events[2].size, 100);
    // A release event repeats the size and block of its allocation, so the log alone is enough to
    // pair them.
    EXPECT_EQ(events[2].block, events[0].block);
    EXPECT_NE(events[3].status, 0);
    EXPECT_EQ(host->Violations().size(), 1u);
}

TEST(ReferenceHost, AllocationFaults) {
    host::HostSettings settings;
    settings.entry = &ProbeEntry;
    // Runs with a single fault at the second allocation, then with the fault lasting from the
    // second allocation onward.
    for (bool onward : {false, true}) {
        host::Conversion host(settings);
        host.SetInputBytes({});
        host.FailAllocation({2, onward});
        gProbe = [onward](uint8_t* db) {
            auto allocate = Service<AllocateFn>(db, 280);
            void* v = nullptr;
            EXPECT_EQ(allocate(&v, 8), 0);
            // A made-up address that is only compared and never dereferenced; it shows whether a
            // refused allocation writes to the variable.
            void* kept = reinterpret_cast<void*>(0x1234);
            v = kept;
            EXPECT_EQ(allocate(&v, 8), host::HOST_OUT_OF_MEMORY);
            EXPECT_EQ(v, kept) << "a refused allocation leaves the variable";
            EXPECT_EQ(allocate(&v, 8) == 0, !onward);
        };
        EXPECT_EQ(host.Open(), 0);
        // With the lasting fault only the first block exists. With the single fault the third
        // request succeeds as well, giving two.
        EXPECT_EQ(host.LiveBlocks(), onward ? 1u : 2u);
    }
}

// One code and the UTF-16 unit it must become. A double-byte code has its lead byte in the high
// half, so 0x82A0 is lead 0x82 followed by 0xA0. An expected 0xFFFD means that the code has no
// single character on that page.
struct CharacterCase {
    uint16_t codePage;
    uint16_t code;
    uint16_t expected;
};

TEST(ReferenceHost, CharacterServiceConvertsThroughTheCodePage) {
    const CharacterCase cases[] = {
        {437, 0x41, 0x0041},   {437, 0x82, 0x00E9},   {437, 0xE1, 0x00DF},
        {850, 0x82, 0x00E9},   {850, 0xD5, 0x0131},   {1252, 0x80, 0x20AC},
        {1252, 0xE9, 0x00E9},  {932, 0x82A0, 0x3042}, {932, 0x41, 0x0041},
        {932, 0xB1, 0xFF71},   {932, 0x82, 0xFFFD},   // a lead byte alone
        {936, 0xB0A1, 0x554A}, {949, 0xB0A1, 0xAC00}, {950, 0xA440, 0x4E00},
        {950, 0x4141, 0xFFFD},  // two characters in one code
        {1252, 0x81, 0xFFFD},  // no character there
        {4242, 0x41, 0x0041},  {4242, 0xC1, 0xFFFD},  // a page the C library lacks
    };
    for (const CharacterCase& c : cases)
        EXPECT_EQ(host::Conversion::ConvertCharacter(c.codePage, c.code), c.expected)
            << "code page " << c.codePage << std::hex << " code 0x" << c.code;

    // Through the service: the code page of the format record, each code noted.
    auto host = Probe({}, [](uint8_t* db) {
        auto character = Service<CharacterFn>(db, 256);
        EXPECT_EQ(character(db, 0x82A0), 0x3042);
        EXPECT_EQ(character(db, 0x61), 0x61);
    }, 932);
    // The log holds the codes as the filter passed them, before conversion, and in call order.
    EXPECT_EQ(host->CharacterCodes(), (std::vector<uint16_t>{0x82A0, 0x61}));

    // Without the log, the same characters, also when the code page changes
    // between calls, and every call counted.
    host::HostSettings settings;
    settings.entry = &ProbeEntry;
    settings.keepCharacterCodes = false;
    host::Conversion quiet(settings);
    quiet.SetInputBytes({});
    gProbe = [&quiet](uint8_t* db) {
        auto character = Service<CharacterFn>(db, 256);
        EXPECT_EQ(character(db, 0x82), 0x00E9);
        EXPECT_EQ(character(db, 0x82), 0x00E9);
        // The same code must now give another character: 0x82 is U+00E9 on page 437 and U+201A on
        // page 1252. A result remembered by code alone, without its page, would fail here.
        quiet.SetCodePage(1252);
        EXPECT_EQ(character(db, 0x80), 0x20AC);
        EXPECT_EQ(character(db, 0x82), 0x201A);
        quiet.SetCodePage(932);
        EXPECT_EQ(character(db, 0x82A0), 0x3042);
        // An address that is not the host's DriverBlock gets the replacement character, is noted
        // as a violation and is left out of the count, which therefore ends at 2 + 2 + 1 = 5.
        EXPECT_EQ(character(db + 1, 0x41), host::Conversion::kReplacementCharacter);
    };
    EXPECT_EQ(quiet.Open(), 0);
    EXPECT_EQ(quiet.Counts().characters, 5u);
    EXPECT_TRUE(quiet.CharacterCodes().empty());
    EXPECT_EQ(quiet.Violations().size(), 1u) << "the foreign DriverBlock";
}

TEST(ReferenceHost, TextAndByteServices) {
    auto host = Probe({}, [](uint8_t* db) {
        alignas(8) uint8_t buffer[64];
        // The nonzero fill makes sure that the terminators found below were written by the service
        // and were not there before.
        std::memset(buffer, 0x55, sizeof buffer);
        // Digits at an odd address, 0-terminated.
        Service<DigitsFn>(db, 384)(40960, reinterpret_cast<uint16_t*>(buffer + 1), 10);
        const uint16_t expected[] = {'4', '0', '9', '6', '0', 0};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Field<uint16_t>(buffer + 1, 2 * i), expected[i]);
        // The length is counted in 16-bit units without the terminator, and the string again
        // starts at an odd address.
        EXPECT_EQ(Service<UnitLengthFn>(db, 360)(reinterpret_cast<uint16_t*>(buffer + 1)), 5);
        Service<DigitsFn>(db, 384)(0, reinterpret_cast<uint16_t*>(buffer), 10);
        // Zero must come out as one digit and not as an empty string.
        EXPECT_EQ(Field<uint16_t>(buffer, 0), '0');
        EXPECT_EQ(Field<uint16_t>(buffer, 2), 0);

        uint16_t units[3] = {0x41, 0x42, 0};
        uint16_t copy[3] = {9, 9, 9};
        Service<CopyUnitsFn>(db, 368)(copy, units, 2);
        EXPECT_EQ(copy[1], 0x42);
        // Copying two units neither touches the third nor adds a terminator.
        EXPECT_EQ(copy[2], 9);

        uint8_t bytes[4] = {1, 2, 3, 4};
        uint8_t other[4] = {0, 0, 0, 0};
        Service<CopyBytesFn>(db, 192)(other, bytes, 3);
        EXPECT_EQ(other[2], 3);
        EXPECT_EQ(other[3], 0);
        EXPECT_EQ(Service<CompareBytesFn>(db, 240)(other, bytes, 3), 0);
        // After the copy of three bytes the arrays differ only in the fourth, 0 against 4. Only a
        // nonzero result is required; its sign is not tested.
        EXPECT_NE(Service<CompareBytesFn>(db, 240)(other, bytes, 4), 0);
        Service<ZeroFn>(db, 144)(bytes, 2);
        EXPECT_EQ(bytes[1], 0);
        EXPECT_EQ(bytes[2], 3);

        uint8_t* data = Field<uint8_t*>(Field<uint8_t*>(db, 2), 4);
        Service<CompleteFontFn>(db, 328)(data);
    });
    EXPECT_EQ(host->Counts().fonts, 1u);
    EXPECT_TRUE(host->Violations().empty());
}

// Writes three records the way a filter does, by filling the shared header and data buffer and
// then calling the service. Record i has kind 0xD0 + i, subkind and count i, and i + 1 data bytes,
// 6 in all. Statuses are ignored, so a refused write does not stop the later ones.
void WriteThree(uint8_t* db) {
    uint8_t* header = Field<uint8_t*>(db, 2);
    uint8_t* data = Field<uint8_t*>(header, 4);
    auto writeRecord = Service<WriteRecordFn>(db, 168);
    for (uint8_t i = 0; i < 3; ++i) {
        header[0] = static_cast<uint8_t>(0xD0 + i);
        header[1] = i;
        const uint16_t count = i;
        // The count is a 16-bit field at header +2, stored with memcpy so that no alignment is
        // assumed.
        std::memcpy(header + 2, &count, 2);
        data[0] = static_cast<uint8_t>(0xA0 + i);
        // The arguments after the DriverBlock are subkind, length and count; subkind and count
        // repeat what the header holds, while the length is given only here.
        writeRecord(db, i, static_cast<uint16_t>(i + 1), count);
    }
}

TEST(ReferenceHost, WriteRecordKeepsEachRecordAsWritten) {
    auto host = Probe({}, WriteThree);
    const auto& records = host->Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].kind, 0xD2);
    EXPECT_EQ(records[2].subkind, 2);
    EXPECT_EQ(records[2].count, 2);
    // Only the first data byte is ever set, so the others are still the zeros of the fresh buffer.
    EXPECT_EQ(records[2].data, (Bytes{0xA2, 0, 0}));
    // The total takes in data bytes alone, 1 + 2 + 3, without the headers.
    EXPECT_EQ(host->OutputBytes(), 6u);
    EXPECT_TRUE(host->Violations().empty());
}

TEST(ReferenceHost, WriteFaultsSinksAndTheOutputBound) {
    host::HostSettings settings;
    settings.entry = &ProbeEntry;
    gProbe = WriteThree;
    {
        host::Conversion host(settings);
        host.SetInputBytes({});
        host.FailWrite({2});
        gProbe = [](uint8_t* db) {
            WriteThree(db);
        };
        EXPECT_EQ(host.Open(), 0);
        ASSERT_EQ(host.Records().size(), 2u);
        // The second write failed and left no record, so the third one, 0xD2, follows directly
        // after 0xD0.
        EXPECT_EQ(host.Records()[1].kind, 0xD2);
    }
    {
        host::Conversion host(settings);
        host.SetInputBytes({});
        std::vector<uint8_t> kinds;
        // With a sink installed the records go to it and Records stays empty. What the sink
        // returns becomes the status that the filter gets from the write.
        host.SetRecordSink([&](const host::Record& r) {
            kinds.push_back(r.kind);
            return static_cast<uint16_t>(r.kind == 0xD1 ? 0x77 : 0);
        });
        std::vector<uint16_t> statuses;
        gProbe = [&](uint8_t* db) {
            uint8_t* header = Field<uint8_t*>(db, 2);
            for (uint8_t k : std::initializer_list<uint8_t>{0xD0, 0xD1}) {
                header[0] = k;
                header[1] = 0;
                statuses.push_back(Service<WriteRecordFn>(db, 168)(db, 0, 4, 0));
            }
        };
        EXPECT_EQ(host.Open(), 0);
        EXPECT_EQ(kinds, (std::vector<uint8_t>{0xD0, 0xD1}));
        EXPECT_EQ(statuses, (std::vector<uint16_t>{0, 0x77}));
        EXPECT_TRUE(host.Records().empty());
    }
    {
        // A view sink is shown each record in the data buffer itself; its
        // status is the write's, the bound holds, and nothing is kept.
        host::Conversion host(settings);
        host.SetInputBytes({});
        // Lengths 1 and 2 bring the total to 3. The third record would make it 6 and is refused,
        // while the later write of one byte ends at 4 and fits.
        host.SetOutputLimit(5);
        std::vector<host::Record> seen;
        host.SetRecordViewSink([&](const host::RecordView& view) {
            EXPECT_EQ(view.data, host.OutputData());
            // The view points into the buffer that the next record overwrites, so the bytes must
            // be copied to be compared later.
            seen.push_back({view.kind, view.subkind, view.count,
                            Bytes(view.data, view.data + view.length)});
            return static_cast<uint16_t>(view.kind == 0xD2 ? 0x77 : 0);
        });
        std::vector<uint16_t> statuses;
        gProbe = [&](uint8_t* db) {
            WriteThree(db);  // lengths 1, 2 and 3: the third passes the bound
            uint8_t* header = Field<uint8_t*>(db, 2);
            // The header still holds kind 0xD2 and count 2 from the refused record, so the sink
            // answers this write with 0x77.
            statuses.push_back(Service<WriteRecordFn>(db, 168)(db, header[1], 1, 2));
        };
        EXPECT_EQ(host.Open(), 0);
        // Four writes but three views: the bound is applied before the sink is called, so the
        // refused record is never shown.
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[1].kind, 0xD1);
        EXPECT_EQ(seen[1].subkind, 1);
        EXPECT_EQ(seen[1].count, 1);
        EXPECT_EQ(seen[1].data, (Bytes{0xA1, 0}));
        EXPECT_EQ(seen[2].data, (Bytes{0xA2})) << "the last write, within the bound";
        EXPECT_EQ(statuses, (std::vector<uint16_t>{0x77}));
        EXPECT_TRUE(host.Records().empty());
        // The last write counts towards the total, 1 + 2 + 1, although the sink gave it a nonzero
        // status.
        EXPECT_EQ(host.OutputBytes(), 4u);
    }
    {
        host::Conversion host(settings);
        host.SetInputBytes({});
        host.SetOutputLimit(3);
        gProbe = WriteThree;  // 1 + 2 bytes fit, the third record does not
        EXPECT_EQ(host.Open(), 0);
        EXPECT_EQ(host.Records().size(), 2u);
        EXPECT_EQ(host.OutputBytes(), 3u);
    }
    {
        host::Conversion host(settings);
        host.SetInputBytes({});
        uint16_t status = 0;
        // One byte more than the 1090 checked in the layout test; such a length is refused as a
        // bad call and noted.
        gProbe = [&](uint8_t* db) { status = Service<WriteRecordFn>(db, 168)(db, 0, 1091, 0); };
        EXPECT_EQ(host.Open(), 0);
        EXPECT_EQ(status, host::HOST_BAD_CALL);
        EXPECT_EQ(host.Violations().size(), 1u);
    }
}

TEST(ReferenceHost, NamedRangeTableIsReadAndMarked) {
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {5, 9, 2}).NamedRange("Totals", {1, 2, 0}, {3, 4, 1});
    ws.PrintRange({0, 0, 0}, {2, 2, 0}).Style({0xFF0F, 0, {0, 0x4028, 10, 0}});
    ws.PageBegin(0).Number({0, 0}, 1).PageEnd().Eof();
    auto host = MakeConversion(ws);
    ASSERT_EQ(host->Open(), 0);
    auto ranges = host->NamedRanges();
    // The active range takes index 0, ahead of the named range and the print range, and these
    // indexes are what MarkRange accepts.
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].utf8, "");
    EXPECT_EQ(ranges[1].utf8, "Totals");
    EXPECT_EQ(ranges[1].name, u"Totals");
    EXPECT_EQ(ranges[2].utf8, "<Print Range>");
    ASSERT_EQ(ranges[1].ranges.size(), 1u);
    const host::RangeBounds& b = ranges[1].ranges[0];
    // Bounds are given as column, row, page: {1, 2, 0} to {3, 4, 1} means columns 1 to 3, rows 2
    // to 4 and last page 1.
    EXPECT_EQ(b.firstCol, 1);
    EXPECT_EQ(b.firstRow, 2);
    EXPECT_EQ(b.lastCol, 3);
    EXPECT_EQ(b.lastRow, 4);
    EXPECT_EQ(b.LastPage(), 1);
    EXPECT_TRUE(b.Last());
    EXPECT_FALSE(b.Selected());

    // Three entries allow the indexes 0 to 2, so 3 is the first to be refused.
    EXPECT_FALSE(host->MarkRange(3));
    EXPECT_TRUE(host->MarkRange(2));
    // The table is fetched again here, because ranges was taken before the mark was set.
    EXPECT_TRUE(host->NamedRanges()[2].ranges[0].Selected());
    EXPECT_FALSE(host->NamedRanges()[0].ranges[0].Selected());
    host->Close();
}

TEST(ReferenceHost, RunMarksTheActiveRangeWhenNothingIsMarked) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3}).Number({0, 0}, 1).Eof();
    auto host = MakeConversion(ws);
    ASSERT_EQ(host->Open(), 0);
    // Open alone must mark nothing; otherwise the check after Run would not show that Run chose
    // entry 0 itself.
    ASSERT_FALSE(host->NamedRanges()[0].ranges[0].Selected());
    EXPECT_EQ(host->Run(), 0);
    EXPECT_EQ(host->MarkedRange(), 0);
    EXPECT_EQ(host->Close(), 0);
    EXPECT_EQ(host->Close(), 0) << "a second close does nothing";
    EXPECT_EQ(host->LiveBlocks(), 0u);
}

TEST(ReferenceHost, MissingFilterLibraryIsReported) {
    host::HostSettings settings;
    // No entry function is set here, so the host has to load the filter from this path.
    settings.filterPath = "/nonexistent/libvwksfilter.so";
    host::Conversion host(settings);
    // Input is supplied so that the failure of Open can only concern the filter and is not taken
    // for missing input.
    host.SetInputBytes({0, 0, 2, 0, 0x20, 0x51});
    EXPECT_EQ(host.Open(), host::HOST_NO_FILTER);
    // A failed Open leaves the host unopened, and Run reports that with its own status.
    EXPECT_EQ(host.Run(), host::HOST_NOT_OPEN);
    EXPECT_FALSE(host.Violations().empty());
    EXPECT_FALSE(host::Conversion::DefaultFilterPath().empty());
}

}  // namespace
}  // namespace vwks::test
