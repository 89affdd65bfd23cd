// Writes the raw seed inputs of the fuzz targets:
//   vwks_fuzz_seeds SAMPLE_DIR OUT_DIR  ->  OUT_DIR/<target>/seed-NNN
//
// The worksheet seeds are the bundled samples and small worksheets from the
// test builder, one for each kind of hostile record the filter must survive
// (cut bodies, huge or inverted ranges, long names and texts, missing style
// tables, odd lengths). The convert target gets each of them behind a few
// settings prefixes; the formula target gets the formula data of every
// formula record in them; the display targets get values and flags. The
// committed corpus is these seeds minimised by the fuzzer (-merge=1).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "support/worksheet_builder.h"

using vwks::test::Bytes;
using vwks::test::Cell;
using vwks::test::FontDescription;
using vwks::test::PutDouble;
using vwks::test::PutU16;
using vwks::test::PutU32;
using vwks::test::PutU8;
using vwks::test::StyleDescription;
using vwks::test::Worksheet;

namespace {

constexpr uint16_t kDefaultStyle = 0xFF0F;

Bytes V1Formula(const Bytes& code, const Bytes& lists = {}) {
    Bytes out;
    PutU16(out, static_cast<uint16_t>(4 + code.size()));
    PutU16(out, static_cast<uint16_t>(4 + code.size()));
    out.insert(out.end(), code.begin(), code.end());
    out.insert(out.end(), lists.begin(), lists.end());
    return out;
}

Worksheet V1Base() {
    Worksheet ws(1);
    ws.DefaultCellFormat(0x71);
    ws.Bof().ActiveRange({0, 0}, {3, 3});
    return ws;
}

Worksheet V2Base(bool style = true) {
    Worksheet ws(2);
    ws.DefaultCellFormat(kDefaultStyle);
    ws.Bof().ActiveRange({0, 0, 0}, {3, 3, 0});
    if (style) ws.Style(StyleDescription{kDefaultStyle, 1, {0, 0x4028, 10, 0}, 0, 0, 0, 0x71});
    ws.PageBegin(0);
    return ws;
}

Bytes Double(double value) {
    Bytes b;
    PutDouble(b, value);
    return b;
}

// Small worksheets, each holding one hostile or unusual construct.
std::vector<Bytes> BuilderWorksheets() {
    std::vector<Bytes> out;
    auto add = [&out](const Worksheet& ws) { out.push_back(ws.Data()); };
    const double nan = std::numeric_limits<double>::quiet_NaN();

    {  // values that formatting must survive
        Worksheet ws = V1Base();
        ws.Number({0, 0}, nan, 0x02).Number({0, 1}, 1e300, 0x0F).Number({0, 2}, 5e-324, 0x71)
            .Number({1, 0}, 1.0, 0x72).Number({1, 1}, 3.0e7, 0x72).Number({1, 2}, -0.25, 0x77)
            .Number({2, 0}, 1e10, 0x70).Number({2, 1}, nan, 0x77).Number({2, 2}, 1e13, 0x71)
            .Integer({3, 0}, -32768, 0x31).Eof();
        add(ws);
    }
    {  // a centred label over a gap, which once made the fill loop
        Worksheet ws(2);
        ws.DefaultCellFormat(kDefaultStyle);
        ws.Bof().ActiveRange({0, 0, 0}, {2, 0, 0});
        ws.Style(StyleDescription{kDefaultStyle, 1, {0, 0x4028, 10, 0}, 0, 0, 0, 0x71});
        ws.Style(StyleDescription{1, 1, {0, 0x4028, 10, 0}, 0, 0x38, 0, 0x71});
        ws.PageBegin(0).Label({0, 0, 0}, "x", '^', 1).Number({2, 0, 0}, 2).PageEnd().Eof();
        add(ws);
    }
    {  // a version-2 file without styles
        Worksheet ws = V2Base(false);
        ws.Number({0, 0, 0}, 1).Label({1, 1, 0}, "a").PageEnd().Eof();
        add(ws);
    }
    {  // a body length that points back at its own header
        Worksheet ws = V1Base();
        ws.RawWithLength(0xFF, 0xFFFC).Number({0, 0}, 1).Eof();
        add(ws);
    }
    {  // an extent with pages the file lacks
        Worksheet ws(2);
        ws.DefaultCellFormat(kDefaultStyle);
        ws.Bof().ActiveRange({0, 0, 0}, {3, 3, 2});
        ws.Style(StyleDescription{kDefaultStyle, 1, {0, 0x4028, 10, 0}, 0, 0, 0, 0x71});
        ws.PageBegin(0).Number({0, 0, 0}, 1).PageEnd().Eof();
        add(ws);
    }
    {  // a long page name, and one without its 0
        Worksheet ws = V2Base();
        ws.PageName(std::string(40, 'A')).Number({0, 0, 0}, 1).PageEnd();
        ws.PageBegin(1).PageName(std::string(16, 'B'), false).Number({0, 0, 1}, 2).PageEnd().Eof();
        add(ws);
    }
    {  // an inverted active range
        Worksheet ws(1);
        ws.Bof().ActiveRange({5, 0}, {2, 3}).Number({3, 1}, 1).Eof();
        add(ws);
    }
    {  // the largest row number
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0xFFF0}, {1, 0xFFFF}).Number({0, 0xFFFF}, 1).Eof();
        add(ws);
    }
    {  // a name length byte past the name field
        Worksheet ws = V1Base();
        Bytes body{0x40};
        body.insert(body.end(), 64, 0x41);
        body.resize(80, 0);
        ws.Raw(0x0B, body).Eof();
        add(ws);
    }
    {  // formulas: a rendered text longer than one text record, comparisons
       // shown as text, a missing end, a far list offset, a class-6 count of 0
        Worksheet ws = V1Base();
        Bytes longSum{0x07};
        for (int i = 0; i < 300; ++i) longSum.insert(longSum.end(), {0x07, 0x09});
        longSum.push_back(0x03);
        ws.Formula({0, 0}, 0, V1Formula(longSum), 0x75)
            .Formula({1, 2}, 0, V1Formula({0x05, 0x01, 0x00, 0x05, 0x02, 0x00, 0x0E, 0x07, 0x13,
                                           0x04, 0x03}), 0x75)
            .Formula({0, 1}, 1, {0x04, 0x00, 0x04, 0x00, 0x07})
            .Formula({0, 2}, 2, {0xF0, 0xFF, 0xF0, 0xFF, 0x01, 0x03})
            .Formula({1, 0}, 3, V1Formula({0x30, 0x00, 0x03}))
            .Formula({1, 1}, 4, V1Formula({0x01, 0x01, 0x18, 0x03}))
            .FormulaString({7, 1}, "elsewhere")
            .Eof();
        add(ws);
    }
    {  // double-byte labels and header text cut at a lead byte
        Worksheet ws = V1Base();
        Bytes label = ws.CellHeader({0, 0});
        label.insert(label.end(), {0x27, 0x00, 0x82});
        label.insert(label.end(), 1000, 0x41);
        ws.Header(std::string(128, 'h') + "\x82" + "x").Raw(0x0F, label).Eof();
        add(ws);
    }
    {  // block records before and after a second active range
        Worksheet ws(1);
        ws.Bof().NamedRange("early", {0, 0}, {1, 1}).ActiveRange({0, 0}, {3, 3})
            .NamedRange("mid", {1, 1}, {2, 2}).ActiveRange({0, 0}, {2, 2}).PrintRange({0, 0}, {1, 1})
            .Number({0, 0}, 1).Eof();
        add(ws);
    }
    {  // a repeated label whose body ends after the prefix
        Worksheet ws = V1Base();
        Bytes body = ws.CellHeader({0, 0});
        body.push_back(0x5C);
        ws.Raw(0x0F, body).Label({1, 0}, "ab", '\\').Eof();
        add(ws);
    }
    {  // column widths with a 4-byte body, a file without its end
        Worksheet ws = V1Base();
        ws.Raw(0x08, {0x03, 0x00, 0x14, 0x05}).Number({0, 0}, 1).Number({0, 1}, 2).Number({1, 0}, 3);
        add(ws);
    }
    {  // a style record entered through its low byte, then a style table replaced
        Worksheet ws(2);
        ws.DefaultCellFormat(kDefaultStyle);
        ws.Bof().ActiveRange({0, 0, 0}, {3, 3, 0});
        ws.Raw(0x01C9, Bytes(36, 0));
        for (uint16_t id = 1; id <= 4; ++id)
            ws.Style(StyleDescription{id, 1, {0, 0x4028, 10, id}, 0x1B, 0x10, 0x0B, 0x71});
        ws.Style(StyleDescription{kDefaultStyle, 1, {0, 0x4028, 10, 0}, 0, 0, 0xFC, 0x71});
        ws.Window(0x71, 10).Style(StyleDescription{7, 2, {0, 0x4028, 10, 0x100}, 0, 0x38, 0, 0x71});
        ws.PageBegin(0).Label({0, 0, 0}, "t", '^', 7).Number({1, 0, 0}, 1, 2).PageEnd().Eof();
        add(ws);
    }
    {  // named ranges, then a password
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {3, 3});
        for (int i = 0; i < 5; ++i)
            ws.NamedRange("name" + std::to_string(i), {0, static_cast<uint16_t>(i)}, {1, 3});
        ws.Password().Eof();
        add(ws);
    }
    {  // page 0 with rows out of order, page 1 without cells in that column
        Worksheet ws = V2Base();
        ws.Number({0, 3, 0}, 5).Number({0, 1, 0}, 3).PageEnd();
        ws.PageBegin(1).Number({1, 0, 1}, 1).PageEnd().Eof();
        add(ws);
    }
    {  // version-1 attributes, fonts past the table, hidden and protected cells
        Worksheet ws = V1Base();
        ws.Protection(1).Window(0x72, 9)
            .Fonts({FontDescription{0, 0xAA58, 10, 0}, FontDescription{1, 0x4028, 14, 0},
                    FontDescription{}, FontDescription{}, FontDescription{}, FontDescription{},
                    FontDescription{}, FontDescription{}})
            .CellAttributes({0, 0}, 0x2435).CellAttributes({1, 0}, 0x00C0).CellAttributes({1, 1}, 0xFFFF)
            .CellAttributes({1, 2}, 0x0435).Number({0, 0}, 1, 0x76).Number({1, 1}, 2, 0x02)
            .Titles({0, 0}, {0, 1}).Margins(-1, 2, -3, 4).Orientation(1)
            .Footer("a|#|@\\x").Eof();
        add(ws);
    }
    {  // version-2 named ranges with scopes, row heights, hidden columns
        Worksheet ws(2);
        ws.DefaultCellFormat(kDefaultStyle);
        ws.Bof().ActiveRange({0, 0, 0}, {5, 39999, 1});
        ws.NamedRange("pages", {0, 0, 0}, {0, 0, 0xFFFF}, 1).NamedRange("flag", {0, 0, 0}, {1, 1, 0x4000});
        ws.Style(StyleDescription{kDefaultStyle, 1, {0, 0x4028, 10, 0}, 0, 0, 0, 0x71});
        ws.PageBegin(0).RowHeight(30000, 20).PageHiddenColumns({1, 63}).PageColumnWidths({{2, 30}})
            .Number({0, 0, 0}, 1).PageEnd().Eof();
        add(ws);
    }
    return out;
}

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The formula data of every formula record of a worksheet file.
std::vector<Bytes> FormulaData(const Bytes& file) {
    std::vector<Bytes> out;
    const bool version2 = file.size() >= 6 && file[4] == 0x21 && file[5] == 0x51;
    const size_t skip = (version2 ? 6 : 5) + 8 + 2;  // cell header, value, unused word
    size_t p = 0;
    while (p + 4 <= file.size()) {
        const uint16_t opcode = static_cast<uint16_t>(file[p] | file[p + 1] << 8);
        const size_t length = static_cast<size_t>(file[p + 2] | file[p + 3] << 8);
        const size_t body = p + 4;
        if (body + length > file.size()) break;
        if (opcode == 0x10 && length > skip)
            out.emplace_back(file.begin() + static_cast<long>(body + skip),
                             file.begin() + static_cast<long>(body + length));
        p = body + length;
    }
    return out;
}

