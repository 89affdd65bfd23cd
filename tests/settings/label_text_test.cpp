// Header and footer text as the host receives it during the open, and label
// text converted from a cell record's body.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/output_records.h"
#include "settings/label_text.h"
#include "settings/settings_support.h"

namespace vwks::test {
namespace {

// One line per record: "open N", "close N", "text:...", "mark XX", "date".
// The fixed parts of each record are checked on the way.
std::vector<std::string> Summarize(const host::RecordStream& records) {
    std::vector<std::string> lines;
    for (const host::Record& r : records) {
        char line[64];
        if (r.kind == OUT_HEADER_FOOTER) {
            EXPECT_EQ(r.data.size(), 8u);
            std::snprintf(line, sizeof line, "%s %u", r.data.at(0) == 1 ? "open" : "close", r.subkind);
            for (size_t i = 1; i < r.data.size(); ++i) EXPECT_EQ(r.data[i], 0);
        } else if (r.kind == OUT_TEXT) {
            EXPECT_EQ(r.data.size(), 2u * r.count);
            lines.push_back("text:" + TextOf(r));
            continue;
        } else if (r.kind == OUT_SECTION_MARK) {
            EXPECT_EQ(r.data.size(), 5u);
            std::snprintf(line, sizeof line, "mark %02X", r.data.at(0));
            for (size_t i = 1; i < r.data.size(); ++i) EXPECT_EQ(r.data[i], 0);
        } else if (r.kind == OUT_FIELD) {
            EXPECT_EQ(r.data.size(), 128u);
            const std::vector<uint8_t> codes = {0x04, 0xF1, 0x2D, 0x00, 0x09, 0xF1, 0x2D, 0x00, 0x12, 0xF1};
            EXPECT_EQ(std::vector<uint8_t>(r.data.begin(), r.data.begin() + 10), codes);
            for (size_t i = 10; i < r.data.size(); ++i) EXPECT_EQ(r.data[i], 0);
            std::snprintf(line, sizeof line, "date");
        } else {
            std::snprintf(line, sizeof line, "kind %02X", r.kind);
        }
        lines.emplace_back(line);
    }
    return lines;
}

using Lines = std::vector<std::string>;

TEST(HeaderFooter, TextsWithPageNumberDateAndSections) {
    struct Case {
        std::string text;
        Lines expected;  // between the open and the closing empty run
    };
    const Case cases[] = {
        {"Page #", {"text:Page \\uFF02"}},
        {"left|centre|right", {"text:left", "mark E0", "text:centre", "mark 68", "text:right"}},
        {"left||right", {"text:left", "mark 68", "text:right"}},
        {"a||b|c", {"text:a", "mark 68", "text:b", "mark 68", "text:c"}},
        {"|x", {"mark E0", "text:x"}},
        // The text's terminating zero is all that follows the date: dropped,
        // it leaves an empty run.
        {"Date: @", {"text:Date: ", "date", "text:"}},
        {"x", {"text:x"}},
        // At most 128 + 1 bytes of text are taken.
        {std::string(200, 'A'), {"text:" + std::string(129, 'A')}},
    };
    for (const Case& c : cases) {
        Lines expected = c.expected;
        SCOPED_TRACE(c.text);
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {3, 3}).Header(c.text).Eof();
        OpenedFilter filter(ws);
        ASSERT_EQ(filter.OpenStatus(), 0);
        expected.insert(expected.begin(), "open 0");
        expected.push_back("text:");
        expected.push_back("close 0");
        EXPECT_EQ(Summarize(filter.Host().Records()), expected);
        EXPECT_EQ(filter.Wa().outputState & OS_HEADER_FOOTER, 0);
    }
}

TEST(HeaderFooter, FooterUsesItsOwnSubkind) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3}).Footer("p #").Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    EXPECT_EQ(Summarize(filter.Host().Records()), (Lines{"open 2", "text:p \\uFF02", "text:", "close 2"}));
}

TEST(HeaderFooter, BodyOfAtMostTwoBytesWritesNothing) {
    for (const Bytes& body : {Bytes{}, Bytes{0}, Bytes{0, 0}, Bytes{0, 'x'}}) {
        SCOPED_TRACE(testing::Message() << body.size() << " bytes");
        Worksheet ws(1);
        ws.Bof().ActiveRange({0, 0}, {3, 3}).Raw(0x26, body).Raw(0x25, body).Eof();
        OpenedFilter filter(ws);
        ASSERT_EQ(filter.OpenStatus(), 0);
        EXPECT_TRUE(filter.Host().Records().empty());
    }
}

// Code page 932: the 129th text byte is a lead byte when the budget is used
// up. It stands alone and ends the text; the bytes after it are not read.
TEST(HeaderFooter, LeadByteAtTheEndOfTheBudgetEndsTheText) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3}).Header(std::string(128, 'A') + "\x82" + std::string(20, 'B')).Eof();
    OpenedFilter filter(ws.Data(), LinkedSettings(836, 932));
    ASSERT_EQ(filter.OpenStatus(), 0);
    const host::RecordStream& records = filter.Host().Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1].count, 129);
    EXPECT_EQ(filter.Host().CharacterCodes().size(), 129u);
    EXPECT_EQ(filter.Host().CharacterCodes().back(), 0x82);
}

