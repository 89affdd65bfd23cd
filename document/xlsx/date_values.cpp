#include "document/xlsx/date_values.h"

#include <cmath>
#include <cstdint>

namespace vwks::doc::xlsx {
namespace {

// Days from 1 January of year 0 on the proleptic Gregorian calendar, by the
// usual era arithmetic (eras of 400 years, 146097 days).
int64_t GregorianDays(int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

}  // namespace

double SerialOfDate(const CalendarDate& date) {
    // Serial 0 is 31 December 1899 for the days before the leap day that
    // the workbook invents, 30 December 1899 for the days after it.
    const int64_t days = GregorianDays(date.year, date.month, date.day);
    const int64_t march1900 = GregorianDays(1900, 3, 1);
    const int64_t base = days < march1900 ? GregorianDays(1899, 12, 31) : GregorianDays(1899, 12, 30);
    return static_cast<double>(days - base);
}

std::optional<double> SerialOfValue(double value, DateTemplate t) {
    if (!std::isfinite(value)) return std::nullopt;
    const double whole = std::floor(value);
    const double fraction = value - whole;  // exact
    if (!IsTimeTemplate(t)) {
        // The day the worksheet shows (a value within 0.43 seconds of
        // midnight shows the next day), at the value's own time of day.
        const std::optional<CalendarDate> shown = DateOfDayNumber(value);
        const std::optional<CalendarDate> own = DateOfDayNumber(whole);
        if (!shown) return std::nullopt;
        const double day = SerialOfDate(*shown);
        if (day > LAST_SERIAL) return std::nullopt;
        return own && *own == *shown ? day + fraction : day;
    }
    if (value < 0) return std::nullopt;
    const std::optional<ClockTime> time = TimeOfValue(value);
    if (!time) return std::nullopt;
    // The day is not shown; a whole part of 2 or more counts days one
    // further than a date's day number, and below that the workbook has no
    // day before 1 January 1900 to put it on.
    double day = whole;
    if (value >= 2) {
        const std::optional<CalendarDate> date = DateOfDayNumber(whole - 1);
        if (!date) return std::nullopt;
        day = SerialOfDate(*date);
        if (day > LAST_SERIAL) return std::nullopt;
    }
    // The workbook rounds a time to the nearest second, the worksheet shows
    // it 0.43 seconds early: where the two seconds part, the time is the
    // worksheet's second.
    const double shown = time->hour * 3600.0 + time->minute * 60.0 + time->second;
    const double rounded = std::fmod(std::round(fraction * 86400.0), 86400.0);
    if (rounded == shown) return day + fraction;
    return day + shown / 86400.0;
}

}  // namespace vwks::doc::xlsx
