/*
 * Turns the host's raw records into typed values. Both record forms are first viewed as
 * RecordBytes; Decode then finds the record's shape, checks size and count against it, and only
 * after that reads fields at fixed offsets. A record that fails a check becomes an UnknownRecord
 * carrying the reason, not an exception. DecodeInto takes a shorter way for text, cell and font
 * records, reusing the storage in the caller's variant, and hands the rest to Decode.
 */
#include "document/record_decoder.h"

#include <cstring>

#include "host/record_shapes.h"

namespace vwks::doc {
namespace {

using host::FindRecordShape;
using host::RecordShape;

// A record's header and the bytes it was written with, wherever they are
// held: a kept record's vector or the host's data buffer during its sink
// call. Decoding copies what it keeps; nothing holds these bytes past it.
struct RecordBytes {
    uint8_t kind = 0;
    uint8_t subkind = 0;
    uint16_t count = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Unchecked: the size must have been compared with the record's shape before any field is
    // read.
    uint8_t operator[](size_t at) const { return data[at]; }
};

// The result only points into r, so r must outlive the decoding call.
RecordBytes BytesOf(const host::Record& r) { return {r.kind, r.subkind, r.count, r.data.data(), r.data.size()}; }
RecordBytes BytesOf(const host::RecordView& r) { return {r.kind, r.subkind, r.count, r.data, r.length}; }

uint16_t U16(const RecordBytes& d, size_t at) {
    // Low byte first: 34 12 reads as 0x1234.
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

std::vector<uint16_t> UnitsUntilZero(const RecordBytes& d, size_t from, size_t end) {
    std::vector<uint16_t> units;
    // The condition at + 1 < end keeps both bytes of a unit inside the field, so text that fills
    // it without a zero still ends there.
    for (size_t at = from; at + 1 < end; at += 2) {
        uint16_t u = U16(d, at);
        if (u == 0) break;
        units.push_back(u);
    }
    return units;
}

DecodedRecord DecodeTable(const RecordBytes& d) {
    TableRecord t;
    t.columnCount = U16(d, VWKS_TABLE_COLUMN_COUNT);
    // The count comes from the record itself. It is checked before the loop below, because the
    // widths and formats are fixed arrays, and a larger count would read into the fields that
    // follow them.
    if (t.columnCount > VWKS_TABLE_MAX_COLUMNS) {
        return UnknownRecord{"table of " + std::to_string(t.columnCount) + " columns (at most " +
                             std::to_string(VWKS_TABLE_MAX_COLUMNS) + ")"};
    }
    t.titleRows = U16(d, VWKS_TABLE_TITLE_ROWS);
    t.rowCount = U16(d, VWKS_TABLE_ROW_COUNT);
    for (size_t i = 0; i < t.columnCount; ++i) {
        // widths and defaultFormats grow together, so index i is the same column in both.
        t.widths.push_back(U16(d, VWKS_TABLE_WIDTHS + 2 * i));
        t.defaultFormats.push_back(U16(d, VWKS_TABLE_FORMATS + 2 * i));
    }
    t.flags = d[VWKS_TABLE_FLAGS];
    t.hasPageName = (t.flags & VWKS_TABLE_FLAG_PAGE_NAME) != 0;
    // The name is read only when its flag is set; otherwise pageName stays empty whatever bytes
    // the field holds. The field ends where the edge entries begin.
    if (t.hasPageName) t.pageName = UnitsUntilZero(d, VWKS_TABLE_PAGE_NAME, VWKS_TABLE_EDGES);
    for (size_t e = 0; e < t.edgeLines.size(); ++e)
        t.edgeLines[e] = U16(d, VWKS_TABLE_EDGES + VWKS_TABLE_EDGE_ENTRY_SIZE * e);
    return t;
}

// Fills every field of c from a cell record; the reason when the record
// cannot be one.
std::optional<std::string> FillCell(const RecordBytes& d, CellRecord& c) {
    c.kind = d[VWKS_CELL_KIND];
    c.column = d[VWKS_CELL_COLUMN];
    c.span = d[VWKS_CELL_SPAN];
    c.alignment = d[VWKS_CELL_ALIGNMENT];
    c.flags = d[VWKS_CELL_FLAGS];
    uint16_t blockLength = U16(d, VWKS_CELL_BLOCK_LENGTH);
    // The value block lies between its own offset and the flags byte, so that distance is the
    // longest length it can have. On failure c is already partly overwritten, and the callers
    // discard it.
    if (blockLength > VWKS_CELL_FLAGS - VWKS_CELL_VALUE_BLOCK) {
        return "cell value block of " + std::to_string(blockLength) + " bytes overruns the record";
    }
    c.valueBlock.assign(d.data + VWKS_CELL_VALUE_BLOCK, d.data + VWKS_CELL_VALUE_BLOCK + blockLength);
    // c may still hold the previous cell when DecodeInto reuses it. Each optional field is
    // therefore cleared before its flag is tested, or an empty cell would show the last cell's
    // value.
    c.value.reset();
    if (c.flags & CELL_FLAG_VALUE) {
        double v;
        // memcpy because the eight bytes need not be aligned for a double; they are taken in the
        // machine's own byte order.
        std::memcpy(&v, d.data + VWKS_CELL_VALUE, 8);
        c.value = v;
    }
    c.formatWord = U16(d, VWKS_CELL_FORMAT);
    c.shading.reset();
    c.shadingLevel = 0;
    if (c.flags & CELL_FLAG_SHADING) {
        // Four bytes: red, green, blue, then the shading level.
        const uint8_t* shade = d.data + VWKS_CELL_SHADING;
        c.shading = Colour{shade[0], shade[1], shade[2]};
        c.shadingLevel = shade[3];
    }
    c.lines[EDGE_LEFT] = U16(d, VWKS_CELL_LEFT_EDGE);
    c.lines[EDGE_RIGHT] = U16(d, VWKS_CELL_RIGHT_EDGE);
    c.lines[EDGE_TOP] = U16(d, VWKS_CELL_TOP_EDGE);
    c.lines[EDGE_BOTTOM] = U16(d, VWKS_CELL_BOTTOM_EDGE);
    return std::nullopt;
}

// The face as printable ASCII ('?' for any other byte), up to its first 0.
void FillFont(const RecordBytes& d, FontRecord& f) {
    f.size = U16(d, VWKS_FONT_SIZE);
    const uint8_t* face = d.data + VWKS_FONT_FACE;
    // The scan is bounded by the field's size, since a face that fills the field has no closing
    // zero.
    size_t length = 0;
    while (length < VWKS_FONT_FACE_BYTES && face[length] != 0) ++length;
    f.face.assign(reinterpret_cast<const char*>(face), length);
    for (char& ch : f.face) {
        const auto byte = static_cast<uint8_t>(ch);
        if (byte < 0x20 || byte >= 0x7F) ch = '?';
    }
}

DecodedRecord DecodeCell(const RecordBytes& d) {
    CellRecord c;
    if (auto reason = FillCell(d, c)) return UnknownRecord{std::move(*reason)};
    return c;
}

DecodedRecord DecodeLineStyle(const RecordBytes& d) {
    LineStyleRecord r;
    r.style.code = U16(d, VWKS_LINE_STYLE_CODE);
    uint8_t n = d[VWKS_LINE_STYLE_COUNT];
    // As with a table's columns, the count is checked before it drives reads from fixed arrays.
    if (n > VWKS_LINE_STYLE_MAX_LINES)
        return UnknownRecord{"line style of " + std::to_string(n) + " lines (at most " +
                             std::to_string(VWKS_LINE_STYLE_MAX_LINES) + ")"};
    for (size_t i = 0; i < n; ++i) {
        // Widths stand VWKS_LINE_STYLE_LINE_SIZE bytes apart and gaps two bytes apart, so the two
        // offsets advance separately. Both lists end with n entries.
        r.style.widths.push_back(U16(d, VWKS_LINE_STYLE_WIDTHS + VWKS_LINE_STYLE_LINE_SIZE * i));
        r.style.gaps.push_back(U16(d, VWKS_LINE_STYLE_GAPS + 2 * i));
    }
    r.style.total = U16(d, VWKS_LINE_STYLE_TOTAL);
    r.style.kind = d[VWKS_LINE_STYLE_KIND];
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
            // The high four bits give the first digit, so an unlisted kind 42 becomes "0x2A".
            return std::string("0x") + hex[kind >> 4] + hex[kind & 15];
        }
    }
}

std::string SubkindName(uint8_t kind, uint8_t subkind) {
    // A pair with no known shape falls back to the subkind in decimal.
    if (const RecordShape* k = FindRecordShape(kind, subkind)) return k->name;
    return std::to_string(subkind);
}

namespace {

DecodedRecord Decode(const RecordBytes& r) {
    // The shape is looked up first because it decides which size and count are right. Once these
    // checks pass, the cases below read their fields without testing the length again.
    const RecordShape* info = FindRecordShape(r.kind, r.subkind);
    if (!info) return UnknownRecord{"kind " + KindName(r.kind) + " subkind " +
                                    std::to_string(r.subkind) + " is not one the filter writes"};
    const RecordBytes& d = r;
    // A per-unit record holds two bytes for each unit, so a count of 5 needs 10 bytes; other
    // records have the one length of their shape.
    size_t expected = info->perUnit ? 2u * r.count : size_t{info->length};
    if (d.size != expected) {
        return UnknownRecord{std::string(info->name) + " record of " +
                             std::to_string(d.size) + " bytes (" + std::to_string(expected) +
                             " expected)"};
    }
    // Only per-unit records use the count. In a fixed-length record a nonzero count marks it as
    // malformed even when the size is right.
    if (!info->perUnit && r.count != 0) {
        return UnknownRecord{std::string(info->name) + " record with count " +
                             std::to_string(r.count) + " (0 expected)"};
    }
    switch (r.kind) {
        case KIND_TEXT: {
            TextRecord t;
            t.units.resize(r.count);
            for (size_t i = 0; i < r.count; ++i) t.units[i] = U16(d, 2 * i);
            return t;
        }
        case KIND_SECTION_MARK: return SectionMarkRecord{d[VWKS_SECTION_MARK_CODE]};
        case KIND_PAGE:
            if (r.subkind == VWKS_SUB_PAGE_MARGINS)
                return MarginsRecord{U16(d, VWKS_MARGINS_LEFT), U16(d, VWKS_MARGINS_RIGHT_EDGE)};
            if (r.subkind == VWKS_SUB_PAGE_MARGINS_VERTICAL)
                return VerticalMarginsRecord{U16(d, VWKS_MARGINS_TOP), U16(d, VWKS_MARGINS_BOTTOM)};
            // Reached by a page subkind that is neither of the two margin records.
            return PageSizeRecord{U16(d, VWKS_PAGE_WIDTH), U16(d, VWKS_PAGE_HEIGHT),
                                  d[VWKS_PAGE_LANDSCAPE] != 0};
        case KIND_FONT:
            if (r.subkind == VWKS_SUB_FONT_COLOUR) {
                const uint8_t* rgb = d.data + VWKS_COLOUR_RGB;
                return ColourRecord{Colour{rgb[0], rgb[1], rgb[2]}};
            } else {
                FontRecord f;
                FillFont(d, f);
                return f;
            }
        case KIND_TABLE: return DecodeTable(d);
        case KIND_HEADER_FOOTER:
            return HeaderFooterRecord{r.subkind == VWKS_SUB_FOOTER,
                                      d[VWKS_HEADER_FOOTER_OPEN] != 0};
        case KIND_FIELD: {
            FieldRecord f;
            for (size_t i = 0; i < f.codes.size(); ++i)
                f.codes[i] = U16(d, VWKS_FIELD_CODES + 2 * i);
            // The whole array of codes must match; a field with any other codes is kept with date
            // false.
            f.date = f.codes == DATE_FIELD_CODES;
            return f;
        }
        case KIND_TABLE_ITEM:
            if (r.subkind == VWKS_SUB_TABLE_CELL) return DecodeCell(d);
            if (r.subkind == VWKS_SUB_TABLE_END) return TableEndRecord{};
            // A table item that is neither a cell nor a table end is a row. It shares the break
            // row's layout, and the first member of RowRecord, set from the kind, tells the two
            // apart.
            [[fallthrough]];
        case KIND_BREAK_ROW:
            return RowRecord{r.kind == KIND_BREAK_ROW, d[VWKS_ROW_HEIGHT_KIND],
                             U16(d, VWKS_ROW_HEIGHT)};
        case KIND_ATTRIBUTE:
            if (r.subkind == VWKS_SUB_HIDDEN_TEXT)
                return HiddenTextRecord{d[VWKS_HIDDEN_TEXT_VALUE]};
            return DecodeLineStyle(d);
        default: break;
    }
    // Reached when a shape is known for a kind that the switch has no case for.
    return UnknownRecord{"kind " + KindName(r.kind) + " is not one the filter writes"};
}

// The shapes the short ways of DecodeInto test for without a search.
constexpr const RecordShape* kTextShape = FindRecordShape(KIND_TEXT, VWKS_SUB_TEXT);
// Found at compile time. The assertions stop the build when a shape's length or per-unit flag no
// longer agrees with the tests in DecodeInto, which would otherwise accept records that Decode
// refuses.
constexpr const RecordShape* kCellShape = FindRecordShape(KIND_TABLE_ITEM, VWKS_SUB_TABLE_CELL);
static_assert(kTextShape->perUnit);
static_assert(!kCellShape->perUnit && kCellShape->length == VWKS_LEN_TABLE_CELL);
constexpr const RecordShape* kFontShape = FindRecordShape(KIND_FONT, VWKS_SUB_FONT);
static_assert(!kFontShape->perUnit && kFontShape->length == VWKS_LEN_FONT);

void DecodeInto(const RecordBytes& r, DecodedRecord& out) {
    // The cell, text and font records, most of every stream, are decoded
    // into the storage of the last one of their kind; the rest as Decode
    // does.
    const RecordBytes& d = r;
    // The test repeats Decode's checks for this shape. A record that fails it goes on to Decode at
    // the end, which words the reason.
    if (r.kind == KIND_TEXT && r.subkind == VWKS_SUB_TEXT && d.size == 2u * r.count) {
        TextRecord* t = std::get_if<TextRecord>(&out);
        // out holds another kind of record, so a new TextRecord replaces it; otherwise the units
        // vector keeps its capacity from the last text.
        if (t == nullptr) t = &out.emplace<TextRecord>();
        t->units.resize(r.count);
        for (size_t i = 0; i < r.count; ++i) t->units[i] = U16(d, 2 * i);
        return;
    }
    if (r.kind == KIND_TABLE_ITEM && r.subkind == VWKS_SUB_TABLE_CELL && d.size == VWKS_LEN_TABLE_CELL &&
        r.count == 0) {
        CellRecord* c = std::get_if<CellRecord>(&out);
        if (c == nullptr) c = &out.emplace<CellRecord>();
        // c lies inside out, and this assignment destroys it. The reason is a separate string, so
        // it survives the change, and c must not be used afterwards.
        if (auto reason = FillCell(d, *c)) out = UnknownRecord{std::move(*reason)};
        return;
    }
    if (r.kind == KIND_FONT && r.subkind == VWKS_SUB_FONT && d.size == VWKS_LEN_FONT && r.count == 0) {
        FontRecord* f = std::get_if<FontRecord>(&out);
        if (f == nullptr) f = &out.emplace<FontRecord>();
        // FillFont sets both size and face, so nothing of the previous font remains.
        FillFont(d, *f);
        return;
    }
    out = Decode(r);
}

}  // namespace

// The result owns its data and may be kept after the record's bytes are gone.
DecodedRecord DecodeRecord(const host::Record& record) { return Decode(BytesOf(record)); }
DecodedRecord DecodeRecord(const host::RecordView& record) { return Decode(BytesOf(record)); }

// Passing the same out for each record lets the storage be reused; its earlier contents are
// overwritten, so copy what must be kept before the next call.
void DecodeRecordInto(const host::Record& record, DecodedRecord& out) { DecodeInto(BytesOf(record), out); }
void DecodeRecordInto(const host::RecordView& record, DecodedRecord& out) { DecodeInto(BytesOf(record), out); }

}  // namespace vwks::doc
