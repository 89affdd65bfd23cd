// Cell values: format bytes, numbers, dates, bars and labels as the host
// receives them, and two small worksheets converted whole.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sheet/cell_values.h"
#include "sheet_view.h"

namespace vwks::test {
namespace {

TEST(FormatByte, MapsToTheHostFormatWord) {
    struct Row {
        uint8_t formatByte;
        uint16_t word;
        uint16_t flags;  // cellFlags afterwards
    };
    constexpr uint16_t U = CF_UNPROTECTED;
    const Row rows[] = {
        {0x00, 0x8100, U},          {0x02, 0x8202, U},          {0x12, 0x4702, U},
        {0x22, 0xA452, U},          {0x32, 0x8302, U},          {0x42, 0x8652, U},
        {0x53, 0x2804, U},          {0x5A, 0x0000, U},          {0x63, 0x0003, U},
        {0x70, 0x0D00, U},          {0x71, 0x0000, U},          {0x72, 0x0804, U},
        {0xF2, 0x0804, 0},          {0x75, 0x1900, U},          {0x76, 0x0000, U | CF_HIDDEN},
        {0x77, 0x3806, U},          {0x7C, 0x880C, U},          {0x7F, 0x1234, U},
        {0xFF, 0x1234, 0},
    };
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 1}).Eof();
    OpenedFilter filter(ws);
    WorkArea& wa = filter.Wa();
    wa.defaultFormat = 0x1234;
    wa.reader.cellCol = 0;
    for (const Row& row : rows) {
        wa.cell.cellFlags = 0xFFFF;
        EXPECT_EQ(MapFormatByte(wa, row.formatByte), row.word) << std::hex << int(row.formatByte);
        EXPECT_EQ(wa.cell.cellFlags, row.flags) << std::hex << int(row.formatByte);
    }
    // A hidden column hides whatever the format.
    wa.hiddenColumns[1] = 1;
    wa.reader.cellCol = 1;
    EXPECT_EQ(MapFormatByte(wa, 0x02), 0x8202);
    EXPECT_EQ(wa.cell.cellFlags, U | CF_HIDDEN);
}

TEST(Numbers, FixedTextAndTheGeneralNumberBlock) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {0, 0}).Window(0x71, 9).Number({0, 0}, 1234.5, 0x02).Eof();
    const TableView t = ViewOf(Convert(ws).records).tables.at(0);
    const CellView& cell = t.At(0, 0);
    EXPECT_EQ(cell.text, "1234.50");
    EXPECT_EQ(cell.formatWord, 0x8202);
    EXPECT_EQ(cell.alignment, ALIGN_RIGHT);
    ASSERT_TRUE(cell.hasValue);
    EXPECT_EQ(cell.value, 1234.5);
    EXPECT_EQ(cell.BlockText(), "1234.5");
    EXPECT_EQ(cell.blockLength, 6 + 11);
}

TEST(Numbers, HiddenColumnHidesTheText) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 0}).HiddenColumns({1}).Number({1, 0}, 5, 0x71).Eof();
    RunResult r = Convert(ws);
    std::vector<std::string> order;
    for (const host::Record& rec : r.records) {
        if (rec.kind == 0xDC && rec.subkind == 0 && rec.data[1] == 1) order.push_back("cell");
        if (!order.empty() && rec.kind == 0xFD && rec.subkind == 4)
            order.push_back(rec.data[0] == 0 ? "hidden" : "shown");
        if (!order.empty() && rec.kind == 0x00) order.push_back("text " + TextOf(rec));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"cell", "hidden", "text 5", "shown"}));
}

TEST(Numbers, BarOfSigns) {
    struct Case {
        double value;
        bool integer;
        std::string text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {-3, true, "---"},   {7, true, "*****"},   {0, true, "."},        {2.9, false, "++"},
        {1e10, false, "*****"}, {nan, false, "*****"}, {-32768, true, "*****"},
        {65539, false, "+++"},  // the count is the low 16 bits of the whole part
    };
    for (const Case& c : cases) {
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {0, 0}).ColumnWidths({{0, 5}});
        if (c.integer) {
            ws.Integer({0, 0}, static_cast<int16_t>(c.value), 0x70);
        } else {
            ws.Number({0, 0}, c.value, 0x70);
        }
        ws.Eof();
        const TableView t = ViewOf(Convert(ws).records).tables.at(0);
        EXPECT_EQ(t.At(0, 0).text, c.text) << c.value;
        EXPECT_EQ(t.At(0, 0).textRecords, 1) << c.value;
        EXPECT_EQ(t.At(0, 0).formatWord, 0) << c.value;
    }
}

