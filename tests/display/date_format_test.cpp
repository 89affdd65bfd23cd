// Date and time texts through the reference host: its English month names,
// its digits and character services and its record stream.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "display/date_format.h"
#include "display/serial_date.h"
#include "driver/host_interface.h"
#include "driver/output_records.h"
#include "support/test_host.h"

namespace vwks {
namespace {

class DateText : public ::testing::Test {
protected:
    DateText()
        : filter_(test::Worksheet(1).Bof().ActiveRange({0, 0}, {3, 3}).Eof()) {}

    // The texts of the records that one FormatDateTime call writes, for a
    // template string or, by index, for the table's own.
    std::vector<std::string> Texts(double value, const char* dateTemplate) {
        const size_t before = filter_.Host().Records().size();
        FormatDateTime(filter_.Wa(), value, dateTemplate);
        return TextsSince(before);
    }
    std::vector<std::string> Texts(double value, unsigned templateIndex) {
        const size_t before = filter_.Host().Records().size();
        FormatDateTimeAt(filter_.Wa(), value, templateIndex);
        return TextsSince(before);
    }
    std::vector<std::string> TextsSince(size_t before) {
        std::vector<std::string> texts;
        const host::RecordStream& records = filter_.Host().Records();
        for (size_t i = before; i < records.size(); ++i) {
            EXPECT_EQ(records[i].kind, OUT_TEXT);
            EXPECT_EQ(records[i].data.size(), 2u * records[i].count);
            texts.push_back(test::TextOf(records[i]));
        }
        return texts;
    }
    // The one text written, or "(none)".
    template <typename Template>
    std::string Text(double value, Template dateTemplate) {
        const std::vector<std::string> texts = Texts(value, dateTemplate);
        EXPECT_LE(texts.size(), 1u);
        return texts.empty() ? "(none)" : texts.front();
    }

    test::OpenedFilter filter_;
};

// Values as they reach the formatter: a date cell's worksheet value less 1,
// a time cell's as it is.
struct Row {
    double value;
    unsigned templateIndex;
    const char* text;
};

const double kSixNineAndAHalf = (6 * 3600 + 9.6) / 86400.0;  // 6:00:09.6

const Row kRows[] = {
    {36525, 0, "1-Jan-00"},      {36525, 1, "1-Jan"},         {36525, 2, "Jan-00"},
    {36525, 5, "01/01/00"},      {36525, 6, "01/01"},         {44999.5, 0, "15-Mar-23"},
    {44999.5, 5, "03/15/23"},    {60, 5, "03/01/00"},         {59, 5, "02/28/00"},
    {1, 5, "01/01/00"},          {0.75, 3, "6:00:00 pm"},     {0.75, 4, "6:00 pm"},
    {0.75, 7, "18:00:00 pm"},    {0.75, 8, "18:00 pm"},       {0, 3, "12:00:00 am"},
    {0, 7, "0:00:00 am"},        {0.5, 3, "12:00:00 pm"},     {0.5, 7, "12:00:00 pm"},
    {0.999999, 3, "12:00:00 am"}, {kSixNineAndAHalf, 3, "6:00:10 am"},
    {13.0 / 24, 4, "1:00 pm"},   {44999.5, 8, "12:00 pm"},    {-0.25, 3, "6:00:00 pm"},
    {-0.25, 7, "18:00:00 pm"},
};

TEST_F(DateText, ShowsTheWorksheetExamples) {
    for (const Row& row : kRows) {
        EXPECT_EQ(Text(row.value, row.templateIndex), row.text)
            << row.value << " template " << row.templateIndex;
    }
}

// The table's templates, whose steps are worked out when the filter is
// built, write what the same template given as a string writes: over the
// calendar's range and its edges, times of day, and values with no date or
// no clock.
TEST_F(DateText, TableTemplatesWriteWhatTheirStringsWrite) {
    std::vector<double> values = {0,       0.5,      0.999999, 1,        59,       60,
                                  36525,   44999.75, -0.25,    -5,       35651583, 35651583.999999,
                                  35651584, 4e7,     1e300,    -1e300,   std::nan(""),
                                  std::numeric_limits<double>::infinity()};
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 400; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        values.push_back(static_cast<double>(state >> 11) / 9007199254740992.0 * 80000.0 - 1000.0);
    }
    for (const double value : values) {
        for (unsigned index = 0; index < kDateTemplateCount; ++index) {
            // A month name cut to three characters and each padded field
            // show through the host's own services on both paths.
            const std::string expected = Text(value, std::string(DateTemplates[index]).c_str());
            EXPECT_EQ(Text(value, index), expected) << value << " template " << index;
        }
    }
    EXPECT_EQ(Text(36525, kDateTemplateCount), "(none)");
}

TEST_F(DateText, ShowsWholeMonthNamesAndPaddedNumbersOnRequest) {
    EXPECT_EQ(Text(44999.5, "3 %1, 5"), "March 15, 23");
    EXPECT_EQ(Text(36525, "3 %1 %2"), "January 01 01");
    EXPECT_EQ(Text(36525, "1/2"), "1/1");
}

TEST_F(DateText, WritesNoDateOutsideTheRange) {
    EXPECT_EQ(Text(36525, 0u), "1-Jan-00");
    // A worksheet value of 1 reaches the formatter as 0: no day at all, and
    // not the day of the cell before.
    for (unsigned index : {0u, 1u, 2u, 5u, 6u}) {
        EXPECT_EQ(Text(0, index), "(none)") << index;
        EXPECT_EQ(Text(-5, index), "(none)") << index;
        EXPECT_EQ(Text(4e7, index), "(none)") << index;
    }
    // Time templates show the time of such values.
    EXPECT_EQ(Text(0.5, 3u), "12:00:00 pm");
    EXPECT_EQ(Text(4e7 + 0.25, 4u), "6:00 am");
}

TEST_F(DateText, WritesNothingForValuesWithoutAClock) {
    const double values[] = {std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double value : values) {
        for (unsigned index = 0; index < kDateTemplateCount; ++index) {
            EXPECT_EQ(Text(value, index), "(none)") << index;
        }
    }
}

TEST_F(DateText, SkipsAMonthNameTheHostDidNotSupply) {
    // The first date of a conversion outside the range finds month 0 from
    // the host: no name is looked up, and no text written.
    ASSERT_EQ(HostDateTimeRecord()[DT_MONTH], 0);
    EXPECT_EQ(Text(0, "3"), "(none)");
    EXPECT_EQ(Text(0, 2u), "(none)");
    uint8_t* record = HostDateTimeRecord();
    StoreField<const void*>(record, DT_MONTH_NAMES, nullptr);  // January
    EXPECT_EQ(Text(36525, 0u), "1--00");
    EXPECT_EQ(Text(36525 + 31, 0u), "1-Feb-00");
}

TEST_F(DateText, LeavesTheDataBufferZero) {
    Text(44999.5, 0u);
    const uint8_t* data = filter_.Host().OutputData();
    for (size_t i = 0; i < OUTPUT_DATA_SIZE; ++i) ASSERT_EQ(data[i], 0) << i;
}

}  // namespace
}  // namespace vwks
