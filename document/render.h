// The document as HTML, JSON, CSV and terminal text.
//
// These write a whole Document held in memory; the tool writes the same
// text while the records arrive, through the renderers of
// stream_renderer.h, which these functions replay a document to.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"

namespace vwks::doc {

// The pages (tables of the conversion, from 1) a renderer writes: ranges
// of page numbers, first and last included; no range selects every page.
struct PageSelection {
    std::vector<std::pair<size_t, size_t>> ranges;
    bool All() const { return ranges.empty(); }
    // Whether the table of index (from 0) is selected.
    bool Selects(size_t index) const {
        if (ranges.empty()) return true;
        for (const auto& [first, last] : ranges) {
            if (index + 1 >= first && index + 1 <= last) return true;
        }
        return false;
    }
    // The highest page named, 0 for every page.
    size_t Highest() const {
        size_t top = 0;
        for (const auto& r : ranges) top = r.second > top ? r.second : top;
        return top;
    }
};

// What a CSV field holds: the cell's value as data (numbers in their
// shortest round-trip form, dates and times in ISO 8601, labels as their
// text; document/value_text.h), or the text the worksheet shows.
enum class CsvValues { Raw, Shown };

struct RenderOptions {
    // CSV: put an apostrophe before a text that a spreadsheet would run as a
    // formula (it begins with "=", "+", "-", "@", a TAB or a CR), text-format
    // cells included; a number written as a number is left alone.
    bool csvGuard = true;
    CsvValues csvValues = CsvValues::Raw;
    char csvDelimiter = ',';
    // CSV: a UTF-8 byte order mark first, for spreadsheets that want one.
    bool csvBom = false;
    // CSV: leave out the columns the worksheet hides (kept, with their
    // values, unless this is set).
    bool skipHidden = false;
    // The pages to write; every page when empty.
    PageSelection pages;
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
// One JSON object a line for each cell (docs/json-schema.md).
std::string RenderNdjson(const Document& doc, const RenderOptions& options);
// The selected tables as RFC 4180 CSV with CRLF line ends, one after another.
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
