// The text of a cell's value as data: what a CSV for a program or another
// spreadsheet carries, beside the display text the worksheet shows.
#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

namespace vwks::doc {

// A number in its shortest form that reads back as the same double:
// 1234.5, 0.1, 1e+21, -0. "NaN", "Infinity" and "-Infinity" for the values
// that have no digits.
std::string ShortestNumberText(double value);

// The cell's value as data:
// - a date or time format: its ISO 8601 text (document/iso_date.h), or the
//   number where the worksheet shows no date;
// - any other cell with a number (bar and text formats included): the number;
// - a label or a formula's string result: its text.
std::string RawValueText(const Cell& cell);

// Whether a text is written as a number: an optional sign, digits with or
// without thousands commas, an optional fraction and exponent, and an
// optional percent sign ("-1,200.50", "-12.5%", "-1.23e+03"). Spreadsheets
// read such a text as that number, never as a formula.
bool IsNumberLiteral(std::string_view text);

// Whether a text could run as a formula when a spreadsheet opens the CSV:
// it begins with "=", "+", "-", "@", a tab or a carriage return.
bool NeedsFormulaGuard(std::string_view text);

// The text with an apostrophe before it when it needs the guard. ofNumber:
// the text is a cell's number (its value or the display of its value), which
// is left as it is when it is written as a number ("-12.5%"); a formula shown
// as text ("-1-2"), a bar ("---") or a label is guarded.
std::string FormulaGuarded(std::string text, bool ofNumber);

}  // namespace vwks::doc
