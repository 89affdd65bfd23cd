#include "document/iso_date.h"

#include <cmath>
#include <cstdio>

namespace vwks::doc {

bool IsCalendarLeapYear(int32_t year) {
    if (year % 4 != 0) return false;
    if (year % 100 != 0) return true;
    return year % 400 == 0 && year % 3200 != 0;
}

namespace {

// The worksheet shows the second a value lies within this much below.
constexpr double kSecondNudge = 0.000005;
constexpr int32_t kFirstYear = 1900;

// Days of each month of a common year.
constexpr uint8_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Leap days from 1900 through the end of year y (y >= 1899).
int64_t LeapDaysThrough(int64_t y) { return y / 4 - y / 100 + y / 400 - y / 3200 - 460; }

// Days from 1 January 1900 to 1 January of year y (y >= 1900).
int64_t DaysBeforeYear(int64_t y) { return 365 * (y - kFirstYear) + LeapDaysThrough(y - 1); }

uint8_t DaysInMonth(int32_t year, unsigned month) {
    return month == 2 && IsCalendarLeapYear(year) ? 29 : kMonthDays[month - 1];
}

// The day of a whole day number in the calendar's range.
CalendarDate DateOfDay(int64_t dayNumber) {
    const int64_t days = dayNumber - 1;  // from 1 January 1900
    // The mean Gregorian year is 146097 / 400 days; the estimate is at most a
    // few years off either way.
    int64_t year = kFirstYear + days * 400 / 146097;
    while (year > kFirstYear && DaysBeforeYear(year) > days) --year;
    while (DaysBeforeYear(year + 1) <= days) ++year;
    int64_t rest = days - DaysBeforeYear(year);
    CalendarDate date;
    date.year = static_cast<int32_t>(year);
    unsigned month = 1;
    while (month < 12 && rest >= DaysInMonth(date.year, month)) rest -= DaysInMonth(date.year, month++);
    date.month = static_cast<uint8_t>(month);
    date.day = static_cast<uint8_t>(rest + 1);
    return date;
}

bool InRange(double dayNumber) { return dayNumber >= FIRST_DAY_NUMBER && dayNumber < LAST_DAY_NUMBER + 1.0; }

}  // namespace

std::optional<CalendarDate> DateOfDayNumber(double value) {
    const double v = value + kSecondNudge;
    if (!InRange(v)) return std::nullopt;
    return DateOfDay(static_cast<int64_t>(v));
}

std::optional<ClockTime> TimeOfValue(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double v = value + kSecondNudge;
    double t = v - std::floor(v);
    if (t >= 1.0) t = 0.0;  // just below a whole day: midnight
    const auto s = static_cast<uint32_t>(t * 86400.0);
    return ClockTime{static_cast<uint8_t>(s / 3600), static_cast<uint8_t>(s / 60 % 60),
                     static_cast<uint8_t>(s % 60)};
}

std::optional<uint32_t> DayNumberOf(const CalendarDate& date) {
    if (date.year < kFirstYear || date.month < 1 || date.month > 12 || date.day < 1 ||
        date.day > DaysInMonth(date.year, date.month)) {
        return std::nullopt;
    }
    int64_t days = DaysBeforeYear(date.year);
    for (unsigned m = 1; m < date.month; ++m) days += DaysInMonth(date.year, m);
    days += date.day;  // day 1 is 1 January 1900
    if (days > LAST_DAY_NUMBER) return std::nullopt;
    return static_cast<uint32_t>(days);
}

std::string IsoDate(const CalendarDate& date) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, date.year > 9999 ? "+%d-%02u-%02u" : "%04d-%02u-%02u", date.year,
                  static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
    return buffer;
}

std::string IsoTime(const ClockTime& time) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", static_cast<unsigned>(time.hour),
                  static_cast<unsigned>(time.minute), static_cast<unsigned>(time.second));
    return buffer;
}

std::optional<std::string> IsoText(double value, FormatKind kind) {
    if (kind == FormatKind::Date) {
        const auto date = DateOfDayNumber(value);
        if (!date) return std::nullopt;
        return IsoDate(*date);
    }
    if (kind != FormatKind::Time) return std::nullopt;
    const auto time = TimeOfValue(value);
    if (!time) return std::nullopt;
    // A time format's value counts its days from one day earlier than a date
    // format's: its whole part less one is the day number. The day and the
    // time come from the same nudged value, so that both cross midnight at once.
    const double day = std::floor(value + kSecondNudge) - 1.0;
    if (InRange(day)) return IsoDate(DateOfDay(static_cast<int64_t>(day))) + "T" + IsoTime(*time);
    return IsoTime(*time);
}

}  // namespace vwks::doc
