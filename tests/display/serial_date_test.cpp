// Day numbers split into calendar and clock fields, checked against the
// standard library's civil calendar.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "display/serial_date.h"
#include "driver/host_interface.h"

namespace vwks {
namespace {

using namespace std::chrono;

constexpr sys_days kDayZero = sys_days{1899y / December / 31};
// The last day number of the calendar's range.
constexpr uint32_t kLastDayNumber = 35651583;

struct Split {
    bool dated;
    int year, yearOfCentury, month, day, weekday, hour, minute, second;
};

Split SplitOf(double value) {
    uint8_t record[DATE_TIME_RECORD_SIZE] = {};
    Split s{};
    s.dated = SplitSerialDate(record, value);
    s.year = LoadField<uint16_t>(record, DT_YEAR);
    s.yearOfCentury = record[DT_YEAR_OF_CENTURY];
    s.month = record[DT_MONTH];
    s.day = record[DT_DAY];
    s.weekday = record[DT_WEEKDAY];
    s.hour = record[DT_HOUR];
    s.minute = record[DT_MINUTE];
    s.second = record[DT_SECOND];
    return s;
}

// Days from 1 January 1970 in the proleptic Gregorian calendar, for years
// past the range of std::chrono::year (the same civil-from-days arithmetic).
int64_t GregorianDays(int64_t y, unsigned m, unsigned d) {
    if (y <= 32767) return sys_days{year{static_cast<int>(y)} / month{m} / day{d}}.time_since_epoch().count();
    y -= m <= 2;
    const int64_t era = y / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Leap days the worksheet's calendar leaves out before the date: 29 February
// of every multiple of 3200.
int64_t RemovedLeapDays(int64_t y, unsigned m) {
    return y / 3200 - ((y % 3200 == 0 && m <= 2) ? 1 : 0);
}

// The day number of a date of the worksheet's calendar.
double DayNumberOf(int64_t y, unsigned m, unsigned d) {
    return static_cast<double>(GregorianDays(y, m, d) - kDayZero.time_since_epoch().count() -
                               RemovedLeapDays(y, m));
}

TEST(SplitSerialDate, AgreesWithTheCivilCalendarUpTo3199) {
    const auto last = static_cast<uint32_t>((sys_days{3199y / December / 31} - kDayZero).count());
    for (uint32_t n = 1; n <= last; ++n) {
        const Split s = SplitOf(n);
        const year_month_day expected{kDayZero + days{n}};
        ASSERT_TRUE(s.dated) << n;
        ASSERT_EQ(s.year, static_cast<int>(expected.year())) << n;
        ASSERT_EQ(s.month, static_cast<int>(static_cast<unsigned>(expected.month()))) << n;
        ASSERT_EQ(s.day, static_cast<int>(static_cast<unsigned>(expected.day()))) << n;
        ASSERT_EQ(s.weekday, static_cast<int>(weekday{kDayZero + days{n}}.c_encoding())) << n;
        ASSERT_EQ(s.yearOfCentury, s.year % 100) << n;
    }
}

// Checks the split of day number n against the civil calendar: the days
// passed since day 0 are n plus the leap days the 3200 rule left out.
void ExpectCalendarDay(uint32_t n) {
    const Split s = SplitOf(n);
    ASSERT_TRUE(s.dated) << n;
    // The year field keeps the low 16 bits; the years of the range pass 65535.
    const int64_t approximate = 1900 + static_cast<int64_t>(n / 365.2425);
    const int64_t y = s.year + 65536 * ((approximate - s.year + 32768) / 65536);
    const auto m = static_cast<unsigned>(s.month);
    const auto d = static_cast<unsigned>(s.day);
    ASSERT_TRUE(m >= 1 && m <= 12 && d >= 1 && d <= 31) << n;
    ASSERT_FALSE(y % 3200 == 0 && m == 2 && d == 29) << n;
    ASSERT_EQ(GregorianDays(y, m, d) - kDayZero.time_since_epoch().count(),
              static_cast<int64_t>(n) + RemovedLeapDays(y, m))
        << n << ": " << y << "-" << m << "-" << d;
    ASSERT_EQ(s.weekday, static_cast<int>(weekday{kDayZero + days{n}}.c_encoding())) << n;
}

TEST(SplitSerialDate, LeavesOutTheLeapDayOfEveryMultipleOf3200) {
    // Every day of 3200 to 6401, then every 1009th day to the end of the range.
    const auto first = static_cast<uint32_t>(DayNumberOf(3200, 1, 1));
    const auto dense = static_cast<uint32_t>(DayNumberOf(6401, 12, 31));
    for (uint32_t n = first; n <= dense; ++n) ASSERT_NO_FATAL_FAILURE(ExpectCalendarDay(n));
    for (uint32_t n = dense; n <= kLastDayNumber; n += 1009) {
        ASSERT_NO_FATAL_FAILURE(ExpectCalendarDay(n));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectCalendarDay(kLastDayNumber));
    // Across 29 February 3200 that is not: 28 February, then 1 March.
    const double feb28 = DayNumberOf(3200, 2, 28);
    EXPECT_EQ(SplitOf(feb28).day, 28);
    EXPECT_EQ(SplitOf(feb28 + 1).month, 3);
    EXPECT_EQ(SplitOf(feb28 + 1).day, 1);
}

TEST(SplitSerialDate, KnowsTheLeapYears) {
    struct Row {
        int year;
        bool leap;
    };
    const Row rows[] = {{1900, false}, {2000, true},  {2100, false}, {2400, true},
                        {3200, false}, {6400, false}, {2024, true},  {2023, false},
                        {4000, true},  {9600, false}, {12800, false}, {99200, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(IsLeapYear(static_cast<uint32_t>(row.year)), row.leap) << row.year;
        const Split s = SplitOf(DayNumberOf(row.year, 2, 28) + 1);
        EXPECT_EQ(s.month, row.leap ? 2 : 3) << row.year;
        EXPECT_EQ(s.day, row.leap ? 29 : 1) << row.year;
    }
}

TEST(SplitSerialDate, SplitsTheTimeOfDay) {
    struct Row {
        double value;
        int hour, minute, second;
    };
    const Row rows[] = {
        {0.0, 0, 0, 0},
        {0.5, 12, 0, 0},
        {0.75, 18, 0, 0},
        {0.999999, 0, 0, 0},                        // within 0.43 s of midnight
        {(6 * 3600 + 9.6) / 86400.0, 6, 0, 10},     // 6:00:09.6
        {(13 * 3600 + 59 * 60 + 59.0) / 86400.0, 13, 59, 59},
        {36526.25, 6, 0, 0},
        {-0.25, 18, 0, 0},                          // the day before, at 18:00
        {-36526.75, 6, 0, 0},
        {-(0.000005 + 1e-17), 0, 0, 0},             // a whole day less a trace
        {1e300, 0, 0, 0},
    };
    for (const Row& row : rows) {
        const Split s = SplitOf(row.value);
        EXPECT_EQ(s.hour, row.hour) << row.value;
        EXPECT_EQ(s.minute, row.minute) << row.value;
        EXPECT_EQ(s.second, row.second) << row.value;
    }
}

TEST(SplitSerialDate, WritesDatesOnlyInsideTheRange) {
    struct Row {
        double value;
        bool dated;
    };
    const Row rows[] = {{0.0, false},         {0.99999, false},       {0.999995, true},
                        {1.0, true},          {kLastDayNumber, true}, {kLastDayNumber + 0.99, true},
                        {35651584.0, false},  {3.0e7, true},          {1e10, false},
                        {-1.0, false},        {-0.0, false}};
    for (const Row& row : rows) {
        uint8_t record[DATE_TIME_RECORD_SIZE];
        std::memset(record, 0xEE, sizeof record);
        EXPECT_EQ(SplitSerialDate(record, row.value), row.dated) << row.value;
        if (!row.dated) {
            for (size_t i = DT_YEAR; i < DT_HOUR; ++i) EXPECT_EQ(record[i], 0xEE) << row.value;
        }
    }
    // A far year whose leap days outnumber the remainder of the division.
    ExpectCalendarDay(30000000);
}

TEST(SplitSerialDate, LeavesTheRecordAloneForValuesWithoutAClock) {
    for (double value : {std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
        uint8_t record[DATE_TIME_RECORD_SIZE];
        std::memset(record, 0xEE, sizeof record);
        EXPECT_FALSE(SplitSerialDate(record, value));
        for (uint8_t byte : record) EXPECT_EQ(byte, 0xEE);
    }
}

}  // namespace
}  // namespace vwks