// ---- label text --------------------------------------------------------------

// Converts the label at offset as the label cell does: past the cell header,
// the prefix and the length byte, with the budget given (the length byte
// when budget is negative).
host::RecordStream ConvertLabelAt(OpenedFilter& filter, size_t offset, int budget = -1) {
    WorkArea& wa = filter.Wa();
    EnterRecord(filter, offset);
    uint8_t format = 0;
    ReadCellHeader(wa, format);
    ReadByte(wa);
    const uint8_t length = ReadByte(wa);
    const size_t before = filter.Host().Records().size();
    ConvertLabelText(wa, budget < 0 ? length : static_cast<uint16_t>(budget));
    return RecordsSince(filter, before);
}

Bytes LabelBody(const Worksheet& ws, uint8_t length, const std::string& text) {
    Bytes body = ws.CellHeader({0, 0});
    PutU8(body, '\'');
    PutU8(body, length);
    PutText(body, text);
    return body;
}

TEST(LabelText, TextRunsOfLabels) {
    struct Case {
        const char* what;
        uint16_t codePage;
        Bytes body;  // after the cell header: prefix, length byte, text
        Lines expected;
    };
    Worksheet ws(1);
    const std::string zeroInside("a\0b", 3);
    const Case cases[] = {
        {"empty label", 437, LabelBody(ws, 0, std::string(1, '\0')), {"text:"}},
        {"255 characters", 437, LabelBody(ws, 255, std::string(255, 'x') + '\0'),
         {"text:" + std::string(255, 'x')}},
        {"special characters are ordinary", 437, LabelBody(ws, 7, std::string("a#b@c|d") + '\0'),
         {"text:a#b@c|d"}},
        {"zero inside the text", 437, LabelBody(ws, 3, zeroInside + '\0'), {"text:a\\u0000b"}},
        {"no terminating zero", 437, LabelBody(ws, 3, "abc"), {"text:abc"}},
        {"body shorter than the length", 437, LabelBody(ws, 10, std::string("ab") + '\0'), {"text:ab"}},
        {"code page 1252 makes no pairs", 1252, LabelBody(ws, 2, "\x82\xA0"), {"text:\\u201A\\u00A0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Worksheet file(1);
        file.Bof().ActiveRange({0, 0}, {3, 3});
        const size_t label = file.Offset();
        file.Raw(0x0F, c.body).Eof();
        OpenedFilter filter(file.Data(), LinkedSettings(836, c.codePage));
        ASSERT_EQ(filter.OpenStatus(), 0);
        EXPECT_EQ(Summarize(ConvertLabelAt(filter, label)), c.expected);
        EXPECT_TRUE(filter.Host().Violations().empty());
    }
}

TEST(LabelText, DoubleBytePairIsOneCharacter) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3});
    const size_t label = ws.Offset();
    ws.Label({0, 0}, "\x82\xA0" "A").Eof();
    OpenedFilter filter(ws.Data(), LinkedSettings(836, 932));
    ASSERT_EQ(filter.OpenStatus(), 0);
    const host::RecordStream records = ConvertLabelAt(filter, label);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].count, 2);
    EXPECT_EQ(records[0].data[0] | records[0].data[1] << 8, host::Conversion::ConvertCharacter(932, 0x82A0));
    EXPECT_EQ(filter.Host().CharacterCodes(), (std::vector<uint16_t>{0x82A0, 0x41}));
}

// Length 0, then a lead byte and 1000 more bytes: the lead byte meets an
// empty budget, stands alone and ends the text.
TEST(LabelText, LeadByteWithNoBudgetEndsTheText) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3});
    const size_t label = ws.Offset();
    ws.Raw(0x0F, LabelBody(ws, 0, "\x82" + std::string(1000, 'A'))).Eof();
    OpenedFilter filter(ws.Data(), LinkedSettings(836, 932));
    ASSERT_EQ(filter.OpenStatus(), 0);
    const host::RecordStream records = ConvertLabelAt(filter, label);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].count, 1);
    EXPECT_EQ(filter.Host().CharacterCodes(), (std::vector<uint16_t>{0x82}));
}

// A text longer than one record carries goes out in runs of 545 characters.
TEST(LabelText, LongTextIsSplitIntoRunsTheBufferHolds) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {3, 3});
    const size_t label = ws.Offset();
    ws.Raw(0x0F, LabelBody(ws, 0, std::string(1000, 'A') + '\0')).Eof();
    OpenedFilter filter(ws);
    ASSERT_EQ(filter.OpenStatus(), 0);
    const host::RecordStream records = ConvertLabelAt(filter, label, 1000);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].count, 545);
    EXPECT_EQ(records[1].count, 455);
    EXPECT_TRUE(filter.Host().Violations().empty());
}

}  // namespace
}  // namespace vwks::test