TEST(Numbers, DatesAndTimes) {
    struct Case {
        uint8_t formatByte;
        double value;
        double carried;
        uint16_t word;
        std::string text;
    };
    const Case cases[] = {
        {0x72, 36526, 36525, 0x0804, "1-Jan-00"},
        {0x77, 0.75, 0.75, 0x0806, "6:00:00 pm"},
    };
    for (const Case& c : cases) {
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {0, 0}).Number({0, 0}, c.value, c.formatByte).Eof();
        const TableView t = ViewOf(Convert(ws).records).tables.at(0);
        const CellView& cell = t.At(0, 0);
        EXPECT_EQ(cell.value, c.carried);
        EXPECT_EQ(cell.formatWord, c.word);
        EXPECT_EQ(cell.text, c.text);
    }
}

TEST(Numbers, ShortBodyShowsZero) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {0, 1}).Number({0, 0}, 1.5, 0x71);
    ws.Raw(0x0E, ws.CellHeader({0, 1}, 0x71)).Eof();  // no value bytes
    const TableView t = ViewOf(Convert(ws).records).tables.at(0);
    EXPECT_EQ(t.At(0, 0).text, "1.5");
    EXPECT_EQ(t.At(1, 0).value, 0.0);
    EXPECT_EQ(t.At(1, 0).text, "0");
}

TEST(Numbers, WidestTextFitsItsBuffer) {
    // Grouping with 15 decimals: 291 integer digits, 96 separators.
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {0, 0}).Number({0, 0}, 1e290, 0x4F).Eof();
    const TableView t = ViewOf(Convert(ws).records).tables.at(0);
    const std::string& text = t.At(0, 0).text;
    EXPECT_GT(text.size(), 380u);
    EXPECT_EQ(text.substr(0, 4), "100,");
    EXPECT_EQ(text.substr(text.size() - 16), "." + std::string(15, '0'));
}

TEST(Labels, PrefixesOfBothVersions) {
    struct Case {
        char prefix;
        uint8_t version1;
        uint8_t version2;
    };
    const Case cases[] = {
        {'\'', ALIGN_LEFT, ALIGN_LEFT},   {'"', ALIGN_RIGHT, ALIGN_RIGHT},
        {'^', ALIGN_CENTRE, ALIGN_CENTRE}, {'%', ALIGN_LEFT, ALIGN_CENTRE},
        {'x', ALIGN_LEFT, ALIGN_LEFT},
    };
    for (const Case& c : cases) {
        for (int version : {1, 2}) {
            Worksheet ws(version);
            ws.Bof().ActiveRange({0, 0, 0}, {0, 0, 0});
            if (version == 2) ws.Style(DefaultStyle()).PageBegin(0);
            ws.Label({0, 0, 0}, "ab", c.prefix, version == 2 ? 0xFF0F : 0x71);
            if (version == 2) ws.PageEnd();
            ws.Eof();
            const TableView t = ViewOf(Convert(ws).records).tables.at(0);
            EXPECT_EQ(t.At(0, 0).alignment, version == 2 ? c.version2 : c.version1)
                << c.prefix << " version " << version;
            EXPECT_EQ(t.At(0, 0).text, "ab") << c.prefix;
            EXPECT_FALSE(t.At(0, 0).hasValue);
        }
    }
}

