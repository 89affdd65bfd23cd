// Cell values under a date or time template as workbook date serials: the
// same calendar day and the same time to the second as the worksheet shows.
#pragma once

#include <optional>

#include "document/iso_date.h"
#include "document/xlsx/number_formats.h"

namespace vwks::doc::xlsx {

// The last day a workbook shows, 31 December 9999.
inline constexpr double LAST_SERIAL = 2958465;

// The workbook serial of a calendar day. Day 1 is 1 January 1900; the
// workbook counts a 29 February 1900 that never was as day 60, so every day
// from 1 March 1900 stands one further on.
double SerialOfDate(const CalendarDate& date);

// The serial of a cell value under a template: a date template's value is
// a day number, a time template's value is the worksheet's value as it is.
// The time is the one the worksheet shows, to the second. None where the
// worksheet shows no date, or the workbook cannot (a negative time, a day
// past LAST_SERIAL).
std::optional<double> SerialOfValue(double value, DateTemplate t);

}  // namespace vwks::doc::xlsx
