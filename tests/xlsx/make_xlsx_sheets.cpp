// Writes the worksheets the XLSX tests convert:
//   vwks_xlsx_sheets DIR [COUNT]
//     DIR/pages.wks        a version-2 worksheet of six pages whose names a
//                          workbook takes or refuses, with a named range
//                          on a later page, row heights and a hidden column
//     DIR/formulas.wks     formulas beside the cells they refer to, some of
//                          which the workbook would compute otherwise
//     DIR/random-N.wks     COUNT random worksheets (default 24), both versions:
//                          numbers and integers under every format class,
//                          labels, blanks, dates at the calendar's edges and
//                          formulas over cells of the sheet
// The random sheets come from fixed seeds, so a failure names a file that
// can be made again.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/worksheet_builder.h"

using vwks::test::Bytes;
using vwks::test::PutDouble;
using vwks::test::PutU16;
using vwks::test::StyleDescription;
using vwks::test::Worksheet;

namespace {

uint16_t RelCol(int offset) { return static_cast<uint16_t>(0x8000 | (offset & 0xFF)); }
uint16_t RelRow(int offset) { return static_cast<uint16_t>(0x8000 | (offset & 0x1FFF)); }

constexpr uint8_t CELL = 0x01, END = 0x03, NUMBER = 0x00, INTEGER = 0x05, PLUS = 0x09, MINUS = 0x0A, TIMES = 0x0B,
                  DIVIDE = 0x0C, POWER = 0x0D, NEGATE = 0x08, RANGE = 0x02, SUM = 0x51;

struct Ref {
    uint16_t col, row;
};

// Formula data of either version around the code and its cell references.
Bytes FormulaData(int version, const Bytes& code, const std::vector<Ref>& cells, const std::vector<Ref>& ranges) {
    Bytes out;
    if (version == 1) {
        const uint16_t cellList = static_cast<uint16_t>(4 + code.size());
        PutU16(out, cellList);
        PutU16(out, static_cast<uint16_t>(cellList + 4 * cells.size()));
        out.insert(out.end(), code.begin(), code.end());
        for (const Ref& r : cells) PutU16(out, r.col), PutU16(out, r.row);
        for (const Ref& r : ranges) PutU16(out, r.col), PutU16(out, r.row);
        return out;
    }
    PutU16(out, static_cast<uint16_t>(2 + code.size()));
    out.insert(out.end(), code.begin(), code.end());
    auto corner = [&out](const Ref& r) {
        PutU16(out, r.col);
        PutU16(out, r.row);
        PutU16(out, 0);
    };
    // References in the order the code takes them: cells, then ranges.
    for (const Ref& r : cells) PutU16(out, 0), corner(r);
    for (size_t i = 0; i + 1 < ranges.size(); i += 2) PutU16(out, 0), corner(ranges[i]), corner(ranges[i + 1]);
    return out;
}

Worksheet Pages() {
    Worksheet ws(2);
    const uint16_t S_PLAIN = 0xFF0F, S_MONEY = 1, S_DATE = 2;
    ws.DefaultCellFormat(S_PLAIN);
    ws.Bof();
    ws.ActiveRange({0, 0, 0}, {3, 4, 5});
    ws.NamedRange("BUDGET", {1, 1, 2}, {1, 3, 2});
    ws.NamedRange("A1", {0, 0, 0}, {0, 0, 0});  // reads as a cell: renamed
    ws.NamedRange("ALL", {1, 1, 0}, {1, 3, 5});  // across every page
    ws.Window(0x71, 10);
    ws.Style(StyleDescription{S_PLAIN, 1, {0, 0xC117, 10, 0}, 0x00, 0x00, 0x00, 0x71});
    ws.Style(StyleDescription{S_MONEY, 1, {0, 0xC117, 10, 0}, 0x00, 0x10, 0x00, 0x22});
    ws.Style(StyleDescription{S_DATE, 1, {0, 0xC117, 10, 0}, 0x00, 0x18, 0x00, 0x72});
    const std::vector<std::string> names = {"Budget 2026", "Sales/Costs", "Q[1]: in?", "budget 2026", "", "History"};
    for (uint8_t page = 0; page < names.size(); ++page) {
        ws.PageBegin(page);
        if (!names[page].empty()) ws.PageName(names[page]);
        if (page == 1) ws.PageHiddenColumns({2});
        if (page == 2) ws.RowHeight(1, 30);
        ws.Label({0, 0, page}, "Page " + std::to_string(page + 1));
        ws.Number({1, 1, page}, 100.0 * (page + 1), S_MONEY);
        ws.Number({1, 2, page}, 36526 + page, S_DATE);
        ws.Number({1, 3, page}, -2.5 * page, S_MONEY);
        ws.Integer({2, 1, page}, static_cast<int16_t>(page));
        if (page == 1) ws.Label({2, 3, page}, "secret");  // in the hidden column: hidden text
        ws.PageEnd();
    }
    ws.Eof();
    return ws;
}

// Formulas whose workbook result could differ from the worksheet's, and
// some whose result cannot, in column B beside what they refer to (column
// A), each named in column C.
Worksheet Formulas() {
    Worksheet ws(1);
    ws.DefaultCellFormat(0x71);
    ws.Bof();
    ws.ActiveRange({0, 0}, {2, 8});
    const Bytes two = {INTEGER, 2, 0};
    auto left = [](int rows) { return Ref{RelCol(-1), RelRow(rows)}; };
    auto withTwo = [&](uint8_t op) {
        Bytes code = {CELL};
        code.insert(code.end(), two.begin(), two.end());
        code.push_back(op);
        code.push_back(END);
        return code;
    };
    // Column A: the cells referred to.
    ws.Number({0, 0}, 5);
    ws.Label({0, 1}, "label");
    ws.Number({0, 2}, 36525, 0x72);  // 1 January 2000
    ws.Number({0, 3}, 59, 0x72);     // 28 February 1900: another serial in the workbook
    ws.Number({0, 4}, 0.1 + 0.2);    // 17 digits: the writer keeps 16
    ws.Number({0, 5}, 5);
    ws.Number({0, 6}, 5);
    ws.Number({0, 7}, 5);
    // Column B: the formulas, with the worksheet's results.
    ws.Formula({1, 0}, 10, FormulaData(1, withTwo(TIMES), {left(0)}, {}), 0x71);
    ws.Formula({1, 1}, 2, FormulaData(1, withTwo(PLUS), {left(0)}, {}), 0x71);
    ws.Formula({1, 2}, 36527, FormulaData(1, withTwo(PLUS), {left(0)}, {}), 0x71);
    ws.Formula({1, 3}, 61, FormulaData(1, withTwo(PLUS), {left(0)}, {}), 0x71);
    ws.Formula({1, 4}, 0.1 + 0.2 + 2, FormulaData(1, withTwo(PLUS), {left(0)}, {}), 0x71);
    ws.Formula({1, 5}, -5, FormulaData(1, {CELL, NEGATE, END}, {left(0)}, {}), 0x71);
    ws.Formula({1, 6}, 25, FormulaData(1, withTwo(POWER), {left(0)}, {}), 0x71);
    ws.Formula({1, 7}, 7, FormulaData(1, withTwo(PLUS), {left(1)}, {}), 0x71);  // the row below: not come yet
    ws.Formula({1, 8}, 2.5, FormulaData(1, withTwo(DIVIDE), {left(-8)}, {}), 0x71);
    // A date from March 1900 on has the same number in both: its formula stays live.
    const char* names[] = {"live", "label", "live", "early date", "cut", "unary minus", "power", "ahead", "live"};
    for (uint16_t row = 0; row < 9; ++row) ws.Label({2, row}, names[row]);
    ws.Eof();
    return ws;
}

// Format bytes of every class (version 1), or the style ids that carry them
// (version 2).
const std::vector<uint8_t> kFormatBytes = {0x00, 0x02, 0x05, 0x12, 0x10, 0x22, 0x20, 0x31, 0x33, 0x40, 0x42,
                                           0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x60, 0x63,
                                           0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
                                           0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x82, 0xF1};

Worksheet Random(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
    const int version = seed % 3 == 2 ? 2 : 1;
    const uint16_t cols = static_cast<uint16_t>(1 + pick(8));
    const uint16_t rows = static_cast<uint16_t>(1 + pick(30));
    const uint16_t pages = version == 2 ? static_cast<uint16_t>(1 + pick(3)) : 1;
    Worksheet ws(version);
    ws.Bof();
    ws.ActiveRange({0, 0, 0}, {static_cast<uint16_t>(cols - 1), static_cast<uint16_t>(rows - 1),
                               static_cast<uint16_t>(pages - 1)});
    ws.Window(0x71, static_cast<uint8_t>(4 + pick(14)));
    if (version == 2) {
        for (size_t i = 0; i < kFormatBytes.size(); ++i)
            ws.Style(StyleDescription{static_cast<uint16_t>(i + 1), 1, {0, 0xC117, 10, 0}, 0, 0, 0, kFormatBytes[i]});
    }
    auto format = [&]() -> int {
        const size_t i = pick(kFormatBytes.size());
        return version == 2 ? static_cast<int>(i + 1) : kFormatBytes[i];
    };
    const std::vector<double> edges = {0, -0.0, 1, 2, 59, 60, 61, 0.5, 0.999999, 36526, 45000.75, 2958465,
                                       2958466, 35651583, 35651584, -1, -0.25, 1e300, -1e-300, 1.0 / 3.0,
                                       123456789012.0, 0.29, 2.999, 1e15};
    auto value = [&]() -> double {
        switch (pick(4)) {
            case 0: return edges[pick(edges.size())];
            case 1: return static_cast<double>(static_cast<int>(rng() % 200001) - 100000) / 100.0;
            case 2: return std::ldexp(static_cast<double>(rng()) / 4294967296.0, static_cast<int>(pick(80)) - 40);
            default: return static_cast<double>(rng() % 80000);
        }
    };
    for (uint16_t page = 0; page < pages; ++page) {
        if (version == 2) ws.PageBegin(static_cast<uint8_t>(page)).PageName("Sheet " + std::to_string(page + 1));
        for (uint16_t col = 0; col < cols; ++col) {
            for (uint16_t row = 0; row < rows; ++row) {
                const vwks::test::Cell at{col, row, page};
                switch (pick(8)) {
                    case 0: break;  // no cell
                    case 1: ws.Blank(at, format()); break;
                    case 2: ws.Integer(at, static_cast<int16_t>(static_cast<int>(rng() % 65536) - 32768), format()); break;
                    case 3:
                    case 4: ws.Number(at, value(), format()); break;
                    case 5: {
                        static const char* words[] = {"apple", "=1+2", "-minus", "Tot & al", "x", "long label text here"};
                        static const char prefixes[] = {'\'', '"', '^', '\\'};
                        ws.Label(at, words[pick(6)], prefixes[pick(4)], format());
                        break;
                    }
                    default: {
                        // A formula over earlier cells: a + b, a * 2.5, -a, a / b, or a sum of a column run.
                        const Ref a{RelCol(-static_cast<int>(pick(col + 1))), RelRow(-static_cast<int>(pick(row + 1)))};
                        const Ref b{RelCol(-static_cast<int>(pick(col + 1))), RelRow(-static_cast<int>(pick(row + 1)))};
                        Bytes number = {NUMBER};
                        PutDouble(number, 2.5);
                        Bytes data;
                        switch (pick(5)) {
                            case 0: data = FormulaData(version, {CELL, CELL, PLUS, END}, {a, b}, {}); break;
                            case 1: {
                                Bytes code = {CELL};
                                code.insert(code.end(), number.begin(), number.end());
                                code.push_back(TIMES);
                                code.push_back(END);
                                data = FormulaData(version, code, {a}, {});
                                break;
                            }
                            case 2: data = FormulaData(version, {CELL, NEGATE, END}, {a}, {}); break;
                            case 3: data = FormulaData(version, {CELL, CELL, pick(2) ? DIVIDE : MINUS, END}, {a, b}, {}); break;
                            default: data = FormulaData(version, {RANGE, SUM, 1, END}, {}, {a, b}); break;
                        }
                        ws.Formula(at, value(), data, format());
                        break;
                    }
                }
            }
        }
        if (version == 2) ws.PageEnd();
    }
    ws.Eof();
    return ws;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    const int count = argc > 2 ? std::atoi(argv[2]) : 24;
    bool ok = Pages().WriteFile(dir + "/pages.wks") && Formulas().WriteFile(dir + "/formulas.wks");
    for (int i = 0; i < count && ok; ++i) ok = Random(static_cast<unsigned>(i)).WriteFile(dir + "/random-" + std::to_string(i) + ".wks");
    if (!ok) std::fprintf(stderr, "cannot write the worksheets to %s\n", dir.c_str());
    return ok ? 0 : 1;
}
