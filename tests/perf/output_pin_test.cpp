// The record streams of the benchmark sheets, pinned by their digests: a
// change made for speed must leave every byte of the output as it was.
// Small versions of the generators run here; the full sizes that the
// benchmarks convert run with --gtest_also_run_disabled_tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "host/sha256.h"
#include "support/bench_sheets.h"
#include "support/stream_digest.h"

namespace vwks::test {
namespace {

// What remains of one conversion once its records have been digested and dropped.
struct StreamSummary {
    uint16_t status = 0;
    uint64_t records = 0;
    uint64_t dataBytes = 0;
    std::string digest;
    size_t violations = 0;
    size_t liveBlocks = 0;
};

// Converts one sheet and digests its records as they are written. The sink keeps none of them, so
// memory does not grow with the stream, which reaches over four million records for the largest
// sheet.
StreamSummary Convert(const BenchSheet& sheet) {
    StreamSummary summary;
    // Declared before the conversion and therefore destroyed after it, since the sink holds a
    // reference to it.
    RecordDigest digest;
    host::Conversion conversion(sheet.settings);
    conversion.SetInputBytes(sheet.bytes);
    conversion.SetRecordSink([&digest](const host::Record& record) {
        digest.Add(record);
        // Always 0, so that no write is seen to fail and the filter runs on to the end.
        return uint16_t{0};
    });
    summary.status = conversion.ConvertAll();
    summary.records = digest.Records();
    summary.dataBytes = digest.DataBytes();
    summary.digest = digest.HexDigest();
    summary.violations = conversion.Violations().size();
    // Read after ConvertAll has finished, when a block still live is one that was not released.
    summary.liveBlocks = conversion.LiveBlocks();
    return summary;
}

struct PinnedSheet {
    const char* name;
    // A function and not a finished sheet, so each sheet is built only when its turn comes and is
    // gone before the next one.
    std::function<BenchSheet()> make;
    uint64_t records;
    const char* digest;
};

// Uses EXPECT throughout, so one wrong value does not hide the others, and the trace names the
// sheet that failed.
void ExpectPinned(const PinnedSheet& pinned) {
    SCOPED_TRACE(pinned.name);
    const BenchSheet sheet = pinned.make();
    const StreamSummary summary = Convert(sheet);
    EXPECT_EQ(summary.status, 0);
    EXPECT_EQ(summary.violations, 0u);
    EXPECT_EQ(summary.liveBlocks, 0u);
    // Every position of the extent is at least one record.
    EXPECT_GE(summary.records, sheet.positions);
    EXPECT_EQ(summary.records, pinned.records);
    EXPECT_EQ(summary.digest, pinned.digest);
    // Prints the values found, also when they differ from the pinned ones, so a deliberate change
    // of output can be pinned again from this line.
    std::printf("%s: %llu records, %llu data bytes, %s\n", pinned.name,
                static_cast<unsigned long long>(summary.records),
                static_cast<unsigned long long>(summary.dataBytes), summary.digest.c_str());
}

// The streamed digest must not depend on how the input was cut up, because the records arrive in
// pieces of varying length.
TEST(StreamDigest, MatchesTheWholeStringDigest) {
    // Pieces of every size around the 64-byte block.
    std::string text;
    for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('a' + i % 26));
    // Sizes 63, 64 and 65 end just before, on and just after a block boundary, and 300 passes the
    // whole text at once.
    for (size_t piece : {1u, 3u, 63u, 64u, 65u, 300u}) {
        Sha256Stream stream;
        // The last piece may be shorter: with 65 the pieces start at 0, 65, 130, 195 and 260, and
        // the last has 40 bytes.
        for (size_t at = 0; at < text.size(); at += piece)
            stream.Add(text.data() + at, std::min(piece, text.size() - at));
        const auto whole = doc::Sha256(text);
        std::string hex;
        for (uint8_t b : whole) {
            // Two hex digits and the terminator that snprintf adds.
            char two[3];
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        EXPECT_EQ(stream.HexDigest(), hex) << "piece " << piece;
    }
    Sha256Stream empty;
    // A stream that was given nothing must still be padded and finished as SHA-256 defines for
    // zero bytes.
    EXPECT_EQ(empty.HexDigest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(BenchmarkSheetOutput, SmallSheetsKeepTheirPinnedStreams) {
    // Each row has a name, a generator, a record count and a digest. The count is checked
    // separately from the digest, so a failure shows whether records were added or lost or only
    // their contents changed.
    const PinnedSheet kSheets[] = {
        {"numbers 64x48", [] { return NumberSheet(48); },
         6509, "ef29220554fa15e19a582c18897c29363851a304cc74b5e1e242bb4a43206cec"},
        {"labels 64x48", [] { return LabelSheet(48); },
         5724, "fe8c51f775ce57fb68cc6a7f0bd3397fc3d5f1b2f598d9e4cda05c267b728f9f"},
        {"formulas 64x48", [] { return FormulaSheet(48); },
         6509, "cfc1554063f50085f9fda5e0f0f108e914ffcff6e32a217de5a5508caab5ef57"},
        {"styles 3x64x40", [] { return StyleSheet(3, 40); },
         33688, "98141dbf4f5288339dddf9ee2091ec8bc1846dfbba893d4ad8f9091db0c5425c"},
        {"sparse 64x400", [] { return SparseSheet(400); },
         26275, "ab7872d0aaedcc0bd02a3097daab853a2c33e26c9ddb66c3fda5c4854c66ea3f"},
        {"labels 20x7", [] { return LabelSheet(7, 20); },
         289, "36297da275087b35d2ff537ab342326b3827885ef76c313f4c0cfd593a0241a9"},
    };
    for (const PinnedSheet& sheet : kSheets) ExpectPinned(sheet);
}

// The sheets the benchmarks convert (several seconds).
TEST(BenchmarkSheetOutput, DISABLED_FullSizeSheetsKeepTheirPinnedStreams) {
    // The label sheets also show steady growth: their counts are 6 records plus 119.125 for each
    // row, so 16 rows give 1912 and 160 rows give 19066. The 48 rows of the small test, with 5724,
    // fit the same rule.
    const PinnedSheet kSheets[] = {
        {"numbers 64x8192", [] { return NumberSheet(8192); },
         1110076, "b82f34f2fb8a243e149e4932f4ca4bdf4f2d22d16ebb67202d82d108191a6045"},
        {"labels 64x8192", [] { return LabelSheet(8192); },
         975878, "76c4472f30fe4a883450a9fce29fd3f7a8004833bf5eebaa4fbc4ba0eecdbcb5"},
        {"formulas 64x8192", [] { return FormulaSheet(8192); },
         1110076, "6544dd1ffb08fa2c3c2fa27c5c64f22c62833cef42a25b2db17dddcc6ffa97ca"},
        {"styles 8x64x2048", [] { return StyleSheet(8, 2048); },
         4603812, "e76bcf79f1c6164d7d1612d50eb54ac7f2b7b507f57518e1775520f50e1fdc0b"},
        {"sparse 64x8192", [] { return SparseSheet(8192); },
         538092, "bc372c895b906c858dcbb737ea48656abde648587ee44eca4b1dc9ceb621ed82"},
        {"labels 64x16", [] { return LabelSheet(16); },
         1912, "b4a5e8473d605be3689e23b72eb357a52d89c806a76257266615fa4c96020158"},
        {"labels 64x160", [] { return LabelSheet(160); },
         19066, "8e28fc0c5418f3f520f167aabe2592518783dc8eb3fd04134d7ad576622ec161"},
        {"labels 64x1600", [] { return LabelSheet(1600); },
         190606, "799a17d7217d8f9616b5a0db911644c2ec43f6844d9a20191670f4162cd83a16"},
        {"labels 64x16384", [] { return LabelSheet(16384); },
         1951750, "e540149ecdab859866bfb26e265adc60155b43787486e31528f3ddc3c91639e7"},
    };
    for (const PinnedSheet& sheet : kSheets) ExpectPinned(sheet);
}

}  // namespace
}  // namespace vwks::test
