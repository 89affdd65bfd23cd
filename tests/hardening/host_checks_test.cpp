// The reference host's test mode catches what it is there to catch: records
// of unknown kinds or wrong lengths, and extents counted from either corner.
#include <gtest/gtest.h>

#include "host/conversion_checks.h"

namespace vwks::test {
namespace {

TEST(HostChecks, RecordShapes) {
    struct Row {
        uint8_t kind, subkind;
        uint16_t length, count;
        bool good;
    };
    const Row rows[] = {
        {0x00, 0, 6, 3, true},         // text of three units
        {0x00, 0, 0, 0, true},         // empty text
        {0x00, 0, 1090, 545, true},    // a full text record
        {0x00, 0, 1092, 546, false},   // more units than the buffer holds
        {0x00, 0, 5, 3, false},        // length not 2 x count
        {0x00, 1, 6, 3, false},        // text with a subkind
        {0xDC, 0, 1090, 0, true},      // cell
        {0xDC, 0, 1089, 0, false},     // cell one byte short
        {0xDC, 2, 0, 0, true},         // table end
        {0xD2, 11, 878, 0, true},      // table definition
        {0xD2, 11, 878, 1, false},     // a count on a record that is not text
        {0xD1, 1, 453, 0, true},       // font
        {0xFD, 22, 159, 0, true},      // line style
        {0xFD, 5, 1, 0, false},        // no such subkind
        {0xD3, 0, 8, 0, false},        // no such kind
    };
    for (const Row& r : rows) {
        const std::string wrong = host::CheckRecordShape(r.kind, r.subkind, r.length, r.count);
        EXPECT_EQ(wrong.empty(), r.good) << int{r.kind} << "/" << int{r.subkind} << " length "
                                         << r.length << " count " << r.count << ": " << wrong;
    }
}

TEST(HostChecks, ExtentPositionsFromEitherCornerWithinTheLimits) {
    host::RangeBounds ordered;
    ordered.lastRow = 9;
    ordered.lastCol = 3;
    ordered.lastPageWord = 2 | host::HOST_RANGE_LAST;
    EXPECT_EQ(host::ExtentPositions(ordered, false), 40u);
    EXPECT_EQ(host::ExtentPositions(ordered, true), 120u);

    host::RangeBounds inverted;
    inverted.firstRow = 9;
    inverted.firstCol = 3;
    EXPECT_EQ(host::ExtentPositions(inverted, false), 40u);

    host::RangeBounds huge;
    huge.lastRow = 0xFFFF;
    huge.lastCol = 0xFFFF;
    huge.lastPageWord = 0x1FF;
    EXPECT_EQ(host::ExtentPositions(huge, true), 32760u * 64 * 256);
    EXPECT_GT(host::ConversionRecordBound(huge, true, 100), 8u * 32760 * 64 * 256);
}

}  // namespace
}  // namespace vwks::test
