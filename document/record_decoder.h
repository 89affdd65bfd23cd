// One record of the stream, decoded field by field: the first step from the
// bytes the filter wrote to the document. Every kind and subkind the filter
// writes has its own record type; anything else decodes to UnknownRecord,
// which keeps the reason.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <vwks/wcvt_filter.h>

#include "document/document.h"
#include "host/record_stream.h"

namespace vwks::doc {

// Kinds and subkinds of the host's intermediate records.
inline constexpr uint8_t KIND_TEXT = VWKS_OUT_TEXT;
inline constexpr uint8_t KIND_SECTION_MARK = VWKS_OUT_SECTION_MARK;
inline constexpr uint8_t KIND_PAGE = VWKS_OUT_PAGE;
inline constexpr uint8_t KIND_FONT = VWKS_OUT_FONT;
inline constexpr uint8_t KIND_TABLE = VWKS_OUT_TABLE;
inline constexpr uint8_t KIND_HEADER_FOOTER = VWKS_OUT_HEADER_FOOTER;
inline constexpr uint8_t KIND_FIELD = VWKS_OUT_FIELD;
inline constexpr uint8_t KIND_TABLE_ITEM = VWKS_OUT_TABLE_ITEM;
inline constexpr uint8_t KIND_BREAK_ROW = VWKS_OUT_BREAK_ROW;
inline constexpr uint8_t KIND_ATTRIBUTE = VWKS_OUT_ATTRIBUTE;

// Host characters with a meaning of their own in header and footer text.
inline constexpr uint16_t PAGE_NUMBER_CHAR = 0xFF02;
inline constexpr std::array<uint16_t, 5> DATE_FIELD_CODES = {0xF104, 0x002D, 0xF109, 0x002D, 0xF112};
inline constexpr uint8_t SECTION_MARK_FIRST = VWKS_SECTION_MARK_FIRST;
inline constexpr uint8_t SECTION_MARK_NEXT = VWKS_SECTION_MARK_NEXT;

struct TextRecord { std::vector<uint16_t> units; };
struct SectionMarkRecord { uint8_t code = 0; };
struct MarginsRecord { uint16_t left = 0, rightEdge = 0; };
struct VerticalMarginsRecord { uint16_t top = 0, bottom = 0; };
struct PageSizeRecord { uint16_t width = 0, height = 0; bool landscape = false; };
struct ColourRecord { Colour colour; };
struct FontRecord { uint16_t size = 0; std::string face; };

struct TableRecord {
    uint16_t columnCount = 0;
    uint16_t titleRows = 0;
    uint16_t rowCount = 0;
    std::vector<uint16_t> widths;          // one per column
    std::vector<uint16_t> defaultFormats;  // one per column
    uint8_t flags = 0;
    bool hasPageName = false;
    std::vector<uint16_t> pageName;        // host characters
    std::array<uint16_t, 6> edgeLines{};   // 0-1 grid, 2-5 border
};

struct HeaderFooterRecord { bool footer = false; bool open = false; };
struct FieldRecord { std::array<uint16_t, 5> codes{}; bool date = false; };

inline constexpr uint8_t CELL_FLAG_VALUE = VWKS_CELL_FLAG_VALUE;
inline constexpr uint8_t CELL_FLAG_SHADING = VWKS_CELL_FLAG_SHADING;
inline constexpr uint8_t CELL_FLAG_LEFT = VWKS_CELL_FLAG_LEFT;
inline constexpr uint8_t CELL_FLAG_RIGHT = VWKS_CELL_FLAG_RIGHT;
inline constexpr uint8_t CELL_FLAG_TOP = VWKS_CELL_FLAG_TOP;
inline constexpr uint8_t CELL_FLAG_BOTTOM = VWKS_CELL_FLAG_BOTTOM;
inline constexpr uint8_t CELL_KIND_PROTECTED = VWKS_CELL_KIND_PROTECTED;

struct CellRecord {
    uint8_t kind = 0;
    uint8_t column = 0;
    uint8_t span = 0;
    uint8_t alignment = 0;
    uint8_t flags = 0;
    std::vector<uint8_t> valueBlock;   // the value block's bytes
    std::optional<double> value;       // present with flag 0x02
    uint16_t formatWord = 0;
    std::optional<Colour> shading;     // present with flag 0x08
    uint8_t shadingLevel = 0;          // the fourth shading byte (100)
    std::array<uint16_t, 4> lines{};   // EdgeSide order
};

struct RowRecord { bool breakBefore = false; uint8_t heightKind = 0; uint16_t height = 0; };
struct TableEndRecord {};
struct HiddenTextRecord { uint8_t value = 0; bool Hidden() const { return value == 0; } };
struct LineStyleRecord { LineStyle style; };
struct UnknownRecord { std::string reason; };

using DecodedRecord =
    std::variant<UnknownRecord, TextRecord, SectionMarkRecord, MarginsRecord, VerticalMarginsRecord,
                 PageSizeRecord, ColourRecord, FontRecord, TableRecord, HeaderFooterRecord,
                 FieldRecord, CellRecord, RowRecord, TableEndRecord, HiddenTextRecord,
                 LineStyleRecord>;

// A kept record, or one seen in place during its sink call: the decoded
// record holds copies of what it keeps, never a pointer into the bytes.
DecodedRecord DecodeRecord(const host::Record& record);
DecodedRecord DecodeRecord(const host::RecordView& record);
// The same into out, reusing its storage when it holds a record of the same
// kind (a builder that decodes record after record).
void DecodeRecordInto(const host::Record& record, DecodedRecord& out);
void DecodeRecordInto(const host::RecordView& record, DecodedRecord& out);

// "OUT_TABLE_ITEM", or "0xAB" for a kind the filter does not write.
std::string KindName(uint8_t kind);
// "cell", "row", ... or the number for a subkind the filter does not write.
std::string SubkindName(uint8_t kind, uint8_t subkind);

}  // namespace vwks::doc
