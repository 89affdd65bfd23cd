// Hand-built output records, laid out byte by byte as the filter writes them,
// for tests of the document model and the renderers.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <vwks/wcvt_filter.h>

#include "host/record_stream.h"

namespace vwks::test::rec {

using host::Record;

// Builds output records as plain byte buffers. A maker calls Make for a zero-filled buffer of the
// length its record type has, then pokes its fields in at named offsets, so whatever it does not
// set reads as zero. Nothing here checks an offset against that length. The tests list the results
// in a stream in reading order: table, row, cell, the cell's text, table end.
inline Record Make(uint8_t kind, uint8_t subkind, size_t length, uint16_t count = 0) {
    Record r;
    r.kind = kind;
    r.subkind = subkind;
    r.count = count;
    r.data.assign(length, 0);
    return r;
}

// Stores the low byte first: 0x8100 becomes 00 81. It writes in place and does not grow the
// buffer, so at + 1 must lie inside the length given to Make.
inline void Put16(Record& r, size_t at, uint16_t v) {
    r.data[at] = static_cast<uint8_t>(v);
    r.data[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The count is in 16-bit units and the data is twice as long: "two" gives count 3 and 6 bytes. The
// cast limits a text to 65535 units.
inline Record Text(const std::u16string& text) {
    Record r = Make(VWKS_OUT_TEXT, VWKS_SUB_TEXT, 2 * text.size(), static_cast<uint16_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) Put16(r, 2 * i, text[i]);
    return r;
}
// Widens each byte to one unit, so this overload fits ASCII; other characters need the u16string
// one.
inline Record Text(const std::string& ascii) {
    return Text(std::u16string(ascii.begin(), ascii.end()));
}

inline Record SectionMark(uint8_t code) {
    Record r = Make(VWKS_OUT_SECTION_MARK, VWKS_SUB_SECTION_MARK, VWKS_LEN_SECTION_MARK);
    r.data[VWKS_SECTION_MARK_CODE] = code;
    return r;
}
// A header or footer takes two of these, one open and one closed, with its text records between
// them.
inline Record HeaderFooter(bool footer, bool open) {
    Record r = Make(VWKS_OUT_HEADER_FOOTER, footer ? VWKS_SUB_FOOTER : VWKS_SUB_HEADER,
                    VWKS_LEN_HEADER_FOOTER);
    r.data[VWKS_HEADER_FOOTER_OPEN] = open ? 1 : 0;
    return r;
}
inline Record DateField() {
    Record r = Make(VWKS_OUT_FIELD, VWKS_SUB_FIELD, VWKS_LEN_FIELD);
    const uint16_t codes[5] = {0xF104, 0x002D, 0xF109, 0x002D, 0xF112};
    for (size_t i = 0; i < 5; ++i) Put16(r, VWKS_FIELD_CODES + 2 * i, codes[i]);
    return r;
}
// Both numbers are stored as given. The second is not worked out from a page width, so the caller
// passes the value the field is to hold.
inline Record Margins(uint16_t left, uint16_t right) {
    Record r = Make(VWKS_OUT_PAGE, VWKS_SUB_PAGE_MARGINS, VWKS_LEN_PAGE_MARGINS);
    Put16(r, VWKS_MARGINS_LEFT, left);
    Put16(r, VWKS_MARGINS_RIGHT_EDGE, right);
    return r;
}
inline Record VerticalMargins(uint16_t top, uint16_t bottom) {
    Record r = Make(VWKS_OUT_PAGE, VWKS_SUB_PAGE_MARGINS_VERTICAL, VWKS_LEN_PAGE_MARGINS_VERTICAL);
    Put16(r, VWKS_MARGINS_TOP, top);
    Put16(r, VWKS_MARGINS_BOTTOM, bottom);
    return r;
}
inline Record PageSize(bool landscape) {
    Record r = Make(VWKS_OUT_PAGE, VWKS_SUB_PAGE_SIZE, VWKS_LEN_PAGE_SIZE);
    Put16(r, VWKS_PAGE_WIDTH, landscape ? 10200 : 13200);
    Put16(r, VWKS_PAGE_HEIGHT, landscape ? 13200 : 10200);
    r.data[4] = 1;
    r.data[VWKS_PAGE_LANDSCAPE] = landscape ? 1 : 0;
    Put16(r, 89, 1);
    return r;
}
inline Record Colour(uint8_t red, uint8_t green, uint8_t blue) {
    Record r = Make(VWKS_OUT_FONT, VWKS_SUB_FONT_COLOUR, VWKS_LEN_FONT_COLOUR);
    // The assignment replaces the whole buffer, so the record ends up exactly three bytes long.
    r.data = {red, green, blue};
    return r;
}
inline Record Font(const std::string& face, uint16_t size) {
    Record r = Make(VWKS_OUT_FONT, VWKS_SUB_FONT, VWKS_LEN_FONT);
    Put16(r, VWKS_FONT_SIZE, size);
    // The copy stops at VWKS_FONT_FACE_BYTES, so a long name cannot run into the fields behind it.
    // No terminator is added; after a shorter name the zeros from Make stand.
    std::memcpy(r.data.data() + VWKS_FONT_FACE, face.data(),
                std::min<size_t>(face.size(), VWKS_FONT_FACE_BYTES));
    r.data[VWKS_FONT_FLAGS] = 0x04;
    return r;
}
// The total is worked out from both lists: widths {10, 10} with gaps {5} store a count of 2 and a
// total of 25. The count covers the widths alone.
inline Record LineStyle(uint16_t code, std::initializer_list<uint16_t> widths,
                        std::initializer_list<uint16_t> gaps, uint8_t kind) {
    Record r = Make(VWKS_OUT_ATTRIBUTE, VWKS_SUB_LINE_STYLE, VWKS_LEN_LINE_STYLE);
    Put16(r, VWKS_LINE_STYLE_CODE, code);
    r.data[VWKS_LINE_STYLE_COUNT] = static_cast<uint8_t>(widths.size());
    uint16_t total = 0;
    size_t i = 0;
    for (uint16_t w : widths) {
        Put16(r, VWKS_LINE_STYLE_WIDTHS + VWKS_LINE_STYLE_LINE_SIZE * i, w);
        r.data[VWKS_LINE_STYLE_WIDTHS + 5 + VWKS_LINE_STYLE_LINE_SIZE * i] = 100;
        total = static_cast<uint16_t>(total + w);
        ++i;
    }
    // Gaps lie in an array of their own, two bytes apart, so the index starts again.
    i = 0;
    for (uint16_t g : gaps) {
        Put16(r, VWKS_LINE_STYLE_GAPS + 2 * i++, g);
        total = static_cast<uint16_t>(total + g);
    }
    Put16(r, VWKS_LINE_STYLE_TOTAL, total);
    r.data[VWKS_LINE_STYLE_KIND] = kind;
    return r;
}
// widths in characters (0 = hidden column), rows announced, page name.
inline Record Table(const std::vector<uint8_t>& widthChars, uint16_t rows, const std::u16string& pageName = u"",
                    bool grid = true, uint16_t titleRows = 0, uint16_t defaultFormat = 0x8100) {
    Record r = Make(VWKS_OUT_TABLE, VWKS_SUB_TABLE_DEFINITION, VWKS_LEN_TABLE_DEFINITION);
    Put16(r, VWKS_TABLE_COLUMN_COUNT, static_cast<uint16_t>(widthChars.size()));
    Put16(r, 5, 1200);
    Put16(r, VWKS_TABLE_TITLE_ROWS, titleRows);
    for (size_t i = 0; i < widthChars.size(); ++i) {
        // Nine characters give 9 * 120 + 56 = 1136, and a hidden column is stored as 1, not 0. The
        // largest input, 255, gives 30656 and still fits 16 bits.
        const auto width = widthChars[i] == 0 ? 1 : static_cast<uint16_t>(widthChars[i] * 120 + 56);
        Put16(r, VWKS_TABLE_WIDTHS + 2 * i, static_cast<uint16_t>(width));
        Put16(r, VWKS_TABLE_FORMATS + 2 * i, defaultFormat);
    }
    Put16(r, VWKS_TABLE_ROW_COUNT, rows);
    uint8_t flags = 0x61;
    // An empty name leaves both the flag and the name bytes clear. A name is copied without a
    // length check and must fit its field.
    if (!pageName.empty()) {
        flags |= VWKS_TABLE_FLAG_PAGE_NAME;
        for (size_t k = 0; k < pageName.size(); ++k)
            Put16(r, VWKS_TABLE_PAGE_NAME + 2 * k, pageName[k]);
    }
    r.data[VWKS_TABLE_FLAGS] = flags;
    // The grid switch reaches the first two entries; the other four hold 2 either way.
    for (size_t e = 0; e < 6; ++e)
        Put16(r, VWKS_TABLE_EDGES + VWKS_TABLE_EDGE_ENTRY_SIZE * e, e < 2 ? (grid ? 1 : 0) : 2);
    return r;
}
inline Record Row(uint16_t height = 0, bool breakBefore = false) {
    Record r = Make(breakBefore ? VWKS_OUT_BREAK_ROW : VWKS_OUT_TABLE_ITEM,
                    breakBefore ? VWKS_SUB_BREAK_ROW : VWKS_SUB_TABLE_ROW, VWKS_LEN_TABLE_ROW);
    // Height 0 means none was asked for and stores kind 3 with 216. A height of 240 stores kind 1
    // with 336.
    r.data[VWKS_ROW_HEIGHT_KIND] = height ? 1 : 3;
    Put16(r, VWKS_ROW_HEIGHT, height ? static_cast<uint16_t>(height + 96) : 216);
    return r;
}
inline Record TableEnd() {
    return Make(VWKS_OUT_TABLE_ITEM, VWKS_SUB_TABLE_END, VWKS_LEN_TABLE_END);
}
inline Record Hidden(bool on) {
    Record r = Make(VWKS_OUT_ATTRIBUTE, VWKS_SUB_HIDDEN_TEXT, VWKS_LEN_HIDDEN_TEXT);
    // The byte runs opposite to the argument: on is 0, off is 0x80.
    r.data[VWKS_HIDDEN_TEXT_VALUE] = on ? 0 : 0x80;
    return r;
}

struct CellFields {
    uint8_t column = 0;
    uint8_t span = 1;
    uint8_t alignment = 0;
    bool isProtected = false;
    bool hasValue = false;
    double value = 0;
    uint16_t formatWord = 0;
    std::vector<uint8_t> valueBlock;   // when empty and hasValue: the number block
    // Must be set along with value, or the block's text stays "0" beside another number.
    std::string numberText = "0";      // text of the number block
    bool shaded = false;
    uint8_t shade[3] = {0, 0, 0};
    uint16_t lines[4] = {0, 0, 0, 0};  // left, right, top, bottom
    uint8_t ownEdges = 0;              // flag bits 0x10 left ... 0x80 bottom
};

// Lays out a tag byte, the eight bytes of the double, a two-byte length and the text without a
// terminator. "-5" makes 11 + 2 = 13 bytes.
inline std::vector<uint8_t> NumberToken(double v, const std::string& text) {
    std::vector<uint8_t> b(1 + 8 + 2);
    b[0] = VWKS_TK_NUMBER;
    std::memcpy(b.data() + 1, &v, 8);
    b[9] = static_cast<uint8_t>(text.size());
    b[10] = static_cast<uint8_t>(text.size() >> 8);
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

inline Record Cell(const CellFields& s) {
    Record r = Make(VWKS_OUT_TABLE_ITEM, VWKS_SUB_TABLE_CELL, VWKS_LEN_TABLE_CELL);
    r.data[VWKS_CELL_KIND] = static_cast<uint8_t>(
        s.isProtected ? VWKS_CELL_KIND_PLAIN | VWKS_CELL_KIND_PROTECTED : VWKS_CELL_KIND_PLAIN);
    r.data[VWKS_CELL_COLUMN] = s.column;
    r.data[VWKS_CELL_SPAN] = s.span;
    r.data[3] = 1;
    r.data[VWKS_CELL_ALIGNMENT] = s.alignment;
    auto flags = static_cast<uint8_t>(VWKS_CELL_FLAG_ALWAYS | s.ownEdges);
    std::vector<uint8_t> block = s.valueBlock;
    if (s.hasValue) {
        flags |= VWKS_CELL_FLAG_VALUE;
        // The number is stored here and again inside the default block. With a valueBlock of its
        // own, the caller has to keep the two in step.
        std::memcpy(r.data.data() + VWKS_CELL_VALUE, &s.value, 8);
        if (block.empty()) block = NumberToken(s.value, s.numberText);
    }
    // The block must fit the space behind VWKS_CELL_VALUE_BLOCK; its size goes into the length
    // field below.
    if (!block.empty()) std::memcpy(r.data.data() + VWKS_CELL_VALUE_BLOCK, block.data(), block.size());
    Put16(r, VWKS_CELL_BLOCK_LENGTH, static_cast<uint16_t>(block.size()));
    Put16(r, VWKS_CELL_FORMAT, s.formatWord);
    if (s.shaded) {
        flags |= VWKS_CELL_FLAG_SHADING;
        for (size_t k = 0; k < 2; ++k) {
            uint8_t* shade = r.data.data() + VWKS_CELL_SHADING + VWKS_CELL_SHADING_SIZE * k;
            std::memcpy(shade, s.shade, 3);
            shade[3] = 100;
        }
    }
    // Written this late because the value and the shading add their bits on the way.
    r.data[VWKS_CELL_FLAGS] = flags;
    // The edge numbers are written whether or not ownEdges flags them.
    Put16(r, VWKS_CELL_LEFT_EDGE, s.lines[0]);
    Put16(r, VWKS_CELL_RIGHT_EDGE, s.lines[1]);
    Put16(r, VWKS_CELL_TOP_EDGE, s.lines[2]);
    Put16(r, VWKS_CELL_BOTTOM_EDGE, s.lines[3]);
    return r;
}

}  // namespace vwks::test::rec
