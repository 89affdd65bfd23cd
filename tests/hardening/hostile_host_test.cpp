// Hosts that do legal but unkind things: fail a position or skip service now
// and then, hand out a misaligned block, call the conversion entry after a
// refused open, or open twice without a close. Every conversion ends with a
// failure status where one is due, converts nothing it must not, and leaves
// no block behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "conversion/entry.h"
#include "conversion/run_conversion.h"
#include "sheet/sheet_driver.h"
#include "driver/status_codes.h"
#include "hardening/hardening_support.h"

namespace vwks::test {
namespace {

// How the host drives the filter.
enum class Drive {
    Standard,          // open, run after an open of 0, close
    RunAfterRefusal,   // open, the conversion entry called all the same, close
    OpenTwice,         // open, the file handed over again, a second open, run, close
};

struct HostileCase {
    const char* name;
    bool protectedFile;  // a password-protected sheet in place of the samples
    std::function<void(host::Conversion&)> prepare;
    Drive drive;
    uint16_t expected;  // the status of the step that fails, 0 for none
};

Bytes ProtectedSheet() {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 1}).Password().Number({0, 0}, 1).Eof();
    return ws.Build();
}

uint32_t FileCalls(const host::ServiceCounts& c) {
    return c.reads + c.skips + c.getPositions + c.setPositions;
}

TEST(HostileHost, EachCaseEndsWithItsStatusAndReleasesEveryBlock) {
    const HostileCase cases[] = {
        {"every third get-position and set-position fails", false,
         [](host::Conversion& c) {
             c.FailGetPosition({3, false, 3});
             c.FailSetPosition({3, false, 3});
         },
         Drive::Standard, host::HOST_INJECTED_POSITION},
        // The filter keeps the position itself and asks the host only where
        // it does not know it: at the start of the open, and after a failure.
        {"the first get-position fails", false,
         [](host::Conversion& c) { c.FailGetPosition({1}); }, Drive::Standard,
         host::HOST_INJECTED_POSITION},
        // A read of the conversion fails, so the filter asks the host again.
        {"a read fails, then every get-position after the open's", false,
         [](host::Conversion& c) {
             c.FailRead({300});
             c.FailGetPosition({2, true});
         },
         Drive::Standard, host::HOST_INJECTED_READ},
        {"the first set-position fails", false,
         [](host::Conversion& c) { c.FailSetPosition({1}); }, Drive::Standard,
         host::HOST_INJECTED_POSITION},
        {"the first skip fails", false, [](host::Conversion& c) { c.FailSkip({1}); },
         Drive::Standard, host::HOST_INJECTED_POSITION},
        {"every other skip fails", false, [](host::Conversion& c) { c.FailSkip({2, false, 2}); },
         Drive::Standard, host::HOST_INJECTED_POSITION},
        {"the WorkArea block is not 8-byte aligned", false,
         [](host::Conversion& c) { c.MisalignAllocation({1}); }, Drive::Standard, STATUS_BAD_FORMAT},
        {"a pool block is not 8-byte aligned", false,
         [](host::Conversion& c) { c.MisalignAllocation({2}); }, Drive::Standard, STATUS_BAD_FORMAT},
        {"the conversion entry is called after a protected open", true, {}, Drive::RunAfterRefusal,
         STATUS_PROTECTED_FILE},
        {"the conversion entry is called after a refused WorkArea", false,
         [](host::Conversion& c) { c.FailAllocation({1}); }, Drive::RunAfterRefusal,
         host::HOST_OUT_OF_MEMORY},
        {"a second open without a close", false, {}, Drive::OpenTwice, 0},
    };
    for (const HostileCase& hc : cases) {
        for (const Sample& sample : Samples()) {
            SCOPED_TRACE(std::string(hc.name) + ", " + (hc.protectedFile ? "protected sheet" : sample.name));
            const Bytes bytes = hc.protectedFile ? ProtectedSheet() : sample.bytes;
            host::Conversion c(HardeningSettings(hc.protectedFile ? uint16_t{836} : sample.formatId));
            c.EnableChecks();
            c.SetInputBytes(bytes);
            if (hc.prepare) hc.prepare(c);

            uint16_t status = c.Open();
            if (hc.drive == Drive::Standard) {
                if (status == 0) status = c.Run();
            } else if (hc.drive == Drive::RunAfterRefusal) {
                EXPECT_EQ(status, hc.expected);
                // The conversion gives the open's status again and reads,
                // writes and takes nothing.
                const host::ServiceCounts before = c.Counts();
                EXPECT_EQ(c.CallEntry(&RunConversion), hc.expected);
                EXPECT_EQ(FileCalls(c.Counts()), FileCalls(before));
                EXPECT_EQ(c.Counts().writes, before.writes);
                EXPECT_EQ(c.Counts().allocations, before.allocations);
            } else {
                ASSERT_EQ(status, 0);
                const size_t firstBlocks = c.LiveBlocks();
                const size_t firstEvents = c.MemoryEvents().size();
                ASSERT_GE(firstBlocks, 2u);
                c.SetInputBytes(bytes);
                EXPECT_EQ(c.CallEntry(&WcvtDrvrInitFr), 0);
                // Every block of the first open went back before the second
                // took its own.
                const auto& events = c.MemoryEvents();
                ASSERT_GT(events.size(), firstEvents + firstBlocks);
                for (size_t i = firstEvents; i < firstEvents + firstBlocks; ++i)
                    EXPECT_FALSE(events[i].allocate) << "event " << i;
                status = c.Run();
            }
            c.Close();
            if (hc.drive != Drive::RunAfterRefusal) {
                EXPECT_EQ(status, hc.expected);
            }
            EXPECT_EQ(c.LiveBlocks(), 0u);
            EXPECT_TRUE(c.GuardsIntact());
            for (const std::string& v : c.Violations()) ADD_FAILURE() << v;
            if (hc.protectedFile) break;
        }
    }
}

}  // namespace
}  // namespace vwks::test
