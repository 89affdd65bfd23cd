/*
 * Builds five kinds of worksheet through calls on the Worksheet builder and returns them as
 * BenchSheet values. Each generator first writes its settings records, then walks the cells column
 * by column, then writes the end record and hands the builder to Finish. Formats, styles and the
 * kind of a cell follow from its position, while values come from a Sequence that each generator
 * creates afresh. Because the cells draw from that sequence in writing order, adding, dropping or
 * reordering a draw changes the values that follow it, and so the bytes of the sheet.
 */
#include "support/bench_sheets.h"

#include <array>
#include <initializer_list>

#include "support/test_host.h"

namespace vwks::test {

namespace {

// Version-1 format bytes: class in bits 4-6, places or template in bits 0-3.
constexpr uint8_t F_FIXED2 = 0x02, F_SCI2 = 0x12, F_CURRENCY2 = 0x22, F_PERCENT1 = 0x31,
                  F_COMMA0 = 0x40, F_GENERAL = 0x71, F_DATE = 0x72, F_TIME = 0x77;
// The order matters: MixedNumber picks slot (col + row) % 8, and slots 6 and 7 are the ones that
// need date and time values.
constexpr uint8_t kMixedFormats[8] = {F_FIXED2, F_SCI2,    F_CURRENCY2, F_PERCENT1,
                                      F_COMMA0, F_GENERAL, F_DATE,      F_TIME};

// Formula code bytes and reference words.
constexpr uint8_t CELL = 0x01, RANGE = 0x02, END = 0x03, INTEGER = 0x05, PLUS = 0x09, TIMES = 0x0B,
                  SUM = 0x51;
// Bit 15 marks the word as an offset from the formula's own cell. A negative offset wraps in the
// low 8 bits, so -1 becomes 0x80FF.
uint16_t RelCol(int offset) { return static_cast<uint16_t>(0x8000 | (offset & 0xFF)); }
// Same marking as RelCol but with 13 offset bits: -1 becomes 0x9FFF and -3 becomes 0x9FFD.
uint16_t RelRow(int offset) { return static_cast<uint16_t>(0x8000 | (offset & 0x1FFF)); }

// Version-2 style ids.
constexpr uint16_t S_DEFAULT = 0xFF0F, S_TITLE = 1, S_HEAD = 2, S_MONEY = 3, S_ALERT = 4,
                   S_TOTAL = 5, S_DATE = 6, S_FIXED = 7;

// A fixed pseudo-random sequence (a 64-bit linear congruential generator).
class Sequence {
public:
    // The multiplication wraps modulo 2^64 by the rules of unsigned arithmetic. The shift drops
    // the lowest 17 bits, which repeat with short periods in a generator of this kind; the
    // remainders taken by the callers would otherwise show those patterns.
    uint64_t Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return state_ >> 17;
    }
    // A value of the kind worksheets hold: amounts, fractions, large and
    // small magnitudes, negatives.
    double Value() {
        // One draw decides both the kind and the size of the value, so a call advances the
        // sequence by one step whichever case is taken.
        const uint64_t r = Next();
        const double unit = static_cast<double>(r % 1000003) / 1000003.0;
        // The case and the value are linked through r. In case 0 r is even, so the results are
        // even whole numbers below 100000. In the default case r is odd, so the results end in .25
        // or .75: r = 11 gives 11 / 4 = 2.75.
        switch (r % 6) {
            case 0: return static_cast<double>(r % 100000);
            case 1: return unit * 1000.0;
            case 2: return -unit * 250.0;
            case 3: return unit * 1e9;
            case 4: return unit / 1000.0;
            default: return static_cast<double>(r % 2000) / 4.0;
        }
    }
    // Yields 30000.25 to 44999.25: a whole day number plus a quarter of a day, so a date cell also
    // carries a time part.
    double Date() { return 30000.0 + static_cast<double>(Next() % 15000) + 0.25; }
    // A whole number of seconds as a fraction of a day, from 0 up to but not including 1; 43200
    // seconds give 0.5.
    double Time() { return static_cast<double>(Next() % 86400) / 86400.0; }

private:
    // The fixed seed makes each new Sequence start at the same point, which keeps a sheet of a
    // given size identical between runs.
    uint64_t state_ = 0x5DEECE66Dull;
};

// Takes the bytes as they stand, so call it after Eof. The settings follow the builder's version,
// and positions is passed in because the builder does not count cells.
BenchSheet Finish(std::string name, const Worksheet& ws, uint64_t positions) {
    BenchSheet sheet;
    sheet.name = std::move(name);
    sheet.bytes = ws.Build();
    sheet.settings = LinkedSettingsFor(ws);
    sheet.positions = positions;
    return sheet;
}

// The records before the cells of a version-1 sheet: extent, widths, grid,
// fonts and a band of attribute records on every sixteenth row.
void Version1Settings(Worksheet& ws, uint16_t rows, uint16_t columns) {
    ws.DefaultCellFormat(F_GENERAL);
    ws.Bof();
    // Both corners are inclusive, hence the minus one: 64 columns end at column 63. Rows and
    // columns must be at least 1, since 0 would wrap to 65535.
    ws.ActiveRange({0, 0}, {static_cast<uint16_t>(columns - 1), static_cast<uint16_t>(rows - 1)});
    ws.Window(F_GENERAL, 10);
    ws.ColumnWidths({{0, 14}, {3, 12}, {7, 8}});
    ws.GridLines(1);
    // The place in this list is the font number, and col % 8 in the attribute words below runs
    // through all eight.
    ws.Fonts({FontDescription{0, 0xAA58, 10, 0}, FontDescription{1, 0x4028, 14, 0},
              FontDescription{1, 0xC117, 10, 0}, FontDescription{2, 0xC117, 10, 0},
              FontDescription{0, 0x4104, 8, 0}, FontDescription{0, 0xAA58, 12, 0},
              FontDescription{1, 0xAA58, 10, 0}, FontDescription{0, 0xC117, 9, 0}});
    // Attribute words: top edge bits 0-1, left edge 2-3, shading 4-5,
    // alignment 6-7, font 10-15.
    for (uint16_t col = 0; col < columns; ++col) {
        // The counter is wider than rows on purpose. With 65535 rows a 16-bit counter would step
        // from 65520 back to 0 and the loop would not end.
        for (uint32_t row = 0; row < rows; row += 16) {
            // Example for column 3, row 32: 0x01 for the top edge, 0x30 shading, 0x08 left edge, 3
            // << 6 = 0xC0 alignment and 3 << 10 = 0xC00 font, together 0x0CF9. Row 16 of the same
            // column lacks the left edge and gives 0x0CF1.
            const uint16_t word = static_cast<uint16_t>(0x01 | (col % 3 == 0 ? 0x30 : 0) |
                                                        (col % 4) << 6 | (col % 8) << 10 |
                                                        (row % 32 == 0 ? 0x08 : 0));
            ws.CellAttributes({col, static_cast<uint16_t>(row)}, word);
        }
    }
}

// A number cell of the mixed sheets: the format follows the position, the
// value the sequence; one in sixteen is an integer cell.
void MixedNumber(Worksheet& ws, Sequence& seq, uint16_t col, uint16_t row) {
    // The format moves on by one slot with each step down or across. Column 2, row 4 lands in slot
    // 6, F_DATE.
    const uint8_t format = kMixedFormats[(col + row) % 8];
    // Tested before the date and time formats, so an integer can stand under F_DATE: column 3, row
    // 11 gives 32 % 16 = 0 here and slot 14 % 8 = 6 above.
    if ((col * 7 + row) % 16 == 0) {
        // The subtraction is unsigned and wraps for remainders below 10000; the cast keeps the low
        // 16 bits, which brings back the negative number. A remainder of 0 becomes -10000, and the
        // largest result is 9999.
        ws.Integer({col, row}, static_cast<int16_t>(seq.Next() % 20000 - 10000), format);
    } else if (format == F_DATE) {
        ws.Number({col, row}, seq.Date(), format);
    } else if (format == F_TIME) {
        ws.Number({col, row}, seq.Time(), format);
    } else {
        ws.Number({col, row}, seq.Value(), format);
    }
}

// Version-1 formula data: the offsets of the cell and range lists, the code,
// then the lists.
Bytes V1Formula(const Bytes& code, std::initializer_list<std::array<uint16_t, 2>> cells,
                std::initializer_list<std::array<uint16_t, 2>> ranges = {}) {
    Bytes out;
    // The offsets count from the start of this data, and the 4 is the size of the two offset words
    // themselves. Four code bytes and two cell references give offsets 8 and 16.
    const auto cellList = static_cast<uint16_t>(4 + code.size());
    PutU16(out, cellList);
    // A reference takes 4 bytes. With no cell references both offsets are equal, and the range
    // list starts right after the code.
    PutU16(out, static_cast<uint16_t>(cellList + 4 * cells.size()));
    out.insert(out.end(), code.begin(), code.end());
    for (const auto& ref : cells) {
        PutU16(out, ref[0]);
        PutU16(out, ref[1]);
    }
    // A range is two entries in a row, one for each corner, so the list length must be even.
    for (const auto& ref : ranges) {
        PutU16(out, ref[0]);
        PutU16(out, ref[1]);
    }
    return out;
}

// One of three formulas, its references kept inside the extent.
void MixedFormula(Worksheet& ws, Sequence& seq, uint16_t col, uint16_t row, uint16_t rows) {
    // Columns 0 and 1 look right and rows 0 to 2 look down, because the farthest reference is two
    // columns or three rows away. Four columns and six rows are enough to hold them all.
    const int across = col >= 2 ? -1 : 1;
    const int down = row >= 3 ? -1 : 1;
    // The stored result is a draw from the sequence, not the outcome of the formula, so do not
    // expect the two to agree.
    const double value = seq.Value();
    switch ((col + row) % 3) {
        case 0:
            // The operands come before the operator, and each CELL takes the next entry of the
            // cell list. In column 5 this adds columns 4 and 3 of the same row.
            ws.Formula({col, row}, value,
                       V1Formula({CELL, CELL, PLUS, END},
                                 {{RelCol(across), RelRow(0)}, {RelCol(2 * across), RelRow(0)}}),
                       F_GENERAL);
            break;
        case 1:
            // The corner nearest the formula comes first: in row 10 the range runs from row 9 to
            // row 7 of the same column.
            ws.Formula({col, row}, value,
                       V1Formula({RANGE, SUM, 1, END}, {},
                                 {{RelCol(0), RelRow(down)}, {RelCol(0), RelRow(3 * down)}}),
                       F_FIXED2);
            break;
        default:
            // The reference has bit 15 clear, so it is a fixed address: the mirrored row of this
            // column, row 89 for row 10 of 100. INTEGER has its operand in the code itself, 12 as
            // low byte and high byte.
            ws.Formula({col, row}, value,
                       V1Formula({CELL, INTEGER, 12, 0, TIMES, END},
                                 {{col, static_cast<uint16_t>(rows - 1 - row)}}),
                       F_CURRENCY2);
            break;
    }
}

}  // namespace

