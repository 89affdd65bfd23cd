// Every prefix of every sample opens and converts without a fault, releases
// everything at close, and reports the cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hardening/hardening_support.h"

namespace vwks::test {
namespace {

// The end-of-file record: opcode 1 and an empty body.
constexpr size_t kEofSize = 4;
constexpr size_t kEofLengthSize = 2;

TEST(Truncation, EveryPrefixOfEverySampleConvertsWithoutAFault) {
    for (const Sample& sample : Samples()) {
        std::vector<std::string> failures;
        size_t succeeded = 0;
        for (size_t length = 0; length < sample.bytes.size(); ++length) {
            const Bytes prefix(sample.bytes.begin(), sample.bytes.begin() + static_cast<long>(length));
            const Outcome out = Convert(prefix, HardeningSettings(sample.formatId));
            std::string wrong;
            if (!out.violations.empty()) wrong = "violation: " + out.violations.front();
            else if (out.liveBlocks != 0) wrong = std::to_string(out.liveBlocks) + " blocks held";
            else if (!out.guardsIntact) wrong = "guard bytes changed";
            // A cut is reported unless it takes nothing the conversion reads:
            // a version-2 conversion ends at its last page's end, before the
            // end-of-file record; a version-1 one reads up to that record,
            // whose opcode alone ends the sheet.
            const size_t needed = sample.bytes.size() - (sample.formatId == 838 ? kEofSize : kEofLengthSize);
            const bool readsAll = length < needed;
            if (wrong.empty() && readsAll && out.Status() == 0) wrong = "reported success";
            if (!wrong.empty()) failures.push_back(std::to_string(length) + " bytes: " + wrong);
            if (out.Status() == 0) ++succeeded;
        }
        std::string shown;
        for (size_t i = 0; i < failures.size() && i < 8; ++i) shown += "\n  " + failures[i];
        EXPECT_TRUE(failures.empty()) << sample.name << ": " << failures.size() << " prefixes failed" << shown;
        std::printf("%s: %zu prefixes, %zu reported success\n", sample.name.c_str(),
                    sample.bytes.size(), succeeded);
    }
}

}  // namespace
}  // namespace vwks::test
