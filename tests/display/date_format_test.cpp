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

    // The texts of the records that one FormatDateTime call writes.
    std::vector<std::string> Texts(double value, const char* dateTemplate) {
        const size_t before = filter_.Host().Records().size();
        FormatDateTime(filter_.Wa(), value, dateTemplate);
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
    std::string Text(double value, const char* dateTemplate) {
        const std::vector<std::string> texts = Texts(value, dateTemplate);
        EXPECT_LE(texts.size(), 1u);
        return texts.empty() ? "(none)" : texts.front();
    }
    std::string Text(double value, unsigned templateIndex) {
        return Text(value, DateTemplates[templateIndex]);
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
