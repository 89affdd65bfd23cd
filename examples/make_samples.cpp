// Writes the bundled sample worksheets with the worksheet builder:
//   vwks_make_samples DIR  ->  DIR/sample-v1.wks, DIR/sample-v2.wks
//
// sample-v1.wks, a version-1 worksheet "Office supplies": named ranges and a
// print range, a font table and cell attribute records (fonts, edges,
// alignment), numbers under the fixed, scientific, currency, percent, comma,
// general and bar formats, dates and times, labels with every prefix, a
// repeated label, a label spilling into its empty neighbours, a page-break
// label, a hidden cell, protected cells, formulas (references, a range, a
// named range, parentheses, a text-format cell that shows its formula, and
// a string result), print titles, a header and a footer, margins and
// landscape orientation.
//
// sample-v2.wks, a version-2 worksheet "Quarterly sales": three named pages,
// styles with edges, shading, text colours and fonts, a title centred across
// three columns, row heights, a hidden helper column, dates, and formulas
// that refer to cells and to a named range.
//
// Cell records stand column by column, each column's rows in order, as the
// format stores them.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/worksheet_builder.h"

using vwks::test::Bytes;
using vwks::test::FontDescription;
using vwks::test::PutU16;
using vwks::test::StyleDescription;
using vwks::test::Worksheet;

namespace {

// Address words of formula references.
uint16_t RelCol(int offset) { return static_cast<uint16_t>(0x8000 | (offset & 0xFF)); }
uint16_t RelRow(int offset) { return static_cast<uint16_t>(0x8000 | (offset & 0x1FFF)); }

struct Ref {
    uint16_t col, row;
};

// Version-1 formula data: the offsets of the cell and range lists, the code,
// then the lists (cells: column and row word; ranges: both corners).
Bytes V1Formula(const Bytes& code, std::initializer_list<Ref> cells, std::initializer_list<Ref> ranges = {}) {
    Bytes out;
    const uint16_t cellList = static_cast<uint16_t>(4 + code.size());
    PutU16(out, cellList);
    PutU16(out, static_cast<uint16_t>(cellList + 4 * cells.size()));
    out.insert(out.end(), code.begin(), code.end());
    for (const Ref& r : cells) {
        PutU16(out, r.col);
        PutU16(out, r.row);
    }
    for (const Ref& r : ranges) {
        PutU16(out, r.col);
        PutU16(out, r.row);
    }
    return out;
}

// Version-2 formula data: the offset of the one reference list, the code,
// then the list (a skipped word, then column, row and page of each corner).
Bytes V2Formula(const Bytes& code, const std::vector<std::vector<Ref>>& refs) {
    Bytes out;
    PutU16(out, static_cast<uint16_t>(2 + code.size()));
    out.insert(out.end(), code.begin(), code.end());
    for (const auto& ref : refs) {
        PutU16(out, 0);
        for (const Ref& corner : ref) {
            PutU16(out, corner.col);
            PutU16(out, corner.row);
            PutU16(out, 0);
        }
    }
    return out;
}

// Formula code bytes.
constexpr uint8_t CELL = 0x01, RANGE = 0x02, END = 0x03, PARENS = 0x04, INTEGER = 0x05, STRING = 0x06,
                  PLUS = 0x09, TIMES = 0x0B, CONCAT = 0x14, SUM = 0x51;  // SUM: a call with a count byte

Bytes Str(const std::string& s) {
    Bytes out = {STRING, static_cast<uint8_t>(s.size())};
    out.insert(out.end(), s.begin(), s.end());
    return out;
}
Bytes Int(int16_t v) { return {INTEGER, static_cast<uint8_t>(v), static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8)}; }
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Version-1 format bytes: bit 7 protects the cell; class in bits 4-6.
constexpr uint8_t F_FIXED2 = 0x02, F_SCI2 = 0x12, F_CURRENCY2 = 0x22, F_PERCENT1 = 0x31, F_COMMA0 = 0x40,
                  F_GENERAL = 0x71, F_BAR = 0x70, F_DATE = 0x72, F_DATE_SHORT = 0x79, F_TIME = 0x77,
                  F_TIME_SHORT = 0x78, F_TEXT = 0x75, F_HIDDEN = 0x76, PROTECT = 0x80;

