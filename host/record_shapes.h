// Every record the filter writes: its kind, subkind, name and data length.
// The conversion checks hold each written record to this table and the
// document's decoder reads records by it.
#pragma once

#include <vwks/wcvt_filter.h>

#include <cstdint>

namespace vwks::host {

struct RecordShape {
    uint8_t kind;
    uint8_t subkind;
    const char* name;
    uint16_t length;   // data bytes; a text record has 2 a unit instead
    bool perUnit;      // a text record: length 2 x count, count at most VWKS_MAX_TEXT_UNITS
};

inline constexpr RecordShape kRecordShapes[] = {
    {VWKS_OUT_TEXT, VWKS_SUB_TEXT, "text", 0, true},
    {VWKS_OUT_SECTION_MARK, VWKS_SUB_SECTION_MARK, "section_mark", VWKS_LEN_SECTION_MARK, false},
    {VWKS_OUT_PAGE, VWKS_SUB_PAGE_MARGINS, "margins", VWKS_LEN_PAGE_MARGINS, false},
    {VWKS_OUT_PAGE, VWKS_SUB_PAGE_MARGINS_VERTICAL, "vertical_margins",
     VWKS_LEN_PAGE_MARGINS_VERTICAL, false},
    {VWKS_OUT_PAGE, VWKS_SUB_PAGE_SIZE, "page_size", VWKS_LEN_PAGE_SIZE, false},
    {VWKS_OUT_FONT, VWKS_SUB_FONT_COLOUR, "colour", VWKS_LEN_FONT_COLOUR, false},
    {VWKS_OUT_FONT, VWKS_SUB_FONT, "font", VWKS_LEN_FONT, false},
    {VWKS_OUT_TABLE, VWKS_SUB_TABLE_DEFINITION, "table", VWKS_LEN_TABLE_DEFINITION, false},
    {VWKS_OUT_HEADER_FOOTER, VWKS_SUB_HEADER, "header", VWKS_LEN_HEADER_FOOTER, false},
    {VWKS_OUT_HEADER_FOOTER, VWKS_SUB_FOOTER, "footer", VWKS_LEN_HEADER_FOOTER, false},
    {VWKS_OUT_FIELD, VWKS_SUB_FIELD, "field", VWKS_LEN_FIELD, false},
    {VWKS_OUT_TABLE_ITEM, VWKS_SUB_TABLE_CELL, "cell", VWKS_LEN_TABLE_CELL, false},
    {VWKS_OUT_TABLE_ITEM, VWKS_SUB_TABLE_ROW, "row", VWKS_LEN_TABLE_ROW, false},
    {VWKS_OUT_TABLE_ITEM, VWKS_SUB_TABLE_END, "table_end", VWKS_LEN_TABLE_END, false},
    {VWKS_OUT_BREAK_ROW, VWKS_SUB_BREAK_ROW, "break_row", VWKS_LEN_BREAK_ROW, false},
    {VWKS_OUT_ATTRIBUTE, VWKS_SUB_HIDDEN_TEXT, "hidden_text", VWKS_LEN_HIDDEN_TEXT, false},
    {VWKS_OUT_ATTRIBUTE, VWKS_SUB_LINE_STYLE, "line_style", VWKS_LEN_LINE_STYLE, false},
};

// The shape of a record of this kind and subkind, null for one the filter
// does not write.
constexpr const RecordShape* FindRecordShape(uint8_t kind, uint8_t subkind) {
    for (const RecordShape& shape : kRecordShapes)
        if (shape.kind == kind && shape.subkind == subkind) return &shape;
    return nullptr;
}

}  // namespace vwks::host
