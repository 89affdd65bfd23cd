// Day numbers of the worksheet's calendar split into the host's date/time
// record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vwks {

// Fields of the host's date/time record that the split fills; the month-name
// pointers follow at DT_MONTH_NAMES (driver/host_interface.h).
inline constexpr size_t DT_YEAR = 2;          // u16, the low 16 bits of the year
inline constexpr size_t DT_YEAR_OF_CENTURY = 4;
inline constexpr size_t DT_MONTH = 5;         // 1-12
inline constexpr size_t DT_DAY = 6;           // 1-31
inline constexpr size_t DT_WEEKDAY = 7;       // 0 = Sunday
inline constexpr size_t DT_HOUR = 8;
inline constexpr size_t DT_MINUTE = 9;
inline constexpr size_t DT_SECOND = 10;

// Days of a leap year before each month, and the year's length.
extern const uint16_t MonthStarts[13];

// The worksheet's calendar: the Gregorian rule, except that multiples of
// 3200 are common years.
bool IsLeapYear(uint32_t year);

// Splits a day number (day 1 = 1 January 1900, the fraction the time of day)
// into the host's date/time record. The date fields are written only for
// values from 1 up to 35651584; the time fields for every finite value.
// Returns true when the date fields were written.
bool SplitSerialDate(uint8_t* dateTimeRecord, const double& value);

}  // namespace vwks
