/*
 * Converts a sheet with one number for both versions, first with the default settings and then
 * through the library at VWKS_FILTER_PATH, and expects each run to open without violations and
 * leave no blocks.
 */
#include <gtest/gtest.h>

#include "support/test_host.h"

namespace vwks::test {
namespace {

TEST(ReferenceHostSmoke, OpensBothVersionsLinkedAndLoaded) {
    for (int version : {1, 2}) {
        Worksheet ws(version);
        ws.Bof().ActiveRange({0, 0}, {3, 3}).Number({0, 0}, 1.5).Eof();
        RunResult linked = RunAll(ws);
        EXPECT_EQ(linked.openStatus, 0) << "version " << version;
        EXPECT_EQ(linked.liveBlocksAfterClose, 0u);
        EXPECT_TRUE(linked.violations.empty());

        host::HostSettings loaded;
        // The format id follows the sheet's version.
        loaded.formatId = version == 2 ? 838 : 836;
        loaded.filterPath = VWKS_FILTER_PATH;
        RunResult viaDlopen = RunAll(ws.Data(), loaded);
        EXPECT_EQ(viaDlopen.openStatus, 0) << "version " << version;
        EXPECT_EQ(viaDlopen.liveBlocksAfterClose, 0u);
        EXPECT_TRUE(viaDlopen.violations.empty());
    }
}

}  // namespace
}  // namespace vwks::test
