// Dates and times of cell values in ISO 8601, on the worksheet's own
// calendar, so that an ISO date names the same day as the filter's date text.
//
// The value a cell record carries:
// - date formats: the worksheet's day number less one, so that day 1 is
//   1 January 1900 and day 0 would be 31 December 1899. Every day is a real
//   day: there is no 29 February 1900. The calendar is the Gregorian one,
//   except that multiples of 3200 are common years. Days run from 1 up to
//   35651583; outside them the worksheet shows no date.
// - time formats: the worksheet's value unchanged; its fraction is the time
//   of day, and a whole part of 2 or more names the day as well, counted as
//   the worksheet counts it (one more than a date format's day number).
//
// Like the worksheet, a value within 0.43 seconds (0.000005 of a day) below a
// whole second shows that second, and the time is truncated to the second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/document.h"

namespace vwks::doc {

struct CalendarDate {
    int32_t year = 0;
    uint8_t month = 0;  // 1-12
    uint8_t day = 0;    // 1-31
    bool operator==(const CalendarDate&) const = default;
};

struct ClockTime {
    uint8_t hour = 0, minute = 0, second = 0;
    bool operator==(const ClockTime&) const = default;
};

// The first and last day numbers the calendar shows (date formats' values).
inline constexpr uint32_t FIRST_DAY_NUMBER = 1;
inline constexpr uint32_t LAST_DAY_NUMBER = 35651583;

// The worksheet's leap-year rule.
bool IsCalendarLeapYear(int32_t year);

// The day of a date format's value; none outside the calendar's range or for
// a value that is not finite.
std::optional<CalendarDate> DateOfDayNumber(double value);
// The time of day of a value: its fraction above the day's start, so that a
// negative value gives the time of the day it falls in. None when not finite.
std::optional<ClockTime> TimeOfValue(double value);
// The day number (a date format's value) of a calendar day; none for a day
// outside the calendar's range or one that does not exist.
std::optional<uint32_t> DayNumberOf(const CalendarDate& date);

// "2023-03-15"; a year past 9999 is written with a "+" and all its digits.
std::string IsoDate(const CalendarDate& date);
// "18:00:00".
std::string IsoTime(const ClockTime& time);

// The ISO text of a value under its format: "YYYY-MM-DD" for a date format,
// "HH:MM:SS" for a time format, "YYYY-MM-DDTHH:MM:SS" for a time format whose
// value names a day. None for any other format, and where the worksheet shows
// no date (a date outside the range, a value that is not finite).
std::optional<std::string> IsoText(double value, FormatKind kind);

}  // namespace vwks::doc