Worksheet SampleV1() {
    Worksheet ws(1);
    ws.DefaultCellFormat(F_GENERAL);
    ws.Bof();
    ws.ActiveRange({0, 0}, {5, 11});
    ws.NamedRange("COSTS", {1, 2}, {1, 4});
    ws.NamedRange("COUNTS", {2, 2}, {2, 4});
    ws.PrintRange({0, 0}, {5, 11});
    ws.Window(F_GENERAL, 10);
    ws.ColumnWidths({{0, 16}, {4, 12}});
    ws.Titles({0, 0}, {5, 1});
    ws.Orientation(1);
    ws.Margins(-256, -256, -128, -192);
    ws.Header("Office supplies|Vorlan sample|Page #");
    ws.Footer("Printed @||Sheet 1");
    ws.Protection(1);
    ws.GridLines(1);
    ws.Fonts({FontDescription{0, 0xAA58, 10, 0},    // 0 Courier 10
              FontDescription{1, 0x4028, 14, 0},    // 1 Times New Roman bold 14
              FontDescription{1, 0xC117, 10, 0},    // 2 Arial bold 10
              FontDescription{2, 0xC117, 10, 0},    // 3 Arial italic 10
              FontDescription{0, 0x4104, 8, 0},     // 4 Univers 8
              FontDescription{0, 0xAA58, 10, 0}, FontDescription{0, 0xAA58, 10, 0},
              FontDescription{0, 0xAA58, 10, 0}});
    // Attribute words: top edge bits 0-1, left edge 2-3, alignment 6-7, font 10-15.
    const uint16_t TITLE = 1 << 10, HEAD = (2 << 10) | 0x01, TOTAL = (2 << 10) | 0x02, NOTE = 3 << 10;
    ws.CellAttributes({0, 0}, TITLE).CellAttributes({0, 1}, HEAD).CellAttributes({0, 6}, TOTAL)
        .CellAttributes({0, 11}, NOTE);
    ws.CellAttributes({1, 1}, HEAD).CellAttributes({1, 6}, TOTAL);
    ws.CellAttributes({2, 1}, HEAD).CellAttributes({2, 6}, TOTAL);
    ws.CellAttributes({3, 1}, HEAD).CellAttributes({3, 6}, TOTAL | 0x0C);
    ws.CellAttributes({4, 1}, HEAD | 0xC0);

    // Column A: the spilled title, item names, labels with every prefix.
    ws.Label({0, 0}, "Office supplies, first quarter");
    ws.Label({0, 1}, "Item");
    ws.Label({0, 2}, "Paper");
    ws.Label({0, 3}, "Ink <black>");
    ws.Label({0, 4}, "Stamps & envelopes");
    ws.Label({0, 5}, "-=", '\\');
    ws.Label({0, 6}, "Total");
    ws.Label({0, 7}, "", '|');
    ws.Label({0, 8}, "right", '"');
    ws.Label({0, 9}, "centre", '^');
    ws.Label({0, 10}, "%plain", '%');
    ws.Label({0, 11}, "Prices include tax");
    // Column B: costs in fixed format, the named-range total, formats.
    ws.Label({1, 1}, "Cost", '"');
    ws.Number({1, 2}, 12.5, F_FIXED2);
    ws.Number({1, 3}, 30.25, F_FIXED2);
    ws.Number({1, 4}, 0.85, F_FIXED2);
    ws.Formula({1, 6}, 43.6, V1Formula(Join({{RANGE, SUM, 1, END}}), {}, {{1, 2}, {1, 4}}), F_FIXED2 | PROTECT);
    ws.Number({1, 8}, 1234.5, F_SCI2);
    ws.Number({1, 9}, 1234.5, F_CURRENCY2);
    ws.Number({1, 10}, 0.125, F_PERCENT1);
    // Column C: counts, a bar, a general number.
    ws.Label({2, 1}, "Count", '^');
    ws.Integer({2, 2}, 40);
    ws.Integer({2, 3}, 3);
    ws.Integer({2, 4}, 100);
    ws.Formula({2, 6}, 143,
               V1Formula(Join({{RANGE, SUM, 1, END}}), {}, {{RelCol(0), RelRow(-4)}, {RelCol(0), RelRow(-2)}}),
               F_GENERAL | PROTECT);
    ws.Integer({2, 8}, 5, F_BAR);
    ws.Number({2, 9}, 1234567.5, F_COMMA0);
    ws.Number({2, 10}, 1.0 / 3.0, F_GENERAL);
    // Column D: totals per line, formulas with parentheses, text format, a string result.
    ws.Label({3, 1}, "Total", '"');
    for (uint16_t row = 2; row <= 4; ++row) {
        const double cost[] = {12.5, 30.25, 0.85};
        const int count[] = {40, 3, 100};
        ws.Formula({3, row}, cost[row - 2] * count[row - 2],
                   V1Formula({CELL, CELL, TIMES, END}, {{RelCol(-2), RelRow(0)}, {RelCol(-1), RelRow(0)}}),
                   F_CURRENCY2);
    }
    ws.Formula({3, 6}, 690.75,
               V1Formula(Join({{RANGE, SUM, 1, END}}), {}, {{RelCol(0), RelRow(-4)}, {RelCol(0), RelRow(-2)}}),
               F_CURRENCY2 | PROTECT);
    ws.Formula({3, 8}, 27, V1Formula(Join({Int(3), Int(4), Int(5), {PLUS, PARENS, TIMES, END}}), {}), F_GENERAL);
    ws.Formula({3, 9}, 3, V1Formula(Join({Int(1), Int(2), {PLUS, END}}), {}), F_TEXT);
    ws.Formula({3, 10}, 0, V1Formula(Join({Str("Tot"), Str("al"), {CONCAT, END}}), {}), F_GENERAL);
    ws.FormulaString({3, 10}, "Total");
    // Column E: dates and times, a hidden cell.
    ws.Label({4, 1}, "Bought");
    ws.Number({4, 2}, 36526, F_DATE);
    ws.Number({4, 3}, 45000.5, F_DATE_SHORT);
    ws.Number({4, 4}, 0.75, F_TIME);
    ws.Number({4, 8}, 0.3125, F_TIME_SHORT);
    ws.Number({4, 9}, 4711, F_HIDDEN);
    // Column F: a comma number.
    ws.Label({5, 1}, "Stock", '"');
    ws.Number({5, 2}, 12000, F_COMMA0);
    ws.Eof();
    return ws;
}

