// Fonts, the font records the host receives, the colour palette, and the
// version-2 style run.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "driver/output_records.h"
#include "settings/column_tables.h"
#include "settings/fonts_styles.h"
#include "settings/settings_support.h"

namespace vwks::test {
namespace {

struct FontCase {
    uint16_t face, flags, size;
    std::string name;
    uint16_t fontSize;
};

void ExpectFontRecord(const host::Record& record, const FontCase& c) {
    EXPECT_EQ(record.kind, OUT_FONT);
    EXPECT_EQ(record.subkind, 1);
    EXPECT_EQ(record.count, 0);
    ASSERT_EQ(record.data.size(), 453u);
    EXPECT_EQ(record.data[21] | record.data[22] << 8, c.fontSize);
    std::string face(36, '\0');
    std::memcpy(face.data(), &record.data[24], 36);
    EXPECT_EQ(face, c.name + std::string(36 - c.name.size(), '\0'));
    EXPECT_EQ(record.data[304], 0x04);
}

// Every face id of the face table, the suffixes, the fallback face and the
// size kept to 16 bits, as font records through version-1 font tables.
TEST(FontRecords, FaceNamesSizesAndSuffixes) {
    const std::vector<FontCase> cases = {
        {0x4034, 3, 12, "Times New Roman bold italic", 600},
        {0x4028, 0, 10, "Times New Roman", 500},
        {0x4057, 1, 10, "Script bold", 500},
        {0x4104, 2, 8, "Univers italic", 400},
        {0x4117, 0, 10, "Univers", 500},
        {0xA518, 0, 10, "Univers", 500},
        {0x4123, 0, 10, "Eurostile", 500},
        {0x4174, 0, 10, "Old English", 500},
        {0x4258, 0, 10, "Letter Gothic", 500},
        {0xA435, 0, 10, "CG Times", 500},
        {0xA653, 3, 10, "Univers Condensed bold italic", 500},
        {0xAA58, 0, 10, "Courier", 500},
        {0xE258, 0, 12, "Courier", 600},
        {0xAA62, 0, 10, "Line Printer", 500},
        {0xB212, 3, 10, "ITC Zapf Dingbats bold italic", 500},
        {0xC034, 0, 10, "Roman", 500},
        {0xE034, 0, 10, "Roman", 500},
        {0xC117, 0, 10, "Arial", 500},
        {0xE117, 0, 10, "Arial", 500},
        {0x1234, 0, 24, "Courier", 500},        // not in the table: 10-point Courier
        {0x9999, 1, 24, "Courier bold", 500},
        {0x4028, 0, 1400, "Times New Roman", 4464},  // 70000 kept to 16 bits
        {0x4028, 0xFFFC, 10, "Times New Roman", 500}, // other flag bits ignored
        {0x4028, 0, 0, "Times New Roman", 0},
    };
    ASSERT_EQ(cases.size() % 8, 0u);
    for (size_t group = 0; group < cases.size(); group += 8) {
        std::array<FontDescription, 8> fonts{};
        for (size_t i = 0; i < 8; ++i) {
            const FontCase& c = cases[group + i];
            fonts[i] = {c.flags, c.face, c.size, 0};
        }
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {3, 3});
        const size_t record = ws.Offset();
        ws.Fonts(fonts).Eof();
        OpenedFilter filter(ws);
        ASSERT_EQ(filter.OpenStatus(), 0);
        const size_t before = filter.Host().Records().size();
        HandleRecordAt(filter, record, ReadFonts);
        // Reading the fonts selects font 0.
        host::RecordStream records = RecordsSince(filter, before);
        ASSERT_EQ(records.size(), 1u);
        ExpectFontRecord(records[0], cases[group]);
        for (uint16_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(testing::Message() << "face 0x" << std::hex << cases[group + i].face);
            SelectFont(filter.Wa(), i);
            EXPECT_EQ(filter.Wa().currentFont, i);
            ExpectFontRecord(filter.Host().Records().back(), cases[group + i]);
        }
        EXPECT_EQ(filter.Host().Counts().fonts, 9u);  // the font service saw every record first
        EXPECT_TRUE(filter.Host().Violations().empty());
    }
}

TEST(FontRecords, IndexPastTheTableWritesNothing) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3});
    const size_t record = ws.Offset();
    ws.Fonts({}).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    WorkArea& wa = filter.Wa();

    // No table yet: nothing is written.
    SelectFont(wa, 0);
    EXPECT_TRUE(filter.Host().Records().empty());

    HandleRecordAt(filter, record, ReadFonts);
    SelectFont(wa, 3);
    const size_t written = filter.Host().Records().size();
    for (uint16_t index : {uint16_t{8}, uint16_t{63}, uint16_t{0xFFFF}}) SelectFont(wa, index);
    EXPECT_EQ(filter.Host().Records().size(), written);
    EXPECT_EQ(wa.currentFont, 3);
}

