// What a cell's display format becomes in a workbook: the number format code
// that shows the same text, or the nearest one when there is none.
#pragma once

#include <optional>
#include <string>

#include "document/document.h"

namespace vwks::doc::xlsx {

// The nine date and time templates, in the order of the format word's bits
// 12-15. The cell record keeps only bits 0-11 of the word, which leaves
// templates 0 and 2, 3 and 4, 7 and 8 alike; the text the cell shows tells
// them apart.
enum class DateTemplate {
    DayMonthYear,     // 1-Jan-00
    DayMonth,         // 1-Jan
    MonthYear,        // Jan-00
    Time12Seconds,    // 6:00:00 pm
    Time12,           // 6:00 pm
    MonthDayYear,     // 01/01/00
    MonthDay,         // 01/01
    Time24Seconds,    // 18:00:00 pm
    Time24,           // 18:00 pm
};

// The template of a date or time cell from its format word and its text;
// none when the word is not a date or time word.
std::optional<DateTemplate> FindDateTemplate(uint16_t word, const std::string& text);

// Whether the template shows a time of day (its value is taken as it is)
// rather than a calendar date (its value is a day number).
bool IsTimeTemplate(DateTemplate t);

struct NumberFormat {
    std::string code;         // the workbook's format code; "General" for none
    bool exact = true;        // shows the same text as the worksheet
    std::string nearestWhy;   // when not exact: the format the worksheet has
};

// The number format of a numeric cell. A date or time cell gets its
// template's format; its value must go through XlsxDateValue.
NumberFormat NumberFormatFor(const Cell& cell);

// A bar of signs ("+++", "--", ".", "***"): what a bar-format cell shows. The
// cell record carries the general word for it, so the text is the only sign.
bool IsBarText(const std::string& text);

}  // namespace vwks::doc::xlsx
