#include "display/serial_date.h"

#include <cmath>

#include "display/power_of_ten.h"
#include "driver/host_interface.h"

namespace vwks {

constexpr uint16_t MonthStarts[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

namespace {

// The month of each day of a leap year, counted from 1: the smallest m with
// the day at most MonthStarts[m].
struct MonthsOfDays {
    uint8_t month[367];
};

constexpr MonthsOfDays MakeMonthsOfDays() {
    MonthsOfDays table{};
    for (unsigned day = 1; day <= 366; ++day) {
        unsigned m = 1;
        while (m < 12 && day > MonthStarts[m]) ++m;
        table.month[day] = static_cast<uint8_t>(m);
    }
    return table;
}

constexpr MonthsOfDays kMonthsOfDays = MakeMonthsOfDays();

constexpr double kTwoTo32 = 4294967296.0;

// A time a fraction of a second short of a whole second shows that second.
constexpr double kSecondNudge = 0.000005;

// Leap days between 1 January 1900 and the start of the year after y, with
// the 460 of the years up to 1899 taken off. The count is a 16-bit word.
uint16_t LeapDaysThrough(uint32_t y) {
    return static_cast<uint16_t>(y / 4 - y / 100 + y / 400 - y / 3200 - 460);
}

}  // namespace

bool IsLeapYear(uint32_t year) {
    if (year % 4 != 0) return false;
    if (year % 100 != 0) return true;
    return year % 400 == 0 && year % 3200 != 0;
}

bool SplitSerialDate(uint8_t* dateTimeRecord, const double& value) {
    if (!std::isfinite(value)) return false;
    const double v = value + kSecondNudge;

    // The date range [1, 2^25 + 2^21) is the top 16 bits from 0x3FF0 to 0x4180.
    const bool dated = static_cast<uint16_t>(Top16(v) - 0x3FF0) <= 0x190;
    if (dated) {
        const auto n = static_cast<uint32_t>(v);
        const uint32_t q = n / 365;
        int32_t r = static_cast<int32_t>(n % 365);
        const auto weekday = static_cast<uint8_t>((q + static_cast<uint32_t>(r)) % 7);
        int32_t year = static_cast<int32_t>(1900 + q);
        r -= LeapDaysThrough(static_cast<uint32_t>(year - 1));
        // r is at least -65535: the loop ends within 180 rounds.
        while (r <= 0) {
            --year;
            r += IsLeapYear(static_cast<uint32_t>(year)) ? 366 : 365;
        }
        // Count the day of the year in a leap-year calendar.
        if (r > 59 && !IsLeapYear(static_cast<uint32_t>(year))) ++r;
        // The loop above leaves r from 1 to 366.
        const auto dayOfYear = static_cast<uint32_t>(r);
        const unsigned month = dayOfYear <= 366 ? kMonthsOfDays.month[dayOfYear] : 12u;
        const int32_t day = r - MonthStarts[month - 1];

        StoreField<uint16_t>(dateTimeRecord, DT_YEAR, static_cast<uint16_t>(year));
        dateTimeRecord[DT_YEAR_OF_CENTURY] = static_cast<uint8_t>(year % 100);
        dateTimeRecord[DT_MONTH] = static_cast<uint8_t>(month);
        dateTimeRecord[DT_DAY] = static_cast<uint8_t>(day);
        dateTimeRecord[DT_WEEKDAY] = weekday;
    }

    // The fraction above the day's start, so that a negative value shows the
    // time of the day it falls in. Just below a whole day it can round up to
    // 1, which is midnight. Below 2^32 the day's start of a value from 0 is
    // its whole part as a 32-bit integer, and the difference is exact.
    double t = 0;
    if (v >= 0 && v < kTwoTo32) {
        t = v - static_cast<double>(static_cast<uint32_t>(v));
    } else {
        t = v - std::floor(v);
    }
    if (t >= 1.0) t = 0.0;
    const auto s = static_cast<uint32_t>(t * 86400.0);
    dateTimeRecord[DT_HOUR] = static_cast<uint8_t>(s / 3600);
    dateTimeRecord[DT_MINUTE] = static_cast<uint8_t>(s / 60 % 60);
    dateTimeRecord[DT_SECOND] = static_cast<uint8_t>(s % 60);
    return dated;
}

}  // namespace vwks