TEST(Labels, RepeatedTextFillsTheColumn) {
    struct Case {
        const char* name;
        std::vector<uint8_t> rest;  // the body after the cell header
        std::string text;
        int textRecords;
        uint8_t width = 4;
    };
    const Case cases[] = {
        {"-= in width 4", {0x5C, 2, '-', '=', 0}, "-=-=-", 1},
        {"-= in width 5", {0x5C, 2, '-', '=', 0}, "-=-=-=", 1, 5},
        {"three characters in width 6", {0x5C, 3, 'a', 'b', 'c', 0}, "abcabca", 1, 6},
        {"body ends after the prefix", {0x5C}, "", 0},
        {"empty text", {0x5C, 0, 0}, "", 0},
        {"length past the body", {0x5C, 200, '*'}, "*****", 1},
        {"one character, more bytes after it", {0x5C, 1, '*', 0, 'x', 'y'}, "*****", 1},
        {"a zero inside the text", {0x5C, 3, 'a', 0, 'b', 0}, "a\\u0000ba\\u0000", 1},
    };
    for (const Case& c : cases) {
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {0, 1}).ColumnWidths({{0, c.width}});
        std::vector<uint8_t> body = ws.CellHeader({0, 0}, 0x71);
        body.insert(body.end(), c.rest.begin(), c.rest.end());
        ws.Raw(0x0F, body).Integer({0, 1}, 9, 0x71).Eof();
        const TableView t = ViewOf(Convert(ws).records).tables.at(0);
        EXPECT_EQ(t.At(0, 0).text, c.text) << c.name;
        EXPECT_EQ(t.At(0, 0).textRecords, c.textRecords) << c.name;
        EXPECT_EQ(t.At(1, 0).text, "9") << c.name;
    }
}

// A label's text ends at its length, at its zero or at the body's end,
// whichever comes first; bytes of the body after it are left to the skip
// over the record's rest, and the cell below converts as ever.
TEST(Labels, ShortTextsInLongerBodies) {
    struct Case {
        const char* name;
        std::vector<uint8_t> rest;  // the body after the cell header
        std::string text;
    };
    const Case cases[] = {
        {"empty, bytes after it", {'\'', 0, 0, 'x', 'y'}, ""},
        {"empty without its zero", {'\'', 0, 'x', 'y'}, "x"},
        {"one character", {'"', 1, 'a', 0, 'x'}, "a"},
        {"two characters", {'^', 2, 'a', 'b', 0}, "ab"},
        {"three characters without the zero", {'\'', 3, 'a', 'b', 'c'}, "abc"},
        {"a zero inside the text", {'\'', 5, 'a', 0, 'b', 'c', 0}, "a\\u0000bc"},
        {"length past the body", {'\'', 9, 'a', 'b'}, "ab"},
        {"break, bytes after it", {'|', 2, 'a', 'b'}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {0, 1});
        std::vector<uint8_t> body = ws.CellHeader({0, 0}, 0x71);
        body.insert(body.end(), c.rest.begin(), c.rest.end());
        ws.Raw(0x0F, body).Integer({0, 1}, 9, 0x71).Eof();
        const RunResult converted = Convert(ws);
        EXPECT_EQ(converted.runStatus, 0);
        const TableView t = ViewOf(converted.records).tables.at(0);
        EXPECT_EQ(t.At(0, 0).text, c.text);
        EXPECT_EQ(t.At(1, 0).text, "9");
    }
}

