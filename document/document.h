// The document a conversion produces, as the reference host understands the
// record stream: page setup, header and footer, fonts and line styles, and
// one table per worksheet page with its columns, rows and cells.
//
// Everything here is plain data built by BuildDocument (document_builder.h)
// and read by the renderers. Lengths are host units, 1200 to the inch; font
// sizes are host units, 50 to the point. Texts are UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/formula_text.h"

namespace vwks::doc {

inline constexpr double HOST_UNITS_PER_INCH = 1200.0;
inline constexpr double FONT_UNITS_PER_POINT = 50.0;

struct Colour {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Colour&) const = default;
};

// A font as the font record names it: the face ("Times New Roman bold
// italic") split into its family and the two style words.
struct Font {
    std::string face;    // as written, suffixes included
    std::string family;  // the face without " bold" / " italic"
    bool bold = false;
    bool italic = false;
    uint16_t size = 0;   // host units (500 = 10 points)
    double Points() const { return size / FONT_UNITS_PER_POINT; }
    bool operator==(const Font&) const = default;
};

// A line style definition: up to five parallel lines.
struct LineStyle {
    uint16_t code = 0;
    uint8_t kind = 0;
    std::vector<uint16_t> widths;  // one per line, host units
    std::vector<uint16_t> gaps;    // space after each line
    uint16_t total = 0;
};

// The line codes the filter uses: 1 grid, 2 border, 3 double, 4 heavy.
enum class LineCode : uint16_t { None = 0, Grid = 1, Border = 2, Double = 3, Heavy = 4 };
const char* LineCodeName(uint16_t code);

// Kinds of display format, from the format word's class and notation bits.
enum class FormatKind { General, Fixed, Scientific, Currency, Percent, Comma, Date, Time, Text, Blank, Bar };

struct DisplayFormat {
    uint16_t word = 0;
    FormatKind kind = FormatKind::General;
    uint8_t decimals = 0;
};
DisplayFormat DescribeFormat(uint16_t word);
const char* FormatKindName(FormatKind kind);

// One piece of text with the font and colour in force when it was written.
struct TextRun {
    std::string text;
    int font = -1;                 // index in Document::fonts, -1 = none sent yet
    std::optional<Colour> colour;  // none sent yet: the host's default (black)
};

enum class Alignment : uint8_t { Left = 0, Centre = 2, Right = 3 };

struct Edge {
    uint16_t line = 0;           // line code, 0 = none
    bool fromAttributes = false; // the cell's own edge (not the border or grid rule)
};

enum EdgeSide { EDGE_LEFT = 0, EDGE_RIGHT = 1, EDGE_TOP = 2, EDGE_BOTTOM = 3 };

struct Cell {
    uint16_t column = 0;         // index within the table
    uint8_t span = 1;            // columns covered
    uint8_t alignment = 0;       // 0 left, 2 centre, 3 right, any other byte kept
    bool isProtected = false;
    bool hidden = false;         // content written as hidden text
    std::array<Edge, 4> edges{}; // EdgeSide order
    std::optional<Colour> shading;
    DisplayFormat format;
    std::optional<double> value; // the cell's numeric value
    bool hasFormula = false;
    std::vector<uint8_t> formulaBytes;  // the token stream as written
    FormulaDecoding formula;            // decoded when hasFormula
    std::vector<TextRun> runs;
    std::string text;            // all runs joined: what the cell shows
    int font = -1;               // font of the cell's content
    std::optional<Colour> colour;
    uint8_t kindByte = 0;        // cell kind as written (3, or 0x43 protected)
    uint8_t flags = 0;           // flag byte as written
    bool Empty() const { return text.empty() && !value && !hasFormula; }
};

struct Row {
    uint32_t index = 0;          // row within the table, from 0
    bool breakBefore = false;    // a page break stands before this row
    bool ownHeight = false;
    uint16_t height = 0;         // host units
    std::vector<Cell> cells;
};

struct Column {
    uint16_t width = 0;          // host units; 1 for a hidden column
    bool hidden = false;
    uint16_t defaultFormat = 0;
};

struct Table {
    std::string pageName;
    uint16_t declaredRows = 0;   // rows the table definition announces
    uint16_t titleRows = 0;
    std::vector<Column> columns;
    uint16_t gridLine = 0;       // line code of the grid (0 = no grid lines)
    uint16_t borderLine = 0;     // line code of the table border
    std::vector<Row> rows;
    int font = -1;               // font in force when the table began
    bool ended = false;          // the table end record was met
};

struct Margins {
    uint16_t left = 0;           // left edge of the text, from the page's left edge
    uint16_t rightEdge = 0;      // right edge of the text, from the page's left edge
    bool operator==(const Margins&) const = default;
};

struct PageSetup {
    std::optional<Margins> horizontal;
    std::optional<uint16_t> top, bottom;
    std::optional<uint16_t> width, height;  // page size
    bool landscape = false;
};

// Pieces of header or footer text.
enum class FieldKind { Text, PageNumber, Date };
struct HeaderPiece {
    FieldKind kind = FieldKind::Text;
    std::string text;            // Text only
};

struct HeaderFooter {
    bool present = false;
    std::array<std::vector<HeaderPiece>, 3> sections;  // left, centre, right
    bool Empty() const;
};

struct RangeRef {
    uint16_t firstRow = 0, firstCol = 0, firstPage = 0;
    uint16_t lastRow = 0, lastCol = 0, lastPage = 0;
};

struct DocumentRange {
    size_t index = 0;
    std::string name;            // empty for the active range
    RangeRef range;
    bool converted = false;      // the range the host marked
};

// A record the model does not place: an unknown kind or subkind, a wrong
// length, or a record where none of its kind may stand. Kept, never dropped.
struct Anomaly {
    size_t record = 0;           // index in the record stream
    uint8_t kind = 0, subkind = 0;
    uint16_t count = 0;
    size_t length = 0;
    std::string reason;
    // A loss the command found by reading the file itself, not a record of
    // the stream: "cell" (a cell of the file not converted), "columns"
    // (columns past --columns), "named_ranges" (names the filter's table
    // could not hold). Empty for a record.
    std::string loss;
    std::string cell;            // "cell": its address, "B3" or "B3 on page 2"
    size_t lost = 0;             // cells, columns' cells or names left out
};

// The anomalies a document keeps in detail; past these only their count
// grows, so a file of nothing but stray records cannot fill memory.
inline constexpr size_t MAX_ANOMALIES_KEPT = 10000;

struct Document {
    std::string source;          // file name as given
    int version = 0;             // 1 or 2, 0 when unknown
    uint16_t formatId = 0;
    uint16_t codePage = 0;
    bool formulas = true;
    // Where the converted range starts on the sheet: table row 0 is sheet row
    // originRow, table column 0 sheet column originCol, table 0 page originPage.
    uint16_t originRow = 0, originCol = 0, originPage = 0;

    PageSetup page;
    HeaderFooter header, footer;
    std::vector<Font> fonts;
    std::vector<LineStyle> lineStyles;
    std::vector<Table> tables;
    std::vector<DocumentRange> ranges;
    std::vector<Anomaly> anomalies;  // the first MAX_ANOMALIES_KEPT
    size_t anomalyCount = 0;         // all of them
    size_t recordCount = 0;

    const LineStyle* FindLineStyle(uint16_t code) const;
};

// Column letters of a sheet column: 0 -> "A", 26 -> "AA".
std::string ColumnName(uint32_t column);
// "B3" for sheet column 1, row 2.
std::string CellName(uint32_t column, uint32_t row);

}  // namespace vwks::doc
