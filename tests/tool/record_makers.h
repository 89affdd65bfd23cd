// Hand-built output records, laid out byte by byte as the filter writes them,
// for tests of the document model and the renderers.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/record_stream.h"

namespace vwks::test::rec {

using host::Record;

inline Record Make(uint8_t kind, uint8_t subkind, size_t length, uint16_t count = 0) {
    Record r;
    r.kind = kind;
    r.subkind = subkind;
    r.count = count;
    r.data.assign(length, 0);
    return r;
}

inline void Put16(Record& r, size_t at, uint16_t v) {
    r.data[at] = static_cast<uint8_t>(v);
    r.data[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline Record Text(const std::u16string& text) {
    Record r = Make(0x00, 0, 2 * text.size(), static_cast<uint16_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) Put16(r, 2 * i, text[i]);
    return r;
}
inline Record Text(const std::string& ascii) {
    return Text(std::u16string(ascii.begin(), ascii.end()));
}

inline Record SectionMark(uint8_t code) {
    Record r = Make(0xC1, 0, 5);
    r.data[0] = code;
    return r;
}
inline Record HeaderFooter(bool footer, bool open) {
    Record r = Make(0xD5, footer ? 2 : 0, 8);
    r.data[0] = open ? 1 : 0;
    return r;
}
inline Record DateField() {
    Record r = Make(0xD8, 0, 128);
    const uint16_t codes[5] = {0xF104, 0x002D, 0xF109, 0x002D, 0xF112};
    for (size_t i = 0; i < 5; ++i) Put16(r, 2 * i, codes[i]);
    return r;
}
inline Record Margins(uint16_t left, uint16_t right) {
    Record r = Make(0xD0, 1, 9);
    Put16(r, 0, left);
    Put16(r, 2, right);
    return r;
}
inline Record VerticalMargins(uint16_t top, uint16_t bottom) {
    Record r = Make(0xD0, 5, 4);
    Put16(r, 0, top);
    Put16(r, 2, bottom);
    return r;
}
inline Record PageSize(bool landscape) {
    Record r = Make(0xD0, 11, 113);
    Put16(r, 0, landscape ? 10200 : 13200);
    Put16(r, 2, landscape ? 13200 : 10200);
    r.data[4] = 1;
    r.data[87] = landscape ? 1 : 0;
    Put16(r, 89, 1);
    return r;
}
inline Record Colour(uint8_t red, uint8_t green, uint8_t blue) {
    Record r = Make(0xD1, 0, 3);
    r.data = {red, green, blue};
    return r;
}
inline Record Font(const std::string& face, uint16_t size) {
    Record r = Make(0xD1, 1, 453);
    Put16(r, 21, size);
    std::memcpy(r.data.data() + 24, face.data(), std::min<size_t>(face.size(), 36));
    r.data[304] = 0x04;
    return r;
}
inline Record LineStyle(uint16_t code, std::initializer_list<uint16_t> widths,
                        std::initializer_list<uint16_t> gaps, uint8_t kind) {
    Record r = Make(0xFD, 22, 159);
    Put16(r, 0, code);
    r.data[2] = static_cast<uint8_t>(widths.size());
    uint16_t total = 0;
    size_t i = 0;
    for (uint16_t w : widths) {
        Put16(r, 3 + 29 * i, w);
        r.data[8 + 29 * i] = 100;
        total = static_cast<uint16_t>(total + w);
        ++i;
    }
    i = 0;
    for (uint16_t g : gaps) {
        Put16(r, 148 + 2 * i++, g);
        total = static_cast<uint16_t>(total + g);
    }
    Put16(r, 156, total);
    r.data[158] = kind;
    return r;
}
// widths in characters (0 = hidden column), rows announced, page name.
inline Record Table(const std::vector<uint8_t>& widthChars, uint16_t rows, const std::u16string& pageName = u"",
                    bool grid = true, uint16_t titleRows = 0, uint16_t defaultFormat = 0x8100) {
    Record r = Make(0xD2, 11, 878);
    Put16(r, 1, static_cast<uint16_t>(widthChars.size()));
    Put16(r, 5, 1200);
    Put16(r, 15, titleRows);
    for (size_t i = 0; i < widthChars.size(); ++i) {
        Put16(r, 279 + 2 * i, widthChars[i] == 0 ? 1 : static_cast<uint16_t>(widthChars[i] * 120 + 56));
        Put16(r, 601 + 2 * i, defaultFormat);
    }
    Put16(r, 599, rows);
    uint8_t flags = 0x61;
    if (!pageName.empty()) {
        flags |= 0x80;
        for (size_t k = 0; k < pageName.size(); ++k) Put16(r, 794 + 2 * k, pageName[k]);
    }
    r.data[793] = flags;
    for (size_t e = 0; e < 6; ++e) Put16(r, 836 + 7 * e, e < 2 ? (grid ? 1 : 0) : 2);
    return r;
}
inline Record Row(uint16_t height = 0, bool breakBefore = false) {
    Record r = Make(breakBefore ? 0xDD : 0xDC, breakBefore ? 3 : 1, 8);
    r.data[0] = height ? 1 : 3;
    Put16(r, 1, height ? static_cast<uint16_t>(height + 96) : 216);
    return r;
}
inline Record TableEnd() { return Make(0xDC, 2, 0); }
inline Record Hidden(bool on) {
    Record r = Make(0xFD, 4, 1);
    r.data[0] = on ? 0 : 0x80;
    return r;
}

struct CellSpec {
    uint8_t column = 0;
    uint8_t span = 1;
    uint8_t alignment = 0;
    bool isProtected = false;
    bool hasValue = false;
    double value = 0;
    uint16_t formatWord = 0;
    std::vector<uint8_t> valueBlock;   // when empty and hasValue: the number block
    std::string numberText = "0";      // text of the number block
    bool shaded = false;
    uint8_t shade[3] = {0, 0, 0};
    uint16_t lines[4] = {0, 0, 0, 0};  // left, right, top, bottom
    uint8_t ownEdges = 0;              // flag bits 0x10 left ... 0x80 bottom
};

inline std::vector<uint8_t> NumberToken(double v, const std::string& text) {
    std::vector<uint8_t> b(1 + 8 + 2);
    b[0] = 30;
    std::memcpy(b.data() + 1, &v, 8);
    b[9] = static_cast<uint8_t>(text.size());
    b[10] = static_cast<uint8_t>(text.size() >> 8);
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

inline Record Cell(const CellSpec& s) {
    Record r = Make(0xDC, 0, 1090);
    r.data[0] = s.isProtected ? 0x43 : 3;
    r.data[1] = s.column;
    r.data[2] = s.span;
    r.data[3] = 1;
    r.data[6] = s.alignment;
    uint8_t flags = 0x01 | s.ownEdges;
    std::vector<uint8_t> block = s.valueBlock;
    if (s.hasValue) {
        flags |= 0x02;
        std::memcpy(r.data.data() + 1036, &s.value, 8);
        if (block.empty()) block = NumberToken(s.value, s.numberText);
    }
    if (!block.empty()) std::memcpy(r.data.data() + 9, block.data(), block.size());
    Put16(r, 1034, static_cast<uint16_t>(block.size()));
    Put16(r, 1044, s.formatWord);
    if (s.shaded) {
        flags |= 0x08;
        for (size_t k = 0; k < 2; ++k) {
            std::memcpy(r.data.data() + 1047 + 4 * k, s.shade, 3);
            r.data[1050 + 4 * k] = 100;
        }
    }
    r.data[1033] = flags;
    Put16(r, 1056, s.lines[0]);
    Put16(r, 1063, s.lines[1]);
    Put16(r, 1070, s.lines[2]);
    Put16(r, 1077, s.lines[3]);
    return r;
}

}  // namespace vwks::test::rec
