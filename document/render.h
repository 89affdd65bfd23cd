// The document as HTML, JSON, CSV and terminal text.
#pragma once

#include <cstddef>
#include <string>

#include "document/document.h"

namespace vwks::doc {

struct RenderOptions {
    // CSV: put an apostrophe before a label text that a spreadsheet would run
    // as a formula (it begins with "=", "+", "-", "@", a TAB or a CR).
    bool csvGuard = true;
    // CSV: the table to write, from 0.
    size_t page = 0;
    // The text a date field in a header or footer shows.
    std::string today;
    // Text: the widest a column grows to fit its texts, in characters.
    size_t textMaxColumn = 40;
    // The program that made the output, for the page's generator line.
    std::string generator = "vwks";
};

// A self-contained page: one table per worksheet page, its own style sheet
// under a Content-Security-Policy that allows nothing else, no script.
std::string RenderHtml(const Document& doc, const RenderOptions& options);
// The document model (docs/json-schema.md), keys in a fixed order.
std::string RenderJson(const Document& doc, const RenderOptions& options);
// One table as RFC 4180 CSV with CRLF line ends.
std::string RenderCsv(const Document& doc, const RenderOptions& options);
// Every table as an aligned grid for a terminal.
std::string RenderText(const Document& doc, const RenderOptions& options);

// The CSV guard's test: a label text that would be read as a formula.
bool NeedsCsvGuard(const std::string& text);

// Host units to CSS pixels (96 to the inch).
double UnitsToPixels(double units);

// "#RRGGBB".
std::string ColourHex(const Colour& colour);

// The text a header or footer section shows on the given page (from 1).
std::string SectionText(const std::vector<HeaderPiece>& pieces, size_t pageNumber,
                        const std::string& today);

// Whether a cell's value is a number (not a label, a text result or a blank).
bool IsNumericCell(const Cell& cell);

}  // namespace vwks::doc