BenchSheet NumberSheet(uint16_t rows, uint16_t columns) {
    Worksheet ws(1);
    Version1Settings(ws, rows, columns);
    Sequence seq;
    // Swapping the two loops would change the record order and also which draw each cell receives.
    for (uint16_t col = 0; col < columns; ++col)
        for (uint32_t row = 0; row < rows; ++row) MixedNumber(ws, seq, col, static_cast<uint16_t>(row));
    ws.Eof();
    // Widening rows first makes the product 64-bit; two large 16-bit counts multiplied as int
    // could overflow.
    return Finish("numbers", ws, uint64_t{rows} * columns);
}

BenchSheet LabelSheet(uint16_t rows, uint16_t columns) {
    Worksheet ws(1);
    Version1Settings(ws, rows, columns);
    Sequence seq;
    for (uint16_t col = 0; col < columns; ++col) {
        for (uint32_t r = 0; r < rows; ++r) {
            const auto row = static_cast<uint16_t>(r);
            const std::string tag = std::to_string(col) + "." + std::to_string(row);
            // Moving one column right raises the case by one, so a long label (case 4) has the
            // empty case 5 beside it: column 1, row 1 gives 4 and column 2, row 1 gives 5. Cases 0
            // to 2 are numbers.
            switch ((col + 3 * row) % 8) {
                case 3:
                    ws.Label({col, row}, "Item " + tag);
                    break;
                case 4:  // the next column of this row is empty
                    ws.Label({col, row}, "A longer description of line " + tag);
                    break;
                // Neither a record nor a draw, so the sequence stays where it was for the next
                // number.
                case 5:
                    break;
                case 6:
                    // The backslash prefix repeats the text across the cell; the rows alternate
                    // between a pattern of two characters and one of a single character.
                    ws.Label({col, row}, row % 2 == 0 ? "-=" : "*", '\\');
                    break;
                case 7:
                    ws.Label({col, row}, "R" + tag, row % 2 == 0 ? '"' : '^');
                    break;
                default:
                    MixedNumber(ws, seq, col, row);
                    break;
            }
        }
    }
    ws.Eof();
    return Finish("labels", ws, uint64_t{rows} * columns);
}

