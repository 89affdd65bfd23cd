#include "document/record_decoder.h"

#include <cstring>

namespace vwks::doc {
namespace {

struct KindInfo {
    uint8_t kind;
    uint8_t subkind;
    const char* subkindName;
    int length;  // -1: two bytes per text unit
};

// Every record the filter writes, with its data length.
constexpr KindInfo kKinds[] = {
    {KIND_TEXT, 0, "text", -1},
    {KIND_SECTION_MARK, 0, "section_mark", 5},
    {KIND_PAGE, 1, "margins", 9},
    {KIND_PAGE, 5, "vertical_margins", 4},
    {KIND_PAGE, 11, "page_size", 113},
    {KIND_FONT, 0, "colour", 3},
    {KIND_FONT, 1, "font", 453},
    {KIND_TABLE, 11, "table", 878},
    {KIND_HEADER_FOOTER, 0, "header", 8},
    {KIND_HEADER_FOOTER, 2, "footer", 8},
    {KIND_FIELD, 0, "field", 128},
    {KIND_TABLE_ITEM, 0, "cell", 1090},
    {KIND_TABLE_ITEM, 1, "row", 8},
    {KIND_TABLE_ITEM, 2, "table_end", 0},
    {KIND_BREAK_ROW, 3, "break_row", 8},
    {KIND_ATTRIBUTE, 4, "hidden_text", 1},
    {KIND_ATTRIBUTE, 22, "line_style", 159},
};

const KindInfo* FindKind(uint8_t kind, uint8_t subkind) {
    for (const KindInfo& k : kKinds) {
        if (k.kind == kind && k.subkind == subkind) return &k;
    }
    return nullptr;
}

uint16_t U16(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

std::vector<uint16_t> UnitsUntilZero(const std::vector<uint8_t>& d, size_t from, size_t end) {
    std::vector<uint16_t> units;
    for (size_t at = from; at + 1 < end; at += 2) {
        uint16_t u = U16(d, at);
        if (u == 0) break;
        units.push_back(u);
    }
    return units;
}

DecodedRecord DecodeTable(const std::vector<uint8_t>& d) {
    TableRecord t;
    t.columnCount = U16(d, 1);
    if (t.columnCount > 64) {
        return UnknownRecord{"table of " + std::to_string(t.columnCount) + " columns (at most 64)"};
    }
    t.titleRows = U16(d, 15);
    t.rowCount = U16(d, 599);
    for (size_t i = 0; i < t.columnCount; ++i) {
        t.widths.push_back(U16(d, 279 + 2 * i));
        t.defaultFormats.push_back(U16(d, 601 + 2 * i));
    }
    t.flags = d[793];
    t.hasPageName = (t.flags & 0x80) != 0;
    if (t.hasPageName) t.pageName = UnitsUntilZero(d, 794, 836);
    for (size_t e = 0; e < 6; ++e) t.edgeLines[e] = U16(d, 836 + 7 * e);
    return t;
}

DecodedRecord DecodeCell(const std::vector<uint8_t>& d) {
    CellRecord c;
    c.kind = d[0];
    c.column = d[1];
    c.span = d[2];
    c.alignment = d[6];
    c.flags = d[1033];
    uint16_t blockLength = U16(d, 1034);
    if (blockLength > 1033 - 9) {
        return UnknownRecord{"cell value block of " + std::to_string(blockLength) +
                             " bytes overruns the record"};
    }
    c.valueBlock.assign(d.begin() + 9, d.begin() + 9 + blockLength);
    if (c.flags & CELL_FLAG_VALUE) {
        double v;
        std::memcpy(&v, d.data() + 1036, 8);
        c.value = v;
    }
    c.formatWord = U16(d, 1044);
    if (c.flags & CELL_FLAG_SHADING) {
        c.shading = Colour{d[1047], d[1048], d[1049]};
        c.shadingLevel = d[1050];
    }
    c.lines[EDGE_LEFT] = U16(d, 1056);
    c.lines[EDGE_RIGHT] = U16(d, 1063);
    c.lines[EDGE_TOP] = U16(d, 1070);
    c.lines[EDGE_BOTTOM] = U16(d, 1077);
    return c;
}

DecodedRecord DecodeLineStyle(const std::vector<uint8_t>& d) {
    LineStyleRecord r;
    r.style.code = U16(d, 0);
    uint8_t n = d[2];
    if (n > 5) return UnknownRecord{"line style of " + std::to_string(n) + " lines (at most 5)"};
    for (size_t i = 0; i < n; ++i) {
        r.style.widths.push_back(U16(d, 3 + 29 * i));
        r.style.gaps.push_back(U16(d, 148 + 2 * i));
    }
    r.style.total = U16(d, 156);
    r.style.kind = d[158];
    return r;
}

}  // namespace

std::string KindName(uint8_t kind) {
    switch (kind) {
        case KIND_TEXT: return "OUT_TEXT";
        case KIND_SECTION_MARK: return "OUT_SECTION_MARK";
        case KIND_PAGE: return "OUT_PAGE";
        case KIND_FONT: return "OUT_FONT";
        case KIND_TABLE: return "OUT_TABLE";
        case KIND_HEADER_FOOTER: return "OUT_HEADER_FOOTER";
        case KIND_FIELD: return "OUT_FIELD";
        case KIND_TABLE_ITEM: return "OUT_TABLE_ITEM";
        case KIND_BREAK_ROW: return "OUT_BREAK_ROW";
        case KIND_ATTRIBUTE: return "OUT_ATTRIBUTE";
        default: {
            static const char hex[] = "0123456789ABCDEF";
            return std::string("0x") + hex[kind >> 4] + hex[kind & 15];
        }
    }
}

std::string SubkindName(uint8_t kind, uint8_t subkind) {
    if (const KindInfo* k = FindKind(kind, subkind)) return k->subkindName;
    return std::to_string(subkind);
}

DecodedRecord DecodeRecord(const host::Record& r) {
    const KindInfo* info = FindKind(r.kind, r.subkind);
    if (!info) return UnknownRecord{"kind " + KindName(r.kind) + " subkind " +
                                    std::to_string(r.subkind) + " is not one the filter writes"};
    const std::vector<uint8_t>& d = r.data;
    size_t expected = info->length < 0 ? 2u * r.count : static_cast<size_t>(info->length);
    if (d.size() != expected) {
        return UnknownRecord{std::string(info->subkindName) + " record of " +
                             std::to_string(d.size()) + " bytes (" + std::to_string(expected) +
                             " expected)"};
    }
    if (info->length >= 0 && r.count != 0) {
        return UnknownRecord{std::string(info->subkindName) + " record with count " +
                             std::to_string(r.count) + " (0 expected)"};
    }
    switch (r.kind) {
        case KIND_TEXT: {
            TextRecord t;
            for (size_t i = 0; i < r.count; ++i) t.units.push_back(U16(d, 2 * i));
            return t;
        }
        case KIND_SECTION_MARK: return SectionMarkRecord{d[0]};
        case KIND_PAGE:
            if (r.subkind == 1) return MarginsRecord{U16(d, 0), U16(d, 2)};
            if (r.subkind == 5) return VerticalMarginsRecord{U16(d, 0), U16(d, 2)};
            return PageSizeRecord{U16(d, 0), U16(d, 2), d[87] != 0};
        case KIND_FONT:
            if (r.subkind == 0) return ColourRecord{Colour{d[0], d[1], d[2]}};
            else {
                FontRecord f;
                f.size = U16(d, 21);
                for (size_t i = 24; i < 24 + 36 && d[i] != 0; ++i) {
                    char ch = static_cast<char>(d[i]);
                    f.face += (d[i] >= 0x20 && d[i] < 0x7F) ? ch : '?';
                }
                return f;
            }
        case KIND_TABLE: return DecodeTable(d);
        case KIND_HEADER_FOOTER: return HeaderFooterRecord{r.subkind == 2, d[0] != 0};
        case KIND_FIELD: {
            FieldRecord f;
            for (size_t i = 0; i < 5; ++i) f.codes[i] = U16(d, 2 * i);
            f.date = f.codes == DATE_FIELD_CODES;
            return f;
        }
        case KIND_TABLE_ITEM:
            if (r.subkind == 0) return DecodeCell(d);
            if (r.subkind == 2) return TableEndRecord{};
            [[fallthrough]];
        case KIND_BREAK_ROW:
            return RowRecord{r.kind == KIND_BREAK_ROW, d[0], U16(d, 1)};
        case KIND_ATTRIBUTE:
            if (r.subkind == 4) return HiddenTextRecord{d[0]};
            return DecodeLineStyle(d);
        default: break;
    }
    return UnknownRecord{"kind " + KindName(r.kind) + " is not one the filter writes"};
}

}  // namespace vwks::doc
