/*
 * Turns one record into a single line of JSON text. RecordJsonLine decodes the record into a
 * variant, and std::visit hands the type it holds to the matching overload of Fields, which fills
 * the "fields" object. The JSON type is the ordered one, so keys come out in the order the
 * statements assign them, and moving a statement changes the output. A record that decodes to
 * UnknownRecord also carries its raw bytes in hex.
 */
#include "document/record_json.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "document/json_number.h"
#include "document/record_decoder.h"
#include "document/render.h"
#include "document/text_units.h"

namespace vwks::doc {
namespace {

using Json = nlohmann::ordered_json;

// Two lower-case digits a byte, high half first: the bytes 0x0A 0xFF give "0aff". A length of 0
// gives an empty string without reading bytes.
std::string Hex(const uint8_t* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = bytes[i];
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// The visitor for DecodedRecord. std::visit needs a call for each alternative of the variant, so a
// record type added there does not compile until it has an overload here.
struct Fields {
    Json& j;
    void operator()(const UnknownRecord& r) { j["unknown"] = r.reason; }
    void operator()(const TextRecord& r) {
        j["units"] = r.units;
        j["text"] = UnitsToUtf8(r.units.data(), r.units.size());
    }
    void operator()(const SectionMarkRecord& r) {
        j["code"] = r.code;
        j["mark"] = r.code == SECTION_MARK_FIRST ? "first" : r.code == SECTION_MARK_NEXT ? "next" : "other";
    }
    void operator()(const MarginsRecord& r) {
        j["left"] = r.left;
        j["right_edge"] = r.rightEdge;
    }
    void operator()(const VerticalMarginsRecord& r) {
        j["top"] = r.top;
        j["bottom"] = r.bottom;
    }
    void operator()(const PageSizeRecord& r) {
        j["width"] = r.width;
        j["height"] = r.height;
        j["landscape"] = r.landscape;
    }
    void operator()(const ColourRecord& r) { j["colour"] = ColourHex(r.colour); }
    void operator()(const FontRecord& r) {
        j["face"] = r.face;
        j["size"] = r.size;
    }
    void operator()(const TableRecord& r) {
        j["columns"] = r.columnCount;
        j["rows"] = r.rowCount;
        j["title_rows"] = r.titleRows;
        j["widths"] = r.widths;
        j["default_formats"] = r.defaultFormats;
        j["flags"] = r.flags;
        // Null stands for a record without a page name, which keeps it apart from a name that is
        // present but empty.
        j["page_name"] = r.hasPageName ? Json(UnitsToUtf8(r.pageName.data(), r.pageName.size())) : Json(nullptr);
        j["edge_lines"] = r.edgeLines;
    }
    void operator()(const HeaderFooterRecord& r) {
        j["part"] = r.footer ? "footer" : "header";
        j["open"] = r.open;
    }
    void operator()(const FieldRecord& r) {
        j["codes"] = r.codes;
        j["field"] = r.date ? "date" : "other";
    }
    void operator()(const CellRecord& r) {
        j["cell_kind"] = r.kind;
        j["column"] = r.column;
        j["span"] = r.span;
        j["alignment"] = r.alignment;
        j["flags"] = r.flags;
        j["value"] = r.value ? JsonNumber(*r.value) : Json(nullptr);
        j["format_word"] = r.formatWord;
        j["shading"] = r.shading ? Json(ColourHex(*r.shading)) : Json(nullptr);
        // Each inner pair begins with a string, so the library builds an object with four keys
        // from the braces, not an array of arrays.
        j["lines"] = {{"left", r.lines[EDGE_LEFT]},
                      {"right", r.lines[EDGE_RIGHT]},
                      {"top", r.lines[EDGE_TOP]},
                      {"bottom", r.lines[EDGE_BOTTOM]}};
        j["value_block"] = Hex(r.valueBlock.data(), r.valueBlock.size());
    }
    void operator()(const RowRecord& r) {
        j["break_before"] = r.breakBefore;
        j["own_height"] = r.heightKind == 1;
        j["height"] = r.height;
    }
    void operator()(const TableEndRecord&) {}
    void operator()(const HiddenTextRecord& r) {
        j["value"] = r.value;
        j["hidden"] = r.Hidden();
    }
    void operator()(const LineStyleRecord& r) {
        j["code"] = r.style.code;
        j["kind"] = r.style.kind;
        j["widths"] = r.style.widths;
        j["gaps"] = r.style.gaps;
        j["total"] = r.style.total;
    }
};

}  // namespace

std::string RecordJsonLine(size_t index, const host::RecordView& record) {
    Json j;
    j["index"] = index;
    j["kind"] = KindName(record.kind);
    j["subkind"] = SubkindName(record.kind, record.subkind);
    j["count"] = record.count;
    j["length"] = record.length;
    // Made an object at the start, because a default Json is null: a table end, whose overload
    // writes nothing, still gives "fields":{}.
    Json fields = Json::object();
    DecodedRecord decoded = DecodeRecord(record);
    std::visit(Fields{fields}, decoded);
    j["fields"] = std::move(fields);
    if (std::holds_alternative<UnknownRecord>(decoded)) j["data"] = Hex(record.data, record.length);
    // An indent of -1 keeps everything on one line. The replace handler puts U+FFFD for bytes that
    // are not valid UTF-8, where the default handler would throw.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vwks::doc