BenchSheet FormulaSheet(uint16_t rows, uint16_t columns) {
    Worksheet ws(1);
    Version1Settings(ws, rows, columns);
    Sequence seq;
    for (uint16_t col = 0; col < columns; ++col) {
        for (uint32_t r = 0; r < rows; ++r) {
            const auto row = static_cast<uint16_t>(r);
            // Both branches draw exactly once, so the number cells hold the same values as in a
            // NumberSheet of the same size. The sums 3, 7 and 11 that reach MixedFormula leave 0,
            // 1 and 2 modulo 3, so all three formulas occur.
            if ((col + row) % 4 == 3)
                MixedFormula(ws, seq, col, row, rows);
            else
                MixedNumber(ws, seq, col, row);
        }
    }
    ws.Eof();
    return Finish("formulas", ws, uint64_t{rows} * columns);
}

// Page numbers are written as single bytes in the page and cell records, so pages should lie
// between 1 and 256.
BenchSheet StyleSheet(uint16_t pages, uint16_t rows, uint16_t columns) {
    Worksheet ws(2);
    ws.DefaultCellFormat(S_DEFAULT);
    ws.Bof();
    ws.ActiveRange({0, 0, 0}, {static_cast<uint16_t>(columns - 1), static_cast<uint16_t>(rows - 1),
                               static_cast<uint16_t>(pages - 1)});
    ws.Window(0x71, 11);
    // id, span count, font (flags, face, size, colour), edges, alignment
    // (code in bits 3-5), shading (colour index x 4), format byte.
    ws.Style(StyleDescription{S_DEFAULT, 1, {0, 0xC117, 10, 0}, 0x00, 0x00, 0x00, 0x71});
    // The span count of 3 must match the three title cells written on each page below.
    ws.Style(StyleDescription{S_TITLE, 3, {1, 0x4028, 14, 1}, 0x00, 0x38, 14 * 4, 0x71});
    ws.Style(StyleDescription{S_HEAD, 1, {1, 0xC117, 10, 0}, 0x21, 0x18, 7 * 4, 0x71});
    ws.Style(StyleDescription{S_MONEY, 1, {0, 0xC117, 10, 0}, 0x44, 0x10, 0x00, 0x22});
    ws.Style(StyleDescription{S_ALERT, 1, {0, 0xC117, 10, 12}, 0x44, 0x10, 0x00, 0x22});
    ws.Style(StyleDescription{S_TOTAL, 1, {1, 0xC117, 10, 0}, 0x33, 0x10, 11 * 4, 0xA2});
    ws.Style(StyleDescription{S_DATE, 1, {0, 0xC117, 10, 9}, 0x00, 0x18, 0x00, 0x72});
    ws.Style(StyleDescription{S_FIXED, 1, {0, 0x4104, 9, 3}, 0xFF, 0x08, 0x00, 0x02});
    // Indexed by k from 0 to 4 in the cell loop.
    constexpr uint16_t kNumberStyles[5] = {S_MONEY, S_ALERT, S_TOTAL, S_DATE, S_FIXED};

    Sequence seq;
    for (uint16_t page = 0; page < pages; ++page) {
        ws.PageBegin(static_cast<uint8_t>(page)).PageName("Page " + std::to_string(page + 1));
        // The remainder keeps the second column inside the extent. On page 0 it names column 0
        // again, with width 12 after 14.
        ws.PageColumnWidths({{0, 14}, {static_cast<uint16_t>(page % columns), 12}});
        // Heights run from 14 to 21 and start over after eight steps: row 448 gets 21, row 512
        // gets 14 again. The 32-bit counter avoids wrapping near 65535 rows.
        for (uint32_t row = 0; row < rows; row += 64)
            ws.RowHeight(static_cast<uint16_t>(row), static_cast<uint8_t>(14 + row / 64 % 8));
        for (uint16_t col = 0; col < columns; ++col) {
            for (uint32_t r = 0; r < rows; ++r) {
                const auto row = static_cast<uint16_t>(r);
                const Cell cell{col, row, page};
                // Columns 1 and 2 get blank cells in the title style so that the whole span
                // carries it. These three cells draw nothing.
                if (row == 0 && col < 3) {  // a title centred over three columns
                    if (col == 0)
                        ws.Label(cell, "Figures of page " + std::to_string(page + 1), '^', S_TITLE);
                    else
                        ws.Blank(cell, S_TITLE);
                    continue;
                }
                const unsigned k = (col + row) % 8;
                if (k < 5) {
                    const uint16_t style = kNumberStyles[k];
                    // The style picks the kind of value: column 2, row 1 gives k = 3, S_DATE, and
                    // so a date.
                    ws.Number(cell, style == S_DATE ? seq.Date() : seq.Value(), style);
                } else if (k == 5) {
                    ws.Label(cell, "Head " + std::to_string(col) + "." + std::to_string(row), '\'',
                             S_HEAD);
                } else if (k == 6) {
                    ws.Integer(cell, static_cast<int16_t>(seq.Next() % 5000), S_MONEY);
                } else {
                    ws.Number(cell, seq.Value(), S_DEFAULT);
                }
            }
        }
        ws.PageEnd();
    }
    ws.Eof();
    return Finish("styles", ws, uint64_t{pages} * rows * columns);
}

BenchSheet SparseSheet(uint16_t rows, uint16_t columns) {
    Worksheet ws(1);
    Version1Settings(ws, rows, columns);
    Sequence seq;
    for (uint16_t col = 0; col < columns; ++col) {
        for (uint32_t row = 0; row < rows; ++row) {
            // A fixed scatter of one position in a hundred.
            const uint32_t mix = (uint32_t{col} * 2654435761u) ^ (row * 40503u + 12345u);
            // The product wraps at 32 bits, and the shift discards its lowest 8 bits, which depend
            // only on the lowest bits of mix. The share of hits is therefore close to one percent,
            // not exact.
            if ((mix * 2246822519u >> 8) % 100 == 0)
                ws.Number({col, static_cast<uint16_t>(row)}, seq.Value(), kMixedFormats[row % 8]);
        }
    }
    ws.Eof();
    return Finish("sparse", ws, uint64_t{rows} * columns);
}

}  // namespace vwks::test
