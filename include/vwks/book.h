// A worksheet read into memory: its pages with their setup, columns, rows
// and cells, its named ranges, and what the reading had to warn about.
//
// Everything here is plain data, copied out of the conversion; a Book can be
// kept, copied and read from any thread. Lengths are host units, 1200 to the
// inch. Texts are UTF-8. Rows are numbered as the sheet numbers them, from 1;
// columns by their letters ("A", "AB") and, as numbers, from 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vwks/export.h"

namespace vwks {

// Kinds of display format a cell or a column can have.
enum class FormatKind { General, Fixed, Scientific, Currency, Percent, Comma, Date, Time, Text, Blank, Bar };
// "general", "fixed", "scientific", "currency", "percent", "comma", "date",
// "time", "text", "blank_zeros", "bar": the names the JSON output uses.
VWKS_API const char* FormatKindName(FormatKind kind);

struct Colour {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Colour&) const = default;
};
// "#RRGGBB".
VWKS_API std::string ColourHex(const Colour& colour);

struct Font {
    std::string face;    // as written, style words included ("Times New Roman bold")
    std::string family;  // the face without " bold" and " italic"
    bool bold = false;
    bool italic = false;
    double points = 0;
    bool operator==(const Font&) const = default;
};

enum class Alignment { Left, Centre, Right, Other };

// A cell edge's line: "none", "grid", "border", "double", "heavy".
enum class Line { None, Grid, Border, Double, Heavy, Other };

struct Style {
    std::optional<Font> font;       // none: no font had been named yet
    std::optional<Colour> colour;   // none: the default (black)
    std::optional<Colour> shading;  // none: no shading
    Alignment alignment = Alignment::Left;
    std::array<Line, 4> edges{};    // left, right, top, bottom
    bool isProtected = false;
    bool hidden = false;            // the content is hidden text
    bool operator==(const Style&) const = default;
};

struct Cell {
    std::string address;            // "B3"
    uint32_t row = 0;               // sheet row, from 1
    uint32_t column = 0;            // sheet column, from 0
    uint8_t span = 1;               // columns the cell covers
    std::optional<double> value;    // the number; none for a label or an empty cell
    std::string text;               // what the cell shows
    std::optional<std::string> iso; // a date, time or date-time value in ISO 8601
    std::optional<std::string> formula;  // the formula's text
    FormatKind format = FormatKind::General;
    uint8_t decimals = 0;
    Style style;
};

struct Row {
    uint32_t number = 0;            // sheet row, from 1
    uint16_t height = 0;
    bool ownHeight = false;         // false: the default height
    bool breakBefore = false;       // a page break stands before this row
    std::vector<Cell> cells;        // in column order
};

struct Column {
    std::string letter;             // "A"
    uint32_t index = 0;             // sheet column, from 0
    uint16_t width = 0;
    bool hidden = false;
    FormatKind format = FormatKind::General;  // the column's default format
    uint8_t decimals = 0;
};

// A piece of a header or footer: text, or a field the page fills in.
struct HeaderPiece {
    enum class Kind { Text, PageNumber, Date } kind = Kind::Text;
    std::string text;               // Text only
};

struct HeaderFooter {
    bool present = false;           // false: the worksheet has none
    std::array<std::vector<HeaderPiece>, 3> sections;  // left, centre, right
};

struct PageSetup {
    bool landscape = false;
    std::optional<uint16_t> width, height;          // none: the host's default size
    std::optional<uint16_t> marginLeft, textRight;  // text's left and right edges, from the page's left edge
    std::optional<uint16_t> marginTop, marginBottom;
    HeaderFooter header, footer;
};

struct Page {
    size_t index = 0;               // from 0, in the order of the conversion
    uint32_t sheetPage = 0;         // the worksheet's page, from 0
    std::string name;
    PageSetup setup;
    std::vector<Column> columns;
    std::vector<Row> rows;          // the rows that hold cells, in order

    // The cell at an address such as "B3" (letters and row number, any case),
    // or null when the page holds no cell there. A malformed address throws
    // vwks::Error with EXIT_USAGE.
    VWKS_API const Cell* FindCell(std::string_view address) const;
};

struct NamedRange {
    size_t index = 0;               // in the worksheet's table; 0 is the active range
    std::string name;               // empty for the active range
    std::string a1;                 // "A1:F12"
    std::string range;              // the same with its pages where the worksheet has them
    uint32_t firstRow = 0, lastRow = 0;    // sheet rows, from 1
    uint32_t firstColumn = 0, lastColumn = 0;  // sheet columns, from 0
    uint32_t firstPage = 0, lastPage = 0;  // from 0
    bool converted = false;         // the range this book holds
};

// A record of the conversion that could not be placed in the document.
struct Anomaly {
    size_t record = 0;              // index in the record stream
    std::string reason;
};

class VWKS_API Book {
public:
    Book();
    ~Book();
    Book(const Book&);
    Book(Book&&) noexcept;
    Book& operator=(const Book&);
    Book& operator=(Book&&) noexcept;

    std::string source;             // the file's name, as given
    int version = 0;                // 1 or 2
    uint16_t formatId = 0;          // the host format id it was opened with
    uint16_t codePage = 0;
    bool formulas = true;
    std::vector<Page> pages;
    std::vector<NamedRange> namedRanges;
    std::vector<std::string> warnings;  // what could not be carried, in the command's words
    std::vector<Anomaly> anomalies;

    // The document the renderers write (internal to the library).
    struct Document;
    std::shared_ptr<const Document> document;
};

// Column letters of a sheet column: 0 -> "A", 26 -> "AA".
VWKS_API std::string ColumnLetters(uint32_t column);

}  // namespace vwks
