// ISO dates of cell values name the day and the second the filter's own date
// display shows, over the whole calendar.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "display/serial_date.h"
#include "document/iso_date.h"
#include "driver/host_interface.h"

namespace vwks::doc {
namespace {

struct FilterSplit {
    bool dated = false;
    CalendarDate date;
    ClockTime time;
};

// What the filter's display splits a value into.
FilterSplit SplitByFilter(double value) {
    uint8_t record[DATE_TIME_RECORD_SIZE] = {};
    FilterSplit s;
    s.dated = SplitSerialDate(record, value);
    s.date = {LoadField<uint16_t>(record, DT_YEAR), record[DT_MONTH], record[DT_DAY]};
    s.time = {record[DT_HOUR], record[DT_MINUTE], record[DT_SECOND]};
    return s;
}

TEST(IsoDate, EveryDayNumberIsTheDayTheFilterShows) {
    // Every day to the year 9999, then every 97th to the end of the range
    // (the 16-bit year field holds the low bits of the year there).
    auto check = [](uint32_t n) {
        const auto ours = DateOfDayNumber(n);
        const FilterSplit filter = SplitByFilter(n);
        ASSERT_TRUE(ours && filter.dated) << n;
        ASSERT_EQ(ours->month, filter.date.month) << n;
        ASSERT_EQ(ours->day, filter.date.day) << n;
        ASSERT_EQ(static_cast<uint16_t>(ours->year), static_cast<uint16_t>(filter.date.year)) << n;
        ASSERT_EQ(DayNumberOf(*ours), n);
    };
    for (uint32_t n = FIRST_DAY_NUMBER; n <= 2958465; ++n) check(n);
    for (uint32_t n = 2958465; n <= LAST_DAY_NUMBER; n += 97) check(n);
    check(LAST_DAY_NUMBER);
    EXPECT_FALSE(DateOfDayNumber(LAST_DAY_NUMBER + 1.0));
    EXPECT_FALSE(SplitByFilter(LAST_DAY_NUMBER + 1.0).dated);
}

TEST(IsoDate, EveryTimeIsTheSecondTheFilterShows) {
    // Values a little either side of each second, on two days and before day 0.
    for (double day : {0.0, 45000.0, -3.0}) {
        for (int s = 0; s < 86400; ++s) {
            for (double off : {-0.000006, -0.000004, 0.0, 0.0000049}) {
                const double v = day + (s / 86400.0) + off;
                const auto ours = TimeOfValue(v);
                ASSERT_TRUE(ours);
                ASSERT_EQ(*ours, SplitByFilter(v).time) << v;
            }
        }
    }
}

TEST(IsoDate, TextsOfDatesTimesAndDateTimes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        FormatKind kind;
        const char* iso;  // null: none
    };
    const Case cases[] = {
        {1, FormatKind::Date, "1900-01-01"},
        {59, FormatKind::Date, "1900-02-28"},
        {60, FormatKind::Date, "1900-03-01"},  // no 29 February 1900
        {36525, FormatKind::Date, "2000-01-01"},
        {44999.5, FormatKind::Date, "2023-03-15"},
        {44999.999999, FormatKind::Date, "2023-03-16"},  // within the nudge of the next day
        {0, FormatKind::Date, nullptr},
        {-1, FormatKind::Date, nullptr},
        {LAST_DAY_NUMBER, FormatKind::Date, "+99510-10-21"},
        {LAST_DAY_NUMBER + 1.0, FormatKind::Date, nullptr},
        {nan, FormatKind::Date, nullptr},
        {0.75, FormatKind::Time, "18:00:00"},
        {0.999999, FormatKind::Time, "00:00:00"},
        {0.25 + 9.6 / 86400, FormatKind::Time, "06:00:10"},
        {1.5, FormatKind::Time, "12:00:00"},  // day 1 less one: no day of the calendar
        {45000.75, FormatKind::Time, "2023-03-15T18:00:00"},
        {45000.999999, FormatKind::Time, "2023-03-16T00:00:00"},
        {-0.25, FormatKind::Time, "18:00:00"},
        {inf, FormatKind::Time, nullptr},
        {45000, FormatKind::General, nullptr},
        {45000, FormatKind::Fixed, nullptr},
    };
    for (const Case& c : cases) {
        const auto iso = IsoText(c.value, c.kind);
        if (c.iso == nullptr) {
            EXPECT_FALSE(iso) << c.value << " gave " << iso.value_or("");
        } else {
            EXPECT_EQ(iso.value_or("(none)"), c.iso) << c.value;
        }
    }
}

TEST(IsoDate, CalendarKeepsTheWorksheetsLeapYears) {
    for (int32_t year : {1900, 2100, 3200, 6400}) {
        EXPECT_FALSE(DayNumberOf({year, 2, 29})) << year;
        EXPECT_TRUE(DayNumberOf({year, 3, 1})) << year;
    }
    for (int32_t year : {1904, 2000, 2400, 3600}) EXPECT_TRUE(DayNumberOf({year, 2, 29})) << year;
    EXPECT_FALSE(DayNumberOf({1899, 12, 31}));
    EXPECT_FALSE(DayNumberOf({2023, 4, 31}));
}

}  // namespace
}  // namespace vwks::doc