// A label's body is read in groups of four that end where the body ends,
// starting before it in the cell header: every length of text, up to the
// longest, and the cell below, come out whole, in a column of labels whose
// bodies take each place of the body's last group, and in the same column
// of a file cut short, whose bodies are read one byte at a time.
TEST(Labels, TextsOfEveryLength) {
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 70; ++n) lengths.push_back(n);
    for (size_t n : {126, 127, 128, 129, 253, 254, 255}) lengths.push_back(n);
    auto textOf = [](size_t n) {
        std::string text;
        for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + (i * 7 + n) % 26);
        return text;
    };
    const auto rows = static_cast<uint16_t>(2 * lengths.size());
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, static_cast<uint16_t>(rows - 1)}).ColumnWidths({{0, 4}, {1, 4}});
    for (size_t i = 0; i < lengths.size(); ++i) {
        const auto row = static_cast<uint16_t>(2 * i);
        ws.Label({0, row}, textOf(lengths[i]), i % 2 == 0 ? '"' : '^').Integer({0, static_cast<uint16_t>(row + 1)}, 7, 0x71);
    }
    for (size_t i = 0; i < lengths.size(); ++i) {
        if (lengths[i] == 0) continue;
        ws.Label({1, static_cast<uint16_t>(2 * i)}, textOf(lengths[i]), '\\');
    }
    ws.Eof();
    const Bytes whole = ws.Data();
    // Without the end-of-file record: every cell record is whole, but the
    // pre-scan does not reach the end.
    const Bytes cut(whole.begin(), whole.end() - 4);

    for (const Bytes* file : {&whole, &cut}) {
        SCOPED_TRACE(file == &whole ? "whole file" : "cut file");
        const RunResult converted = RunAll(*file, LinkedSettingsFor(ws));
        // The missing end is a failed read, met after the cells.
        EXPECT_EQ(converted.runStatus != 0, file == &cut);
        const TableView t = ViewOf(converted.records).tables.at(0);
        for (size_t i = 0; i < lengths.size(); ++i) {
            const auto row = static_cast<uint16_t>(2 * i);
            const std::string text = textOf(lengths[i]);
            SCOPED_TRACE(lengths[i]);
            EXPECT_EQ(t.At(row, 0).text, text);
            EXPECT_EQ(t.At(row, 0).alignment, i % 2 == 0 ? ALIGN_RIGHT : ALIGN_CENTRE);
            EXPECT_EQ(t.At(row + 1, 0).text, "7");
            // Five characters of the repeated text, from its start again.
            std::string repeated;
            for (size_t k = 0; !text.empty() && k < 5; ++k) repeated += text[k % text.size()];
            EXPECT_EQ(t.At(row, 1).text, repeated);
        }
    }
}