// Version-2 style ids.
constexpr uint16_t S_DEFAULT = 0xFF0F, S_TITLE = 1, S_HEAD = 2, S_MONEY = 3, S_ALERT = 4, S_TOTAL = 5,
                   S_NOTE = 6, S_DATE = 7, S_LABEL = 8;

Worksheet SampleV2() {
    Worksheet ws(2);
    ws.DefaultCellFormat(S_DEFAULT);
    ws.Bof();
    ws.ActiveRange({0, 0, 0}, {4, 6, 2});
    ws.NamedRange("NORTH_Q", {1, 2, 0}, {2, 2, 0});
    ws.NamedRange("Q1", {1, 2, 0}, {1, 4, 0});
    ws.Window(0x71, 11);
    // Styles: id, span count, font (flags, face, size, colour), edges
    // (top 0-1, left 2-3, bottom 4-5, right 6-7), alignment (code in bits 3-5),
    // shading (colour index x 4), format byte.
    ws.Style(StyleDescription{S_DEFAULT, 1, {0, 0xC117, 10, 0}, 0x00, 0x00, 0x00, 0x71});
    ws.Style(StyleDescription{S_TITLE, 3, {1, 0x4028, 14, 1}, 0x00, 0x38, 14 * 4, 0x71});
    ws.StyleAux();
    ws.Style(StyleDescription{S_HEAD, 1, {1, 0xC117, 10, 0}, 0x21, 0x18, 7 * 4, 0x71});
    ws.StyleCompact(StyleDescription{S_MONEY, 1, {0, 0xC117, 10, 0}, 0x44, 0x10, 0x00, 0x22});
    ws.Style(StyleDescription{S_ALERT, 1, {0, 0xC117, 10, 12}, 0x44, 0x10, 0x00, 0x22});
    ws.Style(StyleDescription{S_TOTAL, 1, {1, 0xC117, 10, 0}, 0x03 | 0x30, 0x10, 11 * 4, 0xA2});
    ws.Style(StyleDescription{S_NOTE, 1, {2, 0x4104, 9, 2}, 0x00, 0x08, 0x00, 0x71});
    ws.Style(StyleDescription{S_DATE, 1, {0, 0xC117, 10, 9}, 0x00, 0x18, 0x00, 0x72});
    ws.Style(StyleDescription{S_LABEL, 1, {0, 0xC117, 10, 0}, 0x04, 0x08, 0x00, 0x71});
    ws.Header("|Quarterly sales|");
    ws.Footer("Vorlan sample||Page #");

    // Page 1, "Summary": title over three columns, heads, money, totals.
    ws.PageBegin(0).PageName("Summary");
    ws.PageColumnWidths({{0, 14}});
    ws.PageHiddenColumns({4});
    ws.RowHeight(0, 24).RowHeight(1, 14);
    ws.Label({0, 0, 0}, "Quarterly sales", '^', S_TITLE);
    ws.Label({0, 1, 0}, "Region", '\'', S_HEAD);
    ws.Label({0, 2, 0}, "North", '\'', S_LABEL);
    ws.Label({0, 3, 0}, "South", '\'', S_LABEL);
    ws.Label({0, 4, 0}, "East & West", '\'', S_LABEL);
    ws.Label({0, 5, 0}, "Total", '\'', S_TOTAL);
    ws.Blank({1, 0, 0}, S_TITLE);
    ws.Label({1, 1, 0}, "Q1", '^', S_HEAD);
    ws.Number({1, 2, 0}, 1200, S_MONEY);
    ws.Number({1, 3, 0}, 950.5, S_MONEY);
    ws.Number({1, 4, 0}, -75.25, S_ALERT);
    ws.Formula({1, 5, 0}, 2075.25, V2Formula({RANGE, SUM, 1, END}, {{{1, 2}, {1, 4}}}), S_TOTAL);
    ws.Blank({2, 0, 0}, S_TITLE);
    ws.Label({2, 1, 0}, "Q2", '^', S_HEAD);
    ws.Number({2, 2, 0}, 1310, S_MONEY);
    ws.Number({2, 3, 0}, 1002.75, S_MONEY);
    ws.Number({2, 4, 0}, 80, S_MONEY);
    ws.Formula({2, 5, 0}, 2392.75,
               V2Formula({RANGE, SUM, 1, END}, {{{RelCol(0), RelRow(-3)}, {RelCol(0), RelRow(-1)}}}), S_TOTAL);
    ws.Label({3, 1, 0}, "Year", '^', S_HEAD);
    ws.Formula({3, 2, 0}, 2510, V2Formula({RANGE, SUM, 1, END}, {{{1, 2}, {2, 2}}}), S_MONEY);
    for (uint16_t row = 3; row <= 5; ++row) {
        const double sums[] = {1953.25, 4.75, 4468};
        ws.Formula({3, row, 0}, sums[row - 3],
                   V2Formula({CELL, CELL, PLUS, END}, {{{RelCol(-2), RelRow(0)}}, {{RelCol(-1), RelRow(0)}}}),
                   row == 5 ? S_TOTAL : S_MONEY);
    }
    ws.Number({4, 2, 0}, 0.4, S_DEFAULT);
    ws.PageEnd();

    // Page 2, "Regions": dates and text colours.
    ws.PageBegin(1).PageName("Regions");
    ws.Label({0, 0, 1}, "Office", '\'', S_HEAD);
    ws.Label({0, 1, 1}, "Leeds", '\'', S_LABEL);
    ws.Label({0, 2, 1}, "Lyon", '\'', S_LABEL);
    ws.Label({1, 0, 1}, "Opened", '^', S_HEAD);
    ws.Number({1, 1, 1}, 32874, S_DATE);
    ws.Number({1, 2, 1}, 36526, S_DATE);
    ws.Label({2, 0, 1}, "Staff", '"', S_HEAD);
    ws.Integer({2, 1, 1}, 12, S_MONEY);
    ws.Integer({2, 2, 1}, -3, S_ALERT);
    ws.PageEnd();

    // Page 3, "Notes": a note in its own style spilling across the page.
    ws.PageBegin(2).PageName("Notes");
    ws.RowHeight(0, 18);
    ws.Label({0, 0, 2}, "Figures are in thousands; East & West were joined in March.", '\'', S_NOTE);
    ws.Label({0, 2, 2}, "Checked", '\'', S_LABEL);
    ws.Label({1, 2, 2}, "yes", '"', S_DEFAULT);
    ws.PageEnd();
    ws.Eof();
    return ws;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    const bool ok = SampleV1().WriteFile(dir + "/sample-v1.wks") && SampleV2().WriteFile(dir + "/sample-v2.wks");
    if (!ok) std::fprintf(stderr, "cannot write the samples to %s\n", dir.c_str());
    return ok ? 0 : 1;
}