TEST(Palette, ColoursAndIndexesPastTheTable) {
    struct Case {
        uint32_t index;
        std::array<uint8_t, 3> rgb;
    };
    const Case cases[] = {
        {0, {0, 0, 0}},     {1, {0, 0, 127}},        {6, {127, 63, 0}},  {7, {191, 191, 191}},
        {8, {63, 63, 63}},  {14, {255, 255, 0}},     {15, {255, 255, 255}},
        {16, {0, 0, 0}},    {63, {0, 0, 0}},         {0x100, {0, 0, 0}}, {0xFFFFFFFF, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const uint8_t* rgb = PaletteColour(c.index);
        EXPECT_EQ((std::array<uint8_t, 3>{rgb[0], rgb[1], rgb[2]}), c.rgb) << c.index;
    }
}

// ---- the version-2 style run -------------------------------------------------

StyleDescription MakeStyle(uint16_t id, uint16_t face = 0x4028) {
    StyleDescription style;
    style.styleId = id;
    style.spanCount = static_cast<uint8_t>(id & 0xFF);
    style.font = {0, face, 10, static_cast<uint16_t>(id & 0x0F)};
    style.edgeLines = 0x1B;
    style.alignment = 0x38;
    style.shading = 0x30;
    style.formatByte = 0x71;
    return style;
}

// A run C9, D0, D8, C9: three styles in file order, the D0 record adding
// nothing, and the header pass going on after the run.
TEST(StyleRun, CountsStyleRecordsAndPassesOverAuxRecords) {
    Worksheet ws(2);
    ws.Bof()
        .ActiveRange({0, 0, 0}, {3, 3, 0})
        .Style(MakeStyle(0x11))
        .StyleAux({1, 2, 3, 4, 5, 6})
        .StyleCompact(MakeStyle(0x22, 0x4057), 0xBEEF)
        .Style(MakeStyle(0x33, 0xC117))
        .Margins(-256, -256, -128, -192)
        .Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    WorkArea& wa = filter.Wa();
    ASSERT_EQ(wa.styleCount, 3);
    ASSERT_EQ(wa.fontCount, 3);
    const uint16_t ids[] = {0x11, 0x22, 0x33};
    for (uint16_t j = 0; j < 3; ++j) {
        const StyleEntry style = wa.styleTable[j];
        EXPECT_EQ(+style.styleId, ids[j]);
        EXPECT_EQ(style.spanCount, ids[j]);
        EXPECT_EQ(style.edgeLines, 0x1B);
        EXPECT_EQ(style.alignment, 0x38);
        EXPECT_EQ(style.shading, 0x30);
        EXPECT_EQ(style.formatByte, 0x71);
        EXPECT_EQ(+style.fontIndex, j);
        const FontEntry font = wa.fontTable[j];
        EXPECT_EQ(+font.fontSize, 500);
        EXPECT_EQ(+font.fontColour, ids[j] & 0x0F);
    }
    EXPECT_EQ(wa.defaultStyle, 0);
    SelectFont(wa, 1);
    ExpectFontRecord(filter.Host().Records().back(), {0, 0, 0, "Script", 500});
    SelectFont(wa, 2);
    ExpectFontRecord(filter.Host().Records().back(), {0, 0, 0, "Arial", 500});
    // The margins after the run were read in their place.
    const host::RecordStream& records = filter.Host().Records();
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0].kind, OUT_PAGE);
    EXPECT_EQ(records[1].subkind, 5);
}

TEST(StyleRun, DefaultStyleAndSelection) {
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {3, 3, 0});
    for (int id : {0x10, 0x20, 0x20, 0x30, 0xFF0F}) ws.Style(MakeStyle(static_cast<uint16_t>(id)));
    ws.Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    WorkArea& wa = filter.Wa();
    ASSERT_EQ(wa.styleCount, 5);
    EXPECT_EQ(wa.defaultStyle, 4);

    // Two styles with one id: the first is taken.
    SelectStyle(wa, 0x20);
    EXPECT_EQ(+wa.currentStyle.fontIndex, 1);
    // An id not in the table keeps the style selected before.
    SelectStyle(wa, 0x99);
    EXPECT_EQ(+wa.currentStyle.fontIndex, 1);
    SelectStyle(wa, 0xFF0F);
    EXPECT_EQ(+wa.currentStyle.fontIndex, 4);
}