// A zero byte of a label's text is the character 0 without a call of the
// host's character service, wherever it stands among the text's bytes.
TEST(Labels, ZeroBytesAreNotConverted) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {0, 0});
    std::vector<uint8_t> body = ws.CellHeader({0, 0}, 0x71);
    const std::vector<uint8_t> rest = {'\'', 10, 'a', 'b', 'c', 'd', 'e', 0, 'f', 'g', 'h', 0, 0};
    body.insert(body.end(), rest.begin(), rest.end());
    ws.Raw(0x0F, body).Eof();
    auto conversion = MakeConversion(ws.Data(), LinkedSettingsFor(ws));
    ASSERT_EQ(conversion->Open(), 0);
    EXPECT_EQ(conversion->Run(), 0);
    conversion->Close();
    EXPECT_EQ(ViewOf(conversion->Records()).tables.at(0).At(0, 0).text, "abcde\\u0000fgh\\u0000");
    EXPECT_EQ(conversion->CharacterCodes(), (std::vector<uint16_t>{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
}

// A label body read in groups of four whose group the host fails: the host
// did not move, so the bytes from there on, read one at a time, still give
// the whole text, and the failure is reported. Where every read from there
// fails, the text keeps what the groups before gave, and its other
// characters are the zeros of the failed reads.
TEST(Labels, FailedGroupOfABodyReadsOnByteByByte) {
    const std::string text = "twenty-two characters.";  // a body of 25 bytes: 7 groups
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {0, 1}).Label({0, 0}, text, '"').Integer({0, 1}, 7, 0x71).Eof();
    auto clean = MakeConversion(ws.Data(), LinkedSettingsFor(ws));
    ASSERT_EQ(clean->Open(), 0);
    const uint32_t opened = clean->Counts().reads;
    ASSERT_EQ(clean->Run(), 0);
    const uint32_t reads = clean->Counts().reads;

    // The text each group read gives: 3 characters (after the lead bytes,
    // the prefix and the length byte), then 4 a group.
    std::vector<size_t> kept;
    for (uint32_t n = opened + 1; n <= reads; ++n) {
        std::string shown[2];
        for (bool onward : {false, true}) {
            auto conversion = MakeConversion(ws.Data(), LinkedSettingsFor(ws));
            conversion->FailRead({n, onward});
            ASSERT_EQ(conversion->Open(), 0);
            EXPECT_EQ(conversion->Run(), host::HOST_INJECTED_READ) << n;
            conversion->Close();
            shown[onward] = ViewOf(conversion->Records()).tables.at(0).At(0, 0).text;
        }
        if (shown[1].empty() || shown[1] == text) continue;
        // A read of the text's groups.
        EXPECT_EQ(shown[0], text) << n;
        const size_t k = shown[1].find("\\u0000");
        ASSERT_NE(k, std::string::npos) << n;
        std::string expected = text.substr(0, k);
        for (size_t i = k; i < text.size(); ++i) expected += "\\u0000";
        EXPECT_EQ(shown[1], expected) << n;
        kept.push_back(k);
    }
    EXPECT_EQ(kept, (std::vector<size_t>{3, 7, 11, 15, 19}));
}

// What the host receives for one cell.
struct Expected {
    uint16_t row, column;
    uint8_t kind, span, alignment;
    uint16_t formatWord;
    bool hasValue;
    double value;
    std::string text;
};

void ExpectCells(const TableView& t, const std::vector<Expected>& cells) {
    for (const Expected& e : cells) {
        const CellView& c = t.At(e.row, e.column);
        const std::string at = "row " + std::to_string(e.row) + " column " + std::to_string(e.column);
        EXPECT_EQ(c.kind, e.kind) << at;
        EXPECT_EQ(c.span, e.span) << at;
        EXPECT_EQ(c.alignment, e.alignment) << at;
        EXPECT_EQ(c.formatWord, e.formatWord) << at;
        EXPECT_EQ(c.hasValue, e.hasValue) << at;
        if (e.hasValue) {
            EXPECT_EQ(c.value, e.value) << at;
        }
        EXPECT_EQ(c.text, e.text) << at;
    }
}

TEST(EndToEnd, Version1Worksheet) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {2, 2}).Window(0x71, 9).ColumnWidths({{2, 3}}).Protection(1);
    ws.Number({0, 0}, 1234.5, 0x02).Integer({0, 1}, 42, 0x71).Blank({0, 2}, 0x71);
    ws.Label({1, 0}, "Total", '^', 0xF1).Number({1, 1}, 36526, 0x72);
    ws.Label({2, 0}, "-", '\\', 0x71).Integer({2, 2}, 3, 0x70).Eof();
    RunResult r = Convert(ws);
    EXPECT_EQ(r.runStatus, 0);
    StreamView view = ViewOf(r.records);
    ASSERT_EQ(view.tables.size(), 1u);
    const TableView& t = view.tables[0];
    ASSERT_EQ(t.rows.size(), 3u);
    for (const RowView& row : t.rows) EXPECT_EQ(row.Positions(), 3u);
    ExpectCells(t, {
        {0, 0, 0x03, 1, ALIGN_RIGHT, 0x8202, true, 1234.5, "1234.50"},
        {0, 1, 0x43, 1, ALIGN_CENTRE, 0x0000, false, 0, "Total"},
        {0, 2, 0x03, 1, ALIGN_CENTRE, 0x0000, false, 0, "----"},
        {1, 0, 0x03, 1, ALIGN_RIGHT, 0x0000, true, 42, "42"},
        {1, 1, 0x03, 1, ALIGN_RIGHT, 0x0804, true, 36525, "1-Jan-00"},
        {1, 2, 0x43, 1, ALIGN_LEFT, 0x0000, false, 0, ""},
        {2, 0, 0x03, 1, ALIGN_LEFT, 0x0000, false, 0, ""},
        {2, 1, 0x43, 1, ALIGN_LEFT, 0x0000, false, 0, ""},
        {2, 2, 0x03, 1, ALIGN_RIGHT, 0x0000, true, 3, "+++"},
    });
}

