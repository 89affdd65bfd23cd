// The work-area pool: block sizes asked of the host, pieces handed out, the
// limit of one host block, and the release newest first.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/host_interface.h"
#include "driver/pool.h"
#include "driver/status_codes.h"
#include "support/test_host.h"

namespace vwks::test {
namespace {

constexpr uint16_t kLink = sizeof(void*);

Worksheet EmptySheet() {
    Worksheet ws(1);
    ws.Bof().Eof();
    return ws;
}

// An opened file whose pool is emptied again, so each test starts with no
// block; allocations are counted from here.
struct EmptyPool {
    OpenedFilter f{EmptySheet()};
    size_t mark = 0;
    EmptyPool() {
        PoolRelease(f.Wa());
        mark = f.Host().MemoryEvents().size();
    }
    WorkArea& Wa() { return f.Wa(); }
    host::Conversion& Host() { return f.Host(); }
};

// Sizes of the blocks asked for since the pool was emptied.
std::vector<uint16_t> BlockSizes(EmptyPool& p) {
    std::vector<uint16_t> sizes;
    const auto& events = p.Host().MemoryEvents();
    for (size_t i = p.mark; i < events.size(); ++i)
        if (events[i].allocate) sizes.push_back(events[i].size);
    return sizes;
}

TEST(Pool, SmallRequestsShareOneBlockOf508Bytes) {
    EmptyPool f;
    WorkArea& wa = f.Wa();
    ASSERT_EQ(wa.poolChain, nullptr);
    uint8_t* a = PoolTake(wa, 36);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(BlockSizes(f), std::vector<uint16_t>{kLink + 508});
    EXPECT_EQ(wa.poolLeft, 472);
    EXPECT_EQ(a, static_cast<uint8_t*>(wa.poolChain) + kLink);
    // Pieces follow one another unaligned, zero-filled.
    uint8_t* b = PoolTake(wa, 3);
    EXPECT_EQ(b, a + 36);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b[i], 0);
    // A request of exactly what is left is served from the block...
    uint8_t* c = PoolTake(wa, wa.poolLeft);
    EXPECT_EQ(c, b + 3);
    EXPECT_EQ(wa.poolLeft, 0);
    EXPECT_EQ(BlockSizes(f).size(), 1u);
    // ...and the next byte starts a new one, linked to the first.
    void* first = wa.poolChain;
    ASSERT_NE(PoolTake(wa, 1), nullptr);
    EXPECT_EQ(BlockSizes(f).size(), 2u);
    void* link = nullptr;
    std::memcpy(&link, wa.poolChain, sizeof link);
    EXPECT_EQ(link, first);
}

TEST(Pool, LargeRequestGetsABlockOfItsOwnSize) {
    EmptyPool f;
    WorkArea& wa = f.Wa();
    ASSERT_NE(PoolTake(wa, 600), nullptr);
    EXPECT_EQ(BlockSizes(f), std::vector<uint16_t>{kLink + 600});
    EXPECT_EQ(wa.poolLeft, 0);
}

TEST(Pool, ZeroByteRequestChangesNothing) {
    EmptyPool f;
    WorkArea& wa = f.Wa();
    EXPECT_EQ(PoolTake(wa, 0), nullptr) << "no block yet";
    EXPECT_TRUE(BlockSizes(f).empty());
    uint8_t* a = PoolTake(wa, 10);
    const uint16_t left = wa.poolLeft;
    EXPECT_EQ(PoolTake(wa, 0), a + 10);
    EXPECT_EQ(wa.poolLeft, left);
    EXPECT_EQ(PoolTake(wa, 1), a + 10);
}

TEST(Pool, RequestsBeyondOneHostBlockAreRefusedWithoutAskingTheHost) {
    EmptyPool f;
    WorkArea& wa = f.Wa();
    const uint32_t largest = 0xFFFF - kLink;
    const uint32_t allocations = f.Host().Counts().allocations;
    for (uint32_t n : {largest + 1, 0x10000u, 65560u, 0xFFFFFFFFu}) {
        wa.reader.status = 0;
        EXPECT_EQ(PoolTake(wa, n), nullptr) << n;
        EXPECT_EQ(wa.reader.status, STATUS_BAD_FORMAT);
    }
    EXPECT_EQ(f.Host().Counts().allocations, allocations);
    EXPECT_EQ(wa.poolChain, nullptr);
    // The largest request that fits is served by a block of 65535 bytes.
    wa.reader.status = 0;
    ASSERT_NE(PoolTake(wa, largest), nullptr);
    EXPECT_EQ(BlockSizes(f), std::vector<uint16_t>{0xFFFF});
}

TEST(Pool, RefusedBlockAndNonzeroStatusStartNoBlock) {
    EmptyPool f;
    WorkArea& wa = f.Wa();
    uint8_t* a = PoolTake(wa, 500);
    ASSERT_NE(a, nullptr);
    void* chain = wa.poolChain;

    // The host refuses the next block: its status, the fields unchanged, null.
    f.Host().FailAllocation({f.Host().Counts().allocations + 1});
    EXPECT_EQ(PoolTake(wa, 100), nullptr);
    EXPECT_EQ(wa.reader.status, host::HOST_OUT_OF_MEMORY);
    EXPECT_EQ(wa.poolChain, chain);
    EXPECT_EQ(wa.poolLeft, 8);

    // While status is nonzero a request that fits is still served, a larger
    // one is not and no block is asked for.
    const uint32_t allocations = f.Host().Counts().allocations;
    EXPECT_EQ(PoolTake(wa, 8), a + 500);
    EXPECT_EQ(PoolTake(wa, 1), nullptr);
    EXPECT_EQ(f.Host().Counts().allocations, allocations);
}

// The allocate service is given the variables that hold the blocks: the
// WorkArea binding at the open, poolChain for every pool block.
TEST(Pool, AllocateIsGivenTheBindingAndPoolChainThemselves) {
    auto host = MakeConversion(EmptySheet());
    ASSERT_EQ(host->Open(), 0);
    host->Activate();
    WorkArea& wa = *BoundWorkArea();
    ASSERT_NE(PoolTake(wa, 600), nullptr);
    const auto& events = host->MemoryEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().variable, &gBindings.workArea);
    EXPECT_EQ(events.front().block, &wa);
    for (size_t i = 1; i < events.size(); ++i) {
        EXPECT_TRUE(events[i].allocate);
        EXPECT_EQ(events[i].variable, &wa.poolChain) << i;
    }
    EXPECT_EQ(events.back().block, wa.poolChain);
}