class SeedWriter {
public:
    explicit SeedWriter(std::filesystem::path root) : root_(std::move(root)) {}
    bool Add(const std::string& target, const Bytes& bytes) {
        const std::filesystem::path dir = root_ / target;
        std::filesystem::create_directories(dir);
        char name[32];
        std::snprintf(name, sizeof name, "seed-%04zu", count_[target]++);
        return WriteFile(dir / name, bytes);
    }

private:
    std::filesystem::path root_;
    std::map<std::string, size_t> count_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SAMPLE_DIR OUT_DIR\n", argv[0]);
        return 2;
    }
    std::vector<Bytes> files;
    for (const char* sample : {"sample-v1.wks", "sample-v2.wks"})
        files.push_back(ReadFile(std::filesystem::path(argv[1]) / sample));
    for (Bytes& ws : BuilderWorksheets()) files.push_back(std::move(ws));

    SeedWriter seeds(argv[2]);
    bool ok = true;
    for (const Bytes& file : files) {
        ok = seeds.Add("open_fuzz", file) && ok;
        // Settings prefixes: the file's own format id, code pages 437 and 932,
        // formulas on and off, each column limit, entry 0 or 1 or none
        // marked; then a failed allocation, read and write, and a small
        // output bound.
        const Bytes prefixes[] = {
            {0, 0, 0x82, 0, 0, 0, 0, 0}, {0, 3, 0x80, 1, 0, 0, 0, 0}, {0, 2, 0x01, 0xFF, 0, 0, 0, 0},
            {0, 0, 0x80, 0, 1, 3, 0, 0}, {0, 0, 0x80, 0, 2, 40, 0, 0}, {0, 0, 0x80, 0, 3, 5, 0, 1},
            {0, 0, 0x80, 0, 4, 60, 0, 0},
        };
        for (const Bytes& prefix : prefixes) {
            Bytes input = prefix;
            input.insert(input.end(), file.begin(), file.end());
            ok = seeds.Add("convert_fuzz", input) && ok;
        }
        for (const Bytes& data : FormulaData(file)) {
            const bool version2 = file.size() >= 6 && file[5] == 0x51 && file[4] == 0x21;
            // Origin C7 in an extent of 12 rows and 6 columns from A1.
            Bytes input;
            for (const uint16_t w : std::initializer_list<uint16_t>{6, 2, 0, 0, 12, 6}) PutU16(input, w);
            PutU8(input, version2 ? 1 : 0);
            PutU8(input, '.');
            input.insert(input.end(), data.begin(), data.end());
            ok = seeds.Add("formula_fuzz", input) && ok;
        }
    }

    const double values[] = {0.0, -0.0, 1.5, -1234.5678, 0.3, 1e13, 1e15, 1e300, -1e-300, 5e-324,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), 36526.75, 3.0e7, 35651584.5};
    // General, fixed 2 with grouping, scientific 3, currency after with a
    // space, percent, parentheses, sign letters leading, width 5.
    const uint32_t flags[] = {0x0000, 0x8012, 0x4003, 0x00642000 | 0x8002, 0x0301 | 0x8000,
                              0x8040 | 0x0002, 0x00810080 | 0x8000, 0x05000000};
    for (double v : values) {
        for (uint32_t f : flags) {
            Bytes input = Double(v);
            PutU32(input, f);
            PutU16(input, static_cast<uint16_t>(',' << 8 | '.'));
            PutU16(input, 512);
            ok = seeds.Add("number_format_fuzz", input) && ok;
        }
        for (uint8_t t = 0; t < 9; ++t) {
            Bytes input = Double(v);
            PutU8(input, t);
            ok = seeds.Add("date_format_fuzz", input) && ok;
        }
    }
    if (!ok) std::fprintf(stderr, "cannot write the seeds to %s\n", argv[2]);
    return ok ? 0 : 1;
}
