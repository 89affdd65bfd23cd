// A failure injected at every allocation, read, write, get-position,
// set-position and skip of a conversion of each sample: the conversion ends,
// the failure is reported with the host's own status, a failed write ends
// the page it falls in, and every block is released at close.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/output_records.h"
#include "driver/status_codes.h"
#include "hardening/hardening_support.h"

namespace vwks::test {
namespace {

enum class Kind { Allocation, Read, Write, GetPosition, SetPosition, Skip };

struct FaultCase {
    const char* name;
    Kind kind;
    bool onward;  // every later call fails as well
};

constexpr FaultCase kFaultCases[] = {
    {"allocation", Kind::Allocation, false},
    {"allocation onward", Kind::Allocation, true},
    {"read", Kind::Read, false},
    {"read onward", Kind::Read, true},
    {"write", Kind::Write, false},
    {"write onward", Kind::Write, true},
    {"get-position", Kind::GetPosition, false},
    {"get-position onward", Kind::GetPosition, true},
    {"set-position", Kind::SetPosition, false},
    {"set-position onward", Kind::SetPosition, true},
    {"skip", Kind::Skip, false},
    {"skip onward", Kind::Skip, true},
};

uint32_t Calls(const host::ServiceCounts& counts, Kind kind) {
    switch (kind) {
        case Kind::Allocation: return counts.allocations;
        case Kind::Read: return counts.reads;
        case Kind::Write: return counts.writes;
        case Kind::GetPosition: return counts.getPositions;
        case Kind::SetPosition: return counts.setPositions;
        case Kind::Skip: return counts.skips;
    }
    return 0;
}

uint16_t HostStatus(Kind kind) {
    switch (kind) {
        case Kind::Allocation: return host::HOST_OUT_OF_MEMORY;
        case Kind::Read: return host::HOST_INJECTED_READ;
        case Kind::Write: return host::HOST_INJECTED_WRITE;
        case Kind::GetPosition:
        case Kind::SetPosition:
        case Kind::Skip: return host::HOST_INJECTED_POSITION;
    }
    return 0;
}

bool IsTableEnd(const host::Record& r) { return r.kind == OUT_TABLE_ITEM && r.subkind == SUB_TABLE_END; }

// Write calls of the clean conversion through the end of the page that holds
// write n (1-based): after a failed write the page goes on to its end, at
// most its table end follows, and no later page begins. A failed write of
// the open ends the open.
uint32_t WritesThroughPage(const host::RecordStream& clean, uint32_t openWrites, uint32_t n) {
    if (n <= openWrites) return openWrites;
    for (size_t i = n - 1; i < clean.size(); ++i)
        if (IsTableEnd(clean[i])) return static_cast<uint32_t>(i + 1);
    return static_cast<uint32_t>(clean.size());
}

// What is wrong with the outcome of failing call n, or empty.
std::string Judge(const FaultCase& fault, uint32_t n, const Outcome& clean,
                  const Outcome& out) {
    if (!out.violations.empty()) return "violation: " + out.violations.front();
    if (out.liveBlocks != 0) return std::to_string(out.liveBlocks) + " blocks held after close";
    if (!out.guardsIntact) return "guard bytes changed";
    const bool inOpen = n <= Calls(clean.afterOpen, fault.kind);
    const uint16_t status = inOpen ? out.openStatus : out.runStatus;
    // The first two reads identify the file: failing them refuses it.
    const bool identification = fault.kind == Kind::Read && n <= 2;
    const uint16_t expected = identification ? STATUS_BAD_FORMAT : HostStatus(fault.kind);
    if (status != expected) {
        char text[96];
        std::snprintf(text, sizeof text, "%s status 0x%04X, expected 0x%04X",
                      inOpen ? "open" : "run", status, expected);
        return text;
    }
    if (fault.kind == Kind::Write) {
        const uint32_t through = WritesThroughPage(clean.records, Calls(clean.afterOpen, Kind::Write), n);
        if (out.counts.writes > through)
            return std::to_string(out.counts.writes) + " writes where the page ends after " +
                   std::to_string(through);
    }
    return {};
}

TEST(FaultInjection, EveryCallOfEveryFallibleServiceOfEverySample) {
    for (const Sample& sample : Samples()) {
        ASSERT_FALSE(sample.bytes.empty()) << sample.name;
        const host::HostSettings settings = HardeningSettings(sample.formatId);
        const Outcome clean = Convert(sample.bytes, settings);
        ASSERT_EQ(clean.Status(), 0) << sample.name;
        ASSERT_TRUE(clean.violations.empty()) << sample.name << ": " << clean.violations.front();

        for (const FaultCase& fault : kFaultCases) {
            const uint32_t calls = Calls(clean.counts, fault.kind);
            std::vector<std::string> failures;
            for (uint32_t n = 1; n <= calls; ++n) {
                const Outcome out = Convert(sample.bytes, settings, [&](host::Conversion& c) {
                    const host::Fault f{n, fault.onward};
                    if (fault.kind == Kind::Allocation) c.FailAllocation(f);
                    if (fault.kind == Kind::Read) c.FailRead(f);
                    if (fault.kind == Kind::Write) c.FailWrite(f);
                    if (fault.kind == Kind::GetPosition) c.FailGetPosition(f);
                    if (fault.kind == Kind::SetPosition) c.FailSetPosition(f);
                    if (fault.kind == Kind::Skip) c.FailSkip(f);
                });
                const std::string wrong = Judge(fault, n, clean, out);
                if (!wrong.empty()) failures.push_back("n=" + std::to_string(n) + ": " + wrong);
            }
            std::printf("%s, %s: %u calls failed in turn, %zu passed\n", sample.name.c_str(),
                        fault.name, calls, calls - failures.size());
            std::string shown;
            for (size_t i = 0; i < failures.size() && i < 8; ++i) shown += "\n  " + failures[i];
            EXPECT_TRUE(failures.empty()) << sample.name << ", " << fault.name << ": "
                                          << failures.size() << " of " << calls << " failed" << shown;
        }
    }
}

}  // namespace
}  // namespace vwks::test