TEST(Pool, CloseReleasesBlocksNewestFirstThenTheWorkArea) {
    auto host = MakeConversion(EmptySheet());
    ASSERT_EQ(host->Open(), 0);
    host->Activate();
    WorkArea& wa = *BoundWorkArea();
    PoolRelease(wa);
    std::vector<const void*> blocks;
    for (uint32_t n : {600u, 700u, 800u}) {
        ASSERT_NE(PoolTake(wa, n), nullptr);
        blocks.push_back(wa.poolChain);
    }
    const void* workArea = &wa;
    const size_t before = host->MemoryEvents().size();
    ASSERT_EQ(host->Close(), 0);
    const auto& events = host->MemoryEvents();
    ASSERT_EQ(events.size(), before + 4);
    const void* expected[] = {blocks[2], blocks[1], blocks[0], workArea};
    // The pool blocks go back through poolChain itself, the WorkArea through
    // the DriverBlock slot that holds it.
    const void* variables[] = {&wa.poolChain, &wa.poolChain, &wa.poolChain,
                               host->DriverBlock() + DB_WORK_AREA};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(events[before + i].allocate);
        EXPECT_EQ(events[before + i].block, expected[i]) << i;
        EXPECT_EQ(events[before + i].variable, variables[i]) << i;
    }
    EXPECT_EQ(host->LiveBlocks(), 0u);
    EXPECT_TRUE(host->Violations().empty());
}

}  // namespace
}  // namespace vwks::test