// Another opcode whose low byte is a style's (0x01C9) is passed over whole:
// no tables, and the window record after it is read in its place.
TEST(StyleRun, LowByteMatchIsPassedOver) {
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {3, 3, 0}).Raw(0x01C9, Bytes(36, 0xC9)).Window(0x71, 15).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    EXPECT_EQ(filter.Wa().styleCount, 0);
    EXPECT_EQ(filter.Wa().styleTable, nullptr);
    EXPECT_EQ(filter.Wa().fontTable, nullptr);
    EXPECT_EQ(ColumnWidthAt(filter.Wa(), 0), 15);
}

// A second, shorter run replaces the first whole, its default index included.
TEST(StyleRun, SecondRunReplacesTheFirst) {
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {3, 3, 0});
    for (int id : {1, 2, 3, 4, 0xFF0F}) ws.Style(MakeStyle(static_cast<uint16_t>(id)));
    ws.Window(0x71, 12).Style(MakeStyle(7)).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    const WorkArea& wa = filter.Wa();
    EXPECT_EQ(wa.styleCount, 1);
    EXPECT_EQ(wa.fontCount, 1);
    EXPECT_EQ(wa.defaultStyle, 0);
    EXPECT_EQ(+wa.styleTable[0].styleId, 7);
}

// The second run's style table fits the pool block while its font table
// needs a new one, which the host refuses: the first run's tables stay, in
// step with their count.
TEST(StyleRun, RefusedFontTableKeepsTheEarlierTables) {
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {3, 3, 0}).Style(MakeStyle(5)).Window(0x71, 12);
    for (uint16_t id = 0; id < 12; ++id) ws.Style(MakeStyle(id));
    ws.Eof();
    auto conversion = MakeConversion(ws);
    // Allocations: the WorkArea, the first pool block, then the smallest
    // block, which the second run's 480-byte font table asks for.
    conversion->FailAllocation({3});
    EXPECT_EQ(conversion->Open(), host::HOST_OUT_OF_MEMORY);
    ASSERT_GE(conversion->MemoryEvents().size(), 3u);
    EXPECT_EQ(conversion->MemoryEvents()[2].status, host::HOST_OUT_OF_MEMORY);
    EXPECT_EQ(conversion->MemoryEvents()[2].size, sizeof(void*) + 508);
    const WorkArea& wa = *BoundWorkArea();
    EXPECT_EQ(wa.styleCount, 1);
    EXPECT_EQ(wa.fontCount, 1);
    EXPECT_EQ(+wa.styleTable[0].styleId, 5);
    conversion->Close();
    EXPECT_EQ(conversion->LiveBlocks(), 0u);
}

// 1639 styles: the tables keep 1638 (the largest font table one pool block
// holds); the last style is passed over with its run, not read as a new run.
TEST(StyleRun, StylesPastTheCapArePassedOver) {
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {3, 3, 0});
    for (uint16_t id = 0; id < 1639; ++id) ws.Style(MakeStyle(id));
    ws.Margins(0, 0, 0, 0).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    const WorkArea& wa = filter.Wa();
    EXPECT_EQ(wa.styleCount, 1638);
    EXPECT_EQ(+wa.styleTable[0].styleId, 0);
    EXPECT_EQ(+wa.styleTable[1637].styleId, 1637);
    ASSERT_EQ(filter.Host().Records().size(), 2u);
    EXPECT_TRUE(filter.Host().Violations().empty());
}

// A run that the end of the file cuts off ends the pass on the failed read.
TEST(StyleRun, RunCutByTheEndOfTheFileEnds) {
    for (size_t cut : {0, 10}) {
        SCOPED_TRACE(testing::Message() << "cut " << cut);
        Worksheet ws(2);
        ws.Bof().ActiveRange({0, 0, 0}, {3, 3, 0}).Style(MakeStyle(1)).Style(MakeStyle(2)).Truncate(cut);
        OpenedFilter filter(ws);
        EXPECT_NE(filter.OpenStatus(), 0);
        EXPECT_TRUE(filter.Host().Violations().empty());
    }
}

}  // namespace
}  // namespace vwks::test