TEST(EndToEnd, Version2Worksheet) {
    Worksheet ws(2);
    StyleDescription money = DefaultStyle();
    money.styleId = 5;
    money.formatByte = 0x22;  // currency, two decimals
    money.font = {1, 0x4028, 12, 9};
    StyleDescription title = DefaultStyle();
    title.styleId = 6;
    title.alignment = 0x38;  // centred over the next cell
    title.spanCount = 1;
    ws.Bof().ActiveRange({0, 0, 0}, {1, 2, 0}).Style(DefaultStyle()).Style(money).Style(title);
    ws.PageBegin(0).PageName("Q1");
    ws.Label({0, 0, 0}, "Budget", '\'', 6).Integer({0, 1, 0}, 7, 0xFF0F);
    ws.Blank({1, 0, 0}, 0xFF0F).Number({1, 1, 0}, -1234.5, 5).Label({1, 2, 0}, "end", '"', 0xFF0F);
    ws.PageEnd().Eof();
    RunResult r = Convert(ws);
    EXPECT_EQ(r.runStatus, 0);
    StreamView view = ViewOf(r.records);
    ASSERT_EQ(view.tables.size(), 1u);
    const TableView& t = view.tables[0];
    EXPECT_EQ(t.definition[793], 0xE1);
    EXPECT_EQ(U16(t.definition, 794), 'Q');
    ASSERT_EQ(t.rows.size(), 3u);
    for (const RowView& row : t.rows) EXPECT_EQ(row.Positions(), 2u);
    EXPECT_EQ(t.rows[0].cells.size(), 1u) << "the blank lies under the title";
    ExpectCells(t, {
        {0, 0, 0x03, 2, ALIGN_LEFT, 0x8100, false, 0, "Budget"},
        {1, 0, 0x03, 1, ALIGN_RIGHT, 0x8100, true, 7, "7"},
        {1, 1, 0x03, 1, ALIGN_RIGHT, 0xA452, true, -1234.5, "$(1,234.50)"},
        {2, 0, 0x03, 1, ALIGN_LEFT, 0x0000, false, 0, ""},
        {2, 1, 0x03, 1, ALIGN_RIGHT, 0x8100, false, 0, "end"},
    });
    // The money cell's font and colour: colour 9 before its text, its font
    // for the text, then font 0 again.
    const CellView& money1 = t.At(1, 1);
    EXPECT_EQ(money1.fontColours, (std::vector<uint32_t>{0x0000FF}));
    EXPECT_EQ(money1.fontSizes, (std::vector<uint16_t>{600, 500}));
}

// A style id the table lacks leaves the style selected before the cell: the
// default style that the walk selects before each cell, except in the first
// column of a row after the first, whose cell follows the row start, which
// leaves the style of the row's last cell selected.
TEST(EndToEnd, Version2StyleIdsTheTableLacks) {
    Worksheet ws(2);
    StyleDescription money = DefaultStyle();
    money.styleId = 5;
    money.formatByte = 0x22;  // currency, two decimals
    constexpr uint16_t kLacking = 0x77;
    ws.Bof().ActiveRange({0, 0, 0}, {1, 2, 0}).Style(DefaultStyle()).Style(money).PageBegin(0);
    ws.Number({0, 0, 0}, 1, kLacking).Number({0, 1, 0}, 2, kLacking).Number({0, 2, 0}, 3, 5);
    ws.Number({1, 0, 0}, 4, 5).Number({1, 1, 0}, 5, 5).Number({1, 2, 0}, 6, kLacking);
    ws.PageEnd().Eof();
    RunResult r = Convert(ws);
    EXPECT_EQ(r.runStatus, 0);
    StreamView view = ViewOf(r.records);
    ASSERT_EQ(view.tables.size(), 1u);
    ExpectCells(view.tables[0], {
        {0, 0, 0x03, 1, ALIGN_RIGHT, 0x8100, true, 1, "1"},
        {0, 1, 0x03, 1, ALIGN_RIGHT, 0xA452, true, 4, "$4.00"},
        {1, 0, 0x03, 1, ALIGN_RIGHT, 0xA452, true, 2, "$2.00"},
        {1, 1, 0x03, 1, ALIGN_RIGHT, 0xA452, true, 5, "$5.00"},
        {2, 0, 0x03, 1, ALIGN_RIGHT, 0xA452, true, 3, "$3.00"},
        {2, 1, 0x03, 1, ALIGN_RIGHT, 0x8100, true, 6, "6"},
    });
}

}  // namespace
}  // namespace vwks::test
