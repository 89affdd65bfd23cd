// Table, row and cell records: the table definition that starts a page, the
// record that starts each row, and the attribute record of every cell.
#include <vwks/wcvt_filter.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "display/number_format.h"
#include "driver/double_byte.h"
#include "driver/emitter.h"
#include "driver/output_records.h"
#include "driver/reader.h"
#include "driver/record_opcodes.h"
#include "settings/column_tables.h"
#include "settings/fonts_styles.h"
#include "settings/label_text.h"
#include "sheet/cell_values.h"
#include "sheet/sheet_internal.h"
#include "sheet/row_plan.h"
#include "sheet/row_spans.h"
#include "sheet/line_styles.h"
#include "sheet/table_output.h"
#include "sheet/traversal.h"

namespace vwks {

namespace {

// A 2-bit edge code of CellAttributes to its line style.
constexpr uint16_t EdgeStyleMap[4] = {0, 2, 3, 4};

constexpr uint16_t kGridStyle = 1;
constexpr uint16_t kBorderStyle = 2;

// ---- table definition --------------------------------------------------------
constexpr size_t kTableColumnCountAt = 1;
constexpr size_t kTableTitleRowsAt = 15;
constexpr size_t kTableWidthsAt = 279;
constexpr size_t kTableRowCountAt = 599;
constexpr size_t kTableFormatsAt = 601;
constexpr size_t kTableFlagsAt = 793;
constexpr size_t kTablePageNameAt = 794;
constexpr size_t kTableEdgesAt = 836;
constexpr size_t kEdgeEntrySize = 7;
constexpr uint8_t kTableFlagsAlways = 0x01;
constexpr uint8_t kTableFlagPageName = 0x80;
constexpr uint8_t kTableFlagsClosing = 0x60;
// A hidden column is one unit wide; others are their characters plus margin.
constexpr uint16_t kHiddenColumnWidth = 1;
constexpr uint16_t kColumnMargin = 56;

// Fixed words of the table definition; 1200 host units make an inch.
constexpr size_t kTableFirstInchAt = 5;
constexpr size_t kTableFirstShortWordAt = 7;
constexpr size_t kTableSecondShortWordAt = 9;
constexpr size_t kTableLongWordAt = 11;
constexpr size_t kTableSecondInchAt = 21;
constexpr uint16_t kHostInch = 1200;

struct TableConstant {
    size_t offset;
    uint16_t value;
};
constexpr TableConstant kTableConstants[] = {
    {kTableFirstInchAt, kHostInch},   {kTableFirstShortWordAt, 24}, {kTableSecondShortWordAt, 24},
    {kTableLongWordAt, 40},           {kTableSecondInchAt, kHostInch},
};

// ---- row record ------------------------------------------------------------
constexpr uint8_t kRowOwnHeight = 1;
constexpr uint8_t kRowDefaultHeight = 3;
constexpr uint16_t kRowHeightMargin = 96;

// ---- cell record -------------------------------------------------------------
constexpr uint8_t kCellKind = 3;
constexpr uint8_t kCellKindProtected = 0x43;
constexpr size_t kCellColumnAt = 1;
constexpr size_t kCellSpanAt = 2;
constexpr size_t kCellOneAt = 3;
constexpr size_t kCellAlignmentAt = 6;
constexpr size_t kCellValueBlockAt = 9;
constexpr size_t kCellFlagsAt = 1033;
constexpr size_t kCellBlockLengthAt = 1034;
constexpr size_t kCellValueAt = 1036;
constexpr size_t kCellFormatAt = 1044;
constexpr size_t kCellShadingAt = 1047;
constexpr size_t kCellShadingAgainAt = 1051;
constexpr size_t kCellLeftEdgeAt = 1056;
constexpr size_t kCellRightEdgeAt = 1063;
constexpr size_t kCellTopEdgeAt = 1070;
constexpr size_t kCellBottomEdgeAt = 1077;
// A look's fields run from the shading to the bottom edge's code.
constexpr size_t kLookFieldsAt = kCellShadingAt;
constexpr size_t kLookFieldsSize = sizeof(CellLook::fields);
static_assert(kCellBottomEdgeAt + 2 <= kLookFieldsAt + kLookFieldsSize);
// The value block runs from offset 9 up to the flags byte.
constexpr uint16_t kValueBlockRoom = static_cast<uint16_t>(kCellFlagsAt - kCellValueBlockAt);

constexpr uint8_t kCellFlagAlways = 0x01;
constexpr uint8_t kCellFlagValue = 0x02;
constexpr uint8_t kCellFlagShading = 0x08;
constexpr uint8_t kCellFlagLeft = 0x10;
constexpr uint8_t kCellFlagRight = 0x20;
constexpr uint8_t kCellFlagTop = 0x40;
constexpr uint8_t kCellFlagBottom = 0x80;
constexpr uint8_t kShadingShare = 100;
constexpr uint32_t kPaletteSize = 16;

// The number block of a plain number: one number token with the value and
// its general text at width 21.
constexpr uint8_t TK_NUMBER = 30;
constexpr uint32_t kNumberBlockFlags = 0x15000000;
constexpr uint16_t kNumberSeparators = 0x2C2E;
constexpr size_t kNumberTextRoom = 64;

// The record layouts above are the interface header's.
static_assert(kTableColumnCountAt == VWKS_TABLE_COLUMN_COUNT);
static_assert(kTableTitleRowsAt == VWKS_TABLE_TITLE_ROWS);
static_assert(kTableWidthsAt == VWKS_TABLE_WIDTHS);
static_assert(kTableRowCountAt == VWKS_TABLE_ROW_COUNT);
static_assert(kTableFormatsAt == VWKS_TABLE_FORMATS);
static_assert(kTableFlagsAt == VWKS_TABLE_FLAGS);
static_assert(kTablePageNameAt == VWKS_TABLE_PAGE_NAME);
static_assert(kTableEdgesAt == VWKS_TABLE_EDGES);
static_assert(kEdgeEntrySize == VWKS_TABLE_EDGE_ENTRY_SIZE);
static_assert(kTableFlagPageName == VWKS_TABLE_FLAG_PAGE_NAME);
static_assert(kCellKind == VWKS_CELL_KIND_PLAIN);
static_assert(kCellKindProtected == (VWKS_CELL_KIND_PLAIN | VWKS_CELL_KIND_PROTECTED));
static_assert(kCellColumnAt == VWKS_CELL_COLUMN);
static_assert(kCellSpanAt == VWKS_CELL_SPAN);
static_assert(kCellAlignmentAt == VWKS_CELL_ALIGNMENT);
static_assert(kCellValueBlockAt == VWKS_CELL_VALUE_BLOCK);
static_assert(kCellFlagsAt == VWKS_CELL_FLAGS);
static_assert(kCellBlockLengthAt == VWKS_CELL_BLOCK_LENGTH);
static_assert(kCellValueAt == VWKS_CELL_VALUE);
static_assert(kCellFormatAt == VWKS_CELL_FORMAT);
static_assert(kCellShadingAt == VWKS_CELL_SHADING);
static_assert(kCellLeftEdgeAt == VWKS_CELL_LEFT_EDGE);
static_assert(kCellRightEdgeAt == VWKS_CELL_RIGHT_EDGE);
static_assert(kCellTopEdgeAt == VWKS_CELL_TOP_EDGE);
static_assert(kCellBottomEdgeAt == VWKS_CELL_BOTTOM_EDGE);
static_assert(kCellFlagAlways == VWKS_CELL_FLAG_ALWAYS);
static_assert(kCellFlagValue == VWKS_CELL_FLAG_VALUE);
static_assert(kCellFlagShading == VWKS_CELL_FLAG_SHADING);
static_assert(kCellFlagLeft == VWKS_CELL_FLAG_LEFT);
static_assert(kCellFlagRight == VWKS_CELL_FLAG_RIGHT);
static_assert(kCellFlagTop == VWKS_CELL_FLAG_TOP);
static_assert(kCellFlagBottom == VWKS_CELL_FLAG_BOTTOM);
static_assert(TK_NUMBER == VWKS_TK_NUMBER);

// Line style of an edge by (code, border, grid): the cell's own 2-bit code,
// else the border rule on the extent's edge, else the grid rule. An entry
// holds the style in its low bits, kEdgeOwn when the cell's own code chose
// it, and the style's bit of lineStylesSent from bit 8.
constexpr uint32_t kEdgeBorder = 0x04;
constexpr uint32_t kEdgeGrid = 0x08;
constexpr uint16_t kEdgeOwn = 0x80;
constexpr uint16_t kEdgeStyleMask = 0x07;
constexpr unsigned kEdgeStyleBitShift = 8;

constexpr uint16_t ChooseEdge(uint32_t choice) {
    const uint32_t code = choice & 0x03;
    uint16_t style = 0, own = 0;
    if (code != 0) {
        style = EdgeStyleMap[code];
        own = kEdgeOwn;
    } else if ((choice & kEdgeBorder) != 0) {
        style = kBorderStyle;
    } else if ((choice & kEdgeGrid) != 0) {
        style = kGridStyle;
    }
    return static_cast<uint16_t>(style | own | LineStyleBit(style) << kEdgeStyleBitShift);
}

constexpr auto kEdgeChoice = [] {
    std::array<uint16_t, 16> table{};
    for (uint32_t choice = 0; choice < table.size(); ++choice) table[choice] = ChooseEdge(choice);
    return table;
}();

// The flag of an edge of the cell's own, from kEdgeOwn.
constexpr uint8_t OwnEdgeFlag(uint16_t edge, uint8_t flag) {
    return (edge & kEdgeOwn) != 0 ? flag : 0;
}

// The key of a CellLook: the attributes' edge codes and shading, the
// extent's edges the cell stands on, grid lines and the version.
constexpr uint32_t kLookAttributes = 0x0000FFFF;
constexpr uint32_t kLookFirstRow = 1u << 16;
constexpr uint32_t kLookFirstColumn = 1u << 17;
constexpr uint32_t kLookLastRow = 1u << 18;
constexpr uint32_t kLookLastColumn = 1u << 19;
constexpr uint32_t kLookGrid = 1u << 20;
constexpr uint32_t kLookVersion2 = 1u << 21;
constexpr uint32_t kLookKnown = 1u << 31;
static_assert((CELL_SHADING | 0xFF) == kLookAttributes);

// Where a look with key is kept: the cells of a sheet use a handful of
// attributes, which the low bits of the edge codes and shading tell apart.
inline uint32_t CellLookSlot(uint32_t key) {
    return (key ^ key >> 6 ^ key >> 11 ^ key >> 16) % kCellLookCount;
}

// Makes the edge and shading fields for key. Each edge takes the cell's own
// code, else the border rule on the extent's edge, else the grid rule (the
// left edge too: the cell begins at its column); version 1 has no bottom or
// right codes. A line style goes to the host before its first cell.
void MakeCellLook(WorkArea& wa, CellLook& look, uint32_t key) {
    const uint32_t grid = (key & kLookGrid) != 0 ? kEdgeGrid : 0;
    const uint32_t ownCodes = (key & kLookVersion2) != 0 ? 0xFF : 0x0F;
    const uint16_t top =
        kEdgeChoice[(key & 0x03) | ((key & kLookFirstRow) != 0 ? kEdgeBorder : 0) | grid];
    const uint16_t left =
        kEdgeChoice[((key >> 2) & 0x03) | ((key & kLookFirstColumn) != 0 ? kEdgeBorder : 0) | grid];
    const uint16_t bottom = kEdgeChoice[((key & ownCodes) >> 4 & 0x03) |
                                        ((key & kLookLastRow) != 0 ? kEdgeBorder : 0)];
    const uint16_t right = kEdgeChoice[((key & ownCodes) >> 6) |
                                       ((key & kLookLastColumn) != 0 ? kEdgeBorder : 0)];
    const uint16_t topStyle = top & kEdgeStyleMask;
    const uint16_t leftStyle = left & kEdgeStyleMask;
    const uint16_t bottomStyle = bottom & kEdgeStyleMask;
    const uint16_t rightStyle = right & kEdgeStyleMask;

    // Each definition goes out on the zero data buffer, before the cell
    // record is built. Once a style is defined its code is its index.
    const uint32_t wanted = (top | left | bottom | right) >> kEdgeStyleBitShift;
    if ((wanted & ~uint32_t{wa.lineStylesSent}) != 0) {
        UseLineStyle(wa, topStyle);
        UseLineStyle(wa, leftStyle);
        UseLineStyle(wa, bottomStyle);
        UseLineStyle(wa, rightStyle);
    }

    look.key = key;
    look.lineStyles = static_cast<uint8_t>(wanted);
    look.flags = static_cast<uint8_t>(
        kCellFlagAlways | OwnEdgeFlag(top, kCellFlagTop) | OwnEdgeFlag(left, kCellFlagLeft) |
        OwnEdgeFlag(bottom, kCellFlagBottom) | OwnEdgeFlag(right, kCellFlagRight));
    // The fields as they stand in the record, zero bytes between them.
    std::memset(look.fields, 0, sizeof look.fields);
    StoreField<uint16_t>(look.fields, kCellLeftEdgeAt - kLookFieldsAt, leftStyle);
    StoreField<uint16_t>(look.fields, kCellRightEdgeAt - kLookFieldsAt, rightStyle);
    StoreField<uint16_t>(look.fields, kCellTopEdgeAt - kLookFieldsAt, topStyle);
    StoreField<uint16_t>(look.fields, kCellBottomEdgeAt - kLookFieldsAt, bottomStyle);
    const uint32_t shading = (key & CELL_SHADING) >> CELL_SHADING_SHIFT;
    const uint32_t shadingColour = shading >> 2;
    if (shading > 2 && shadingColour < kPaletteSize) {
        look.flags |= kCellFlagShading;
        const uint8_t* colour = PaletteColour(shadingColour);
        const uint8_t share[4] = {colour[0], colour[1], colour[2], kShadingShare};
        std::memcpy(look.fields + (kCellShadingAt - kLookFieldsAt), share, sizeof share);
        std::memcpy(look.fields + (kCellShadingAgainAt - kLookFieldsAt), share, sizeof share);
    }
}

void BuildNumberBlock(WorkArea& wa, uint8_t* data) {
    // The text goes straight to its place in the record, ended by its 0.
    char* text = reinterpret_cast<char*>(data + kCellValueBlockAt + 11);
    const char* end =
        FormatNumber(text, kNumberTextRoom, wa.cell.numberValue, kNumberSeparators, kNumberBlockFlags);
    const size_t n = static_cast<size_t>(end - text);
    data[kCellValueBlockAt] = TK_NUMBER;
    std::memcpy(data + kCellValueBlockAt + 1, &wa.cell.numberValue, sizeof wa.cell.numberValue);
    StoreField<uint16_t>(data, kCellValueBlockAt + 9, static_cast<uint16_t>(n));
    wa.cell.valueBlockLength = static_cast<uint16_t>(n + 11);
}

// The page name in host characters from offset 794, ended by a 0 character.
// The name has at most 16 bytes; a lead byte at its end takes a trail of 0.
void StorePageName(WorkArea& wa, uint8_t* data) {
    uint32_t length = 0;
    while (length < sizeof wa.pageName && wa.pageName[length] != 0) ++length;
    const uint16_t codePage = HostCodePage();
    size_t at = kTablePageNameAt;
    uint32_t position = 0;
    while (position < length) {
        const uint16_t code = AssembleCharacter(codePage, wa.pageName, length, position);
        StoreField<uint16_t>(data, at, HostCharacter(code));
        at += 2;
    }
    StoreField<uint16_t>(data, at, 0);
}

// The bits of a look key that the row and the sheet give: the extent's first
// and last row, grid lines, the version.
inline uint32_t MakeRowLookBits(const WorkArea& wa) {
    return kLookKnown | (wa.out.row == wa.firstRow ? kLookFirstRow : 0) |
           (wa.out.row == wa.lastRow ? kLookLastRow : 0) | (wa.gridLines != 0 ? kLookGrid : 0) |
           (IsVersion2(wa) ? kLookVersion2 : 0);
}

// MakeRowLookBits, made once for the cells of a row. Nothing a cell's
// conversion does changes the extent, the grid lines or the version; a table
// or row start makes them again.
inline uint32_t RowLookBits(WorkArea& wa) {
    const uint32_t row = uint32_t{wa.out.row} + 1;
    if (wa.rowLookRow != row) [[unlikely]] {
        wa.rowLookBits = MakeRowLookBits(wa);
        wa.rowLookRow = row;
    }
    return wa.rowLookBits;
}

// The bits of a look key that the column gives: the extent's first and last
// column.
inline uint32_t ColumnLookBits(const WorkArea& wa, uint32_t column) {
    return (column == wa.firstCol ? kLookFirstColumn : 0) | (column == wa.lastCol ? kLookLastColumn : 0);
}

// The edges and shading depend on the attributes and on where the cell
// stands against the extent's edges; a sheet's cells use only a few of
// these, each made once and kept while its line styles stay defined.
inline const CellLook& LookFor(WorkArea& wa, uint32_t key) {
    CellLook& look = wa.cellLooks[CellLookSlot(key)];
    if (look.key != key || (look.lineStyles & ~wa.lineStylesSent) != 0) MakeCellLook(wa, look, key);
    return look;
}

// Stores the edges and shading of look in the cell record; gives its flags.
inline uint8_t StoreLook(uint8_t* data, const CellLook& look) {
    std::memcpy(data + kLookFieldsAt, look.fields, sizeof look.fields);
    return look.flags;
}

// Offsets 0 to 7 of a cell record, for one store: kind, column, span, a 1,
// two zero bytes, the alignment and a zero byte.
inline uint64_t CellHead(bool locked, uint32_t slot, uint8_t span, uint8_t alignment) {
    return uint64_t{locked ? kCellKindProtected : kCellKind} |
           uint64_t{static_cast<uint8_t>(slot)} << (8 * kCellColumnAt) |
           uint64_t{span} << (8 * kCellSpanAt) | uint64_t{1} << (8 * kCellOneAt) |
           uint64_t{alignment} << (8 * kCellAlignmentAt);
}

// Version 2: the colour of the cell's font goes to the host after the cell
// when it differs from the colour sent last.
void SendFontColour(WorkArea& wa, uint32_t attributes) {
    const uint32_t font = attributes >> CELL_FONT_SHIFT;
    if (wa.fontTable == nullptr || font >= wa.fontCount) return;
    uint16_t colour = wa.fontTable[font].fontColour;
    if (colour >= kPaletteSize) colour = 0;
    if (colour != wa.currentColour) {
        std::memcpy(OutputData(), PaletteColour(colour), 3);
        EmitRecordInline(wa, OUT_FONT, SUB_FONT_COLOUR, LEN_FONT_COLOUR, 0);
        wa.currentColour = colour;
    }
}

}  // namespace

void BeginTable(WorkArea& wa) {
    // Flags that the settings records left behind belong to no cell.
    ClearCellOutput(wa.cell);

    const uint16_t border = UseLineStyle(wa, kBorderStyle);
    const uint16_t grid = UseLineStyle(wa, wa.gridLines != 0 ? kGridStyle : 0);

    uint8_t* data = OutputData();
    for (size_t e = 0; e < 6; ++e)
        StoreField<uint16_t>(data, kTableEdgesAt + kEdgeEntrySize * e, e < 2 ? grid : border);
    StoreField<uint16_t>(data, kTableColumnCountAt, wa.colCount);
    for (const TableConstant& constant : kTableConstants)
        StoreField<uint16_t>(data, constant.offset, constant.value);
    StoreField<uint16_t>(data, kTableTitleRowsAt, wa.titleRows);

    const uint32_t columns = TableColumns(wa);
    for (uint32_t i = 0; i < columns; ++i) {
        const uint32_t fileColumn = uint32_t{wa.firstCol} + i;
        const uint16_t width =
            ColumnHiddenAt(wa, fileColumn) != 0
                ? kHiddenColumnWidth
                : static_cast<uint16_t>(ColumnWidthAt(wa, fileColumn) * wa.charUnit + kColumnMargin);
        StoreField<uint16_t>(data, kTableWidthsAt + 2 * i, width);
        StoreField<uint16_t>(data, kTableFormatsAt + 2 * i, wa.defaultFormat);
    }
    StoreField<uint16_t>(data, kTableRowCountAt, wa.rowCount);

    uint8_t flags = kTableFlagsAlways;
    if (IsVersion2(wa) && wa.pageName[0] != 0) {
        flags |= kTableFlagPageName;
        StorePageName(wa, data);
        // The name serves this one table.
        std::memset(wa.pageName, 0, sizeof wa.pageName);
    }
    flags |= kTableFlagsClosing;
    data[kTableFlagsAt] = flags;
    EmitRecord(wa, OUT_TABLE, SUB_TABLE_DEFINITION, LEN_TABLE_DEFINITION, 0);

    wa.out.row = wa.firstRow;
    wa.out.column = wa.firstCol;
    wa.out.page = wa.firstPage;
    wa.rowLookRow = 0;
}

// Writes the record that starts the row at out.row, with the spans of its
// cells from the row plan.
void BeginRow(WorkArea& wa, uint64_t labels) {
    wa.out.column = wa.firstCol;
    wa.rowLookRow = 0;
    const uint32_t columns = TableColumns(wa);
    // Only a label spills or is centred: in a row without one every
    // position covers itself.
    if (labels != 0) {
        // The widths of the extent's columns, by position: where every one is
        // a column of the table they stand there in order.
        uint8_t gathered[kMaxColumns] = {};
        const uint8_t* widths = gathered;
        if (uint32_t{wa.firstCol} + columns <= static_cast<uint32_t>(kMaxColumns)) {
            widths = wa.columnWidths + wa.firstCol;
        } else {
            for (uint32_t i = 0; i < columns; ++i) gathered[i] = ColumnWidthAt(wa, uint32_t{wa.firstCol} + i);
        }
        const RowSpans row = SpanRow(wa.rowPlan, widths, columns, labels);
        std::memcpy(wa.columnSpans, row.spans, columns);
    } else {
        std::memset(wa.columnSpans, 1, columns);
    }

    uint8_t* data = OutputData();
    const uint16_t height = RowHeightAt(wa, wa.out.row);
    if (height != 0) {
        data[0] = kRowOwnHeight;
        StoreField<uint16_t>(data, 1, static_cast<uint16_t>(height + kRowHeightMargin));
    } else {
        data[0] = kRowDefaultHeight;
        StoreField<uint16_t>(data, 1, static_cast<uint16_t>(wa.charUnit + kRowHeightMargin));
    }
    if ((wa.outputState & OS_BREAK_NEXT_ROW) != 0) {
        wa.outputState &= static_cast<uint8_t>(~OS_BREAK_NEXT_ROW);
        EmitRecord(wa, OUT_BREAK_ROW, SUB_BREAK_ROW, LEN_TABLE_ROW, 0);
    } else {
        EmitRecord(wa, OUT_TABLE_ITEM, SUB_TABLE_ROW, LEN_TABLE_ROW, 0);
    }
}

void EmitCell(WorkArea& wa, uint8_t alignment) {
    const uint32_t slot = ColumnSlot(wa, wa.out.column);
    // A column covered by a span to its left holds no cell of its own; a row
    // is full past its last column.
    if (wa.out.column > wa.lastCol || slot >= static_cast<uint32_t>(kMaxColumns) ||
        wa.columnSpans[slot] == 0) {
        wa.out.column = static_cast<uint16_t>(wa.out.column + 1);
        ClearCellOutput(wa.cell);
        return;
    }
    const uint8_t span = wa.columnSpans[slot];

    const uint32_t attributes = PositionAttributes(wa, slot);
    const bool version2 = IsVersion2(wa);
    const uint32_t key = RowLookBits(wa) | (attributes & kLookAttributes) | ColumnLookBits(wa, wa.out.column);
    const CellLook& look = LookFor(wa, key);

    uint8_t* data = OutputData();
    uint8_t flags = StoreLook(data, look);
    const bool locked = wa.sheetProtected != 0 && (wa.cell.cellFlags & CF_UNPROTECTED) == 0;
    StoreField<uint64_t>(data, 0, CellHead(locked, slot, span, alignment));

    // A formula's token stream stands in the formula buffer; a plain number
    // gets its number block here.
    if (wa.cell.valueBlockLength != 0) {
        if (wa.cell.valueBlockLength > kValueBlockRoom) wa.cell.valueBlockLength = kValueBlockRoom;
        std::memcpy(data + kCellValueBlockAt, wa.formulaBuffer, wa.cell.valueBlockLength);
    }
    if ((wa.cell.cellFlags & CF_VALUE) != 0) {
        flags |= kCellFlagValue;
        std::memcpy(data + kCellValueAt, &wa.cell.numberValue, sizeof wa.cell.numberValue);
        if (wa.cell.valueBlockLength == 0) BuildNumberBlock(wa, data);
    }
    StoreField<uint16_t>(data, kCellBlockLengthAt, wa.cell.valueBlockLength);
    StoreField<uint16_t>(data, kCellFormatAt, wa.cell.formatWord);
    data[kCellFlagsAt] = flags;

    wa.out.column = static_cast<uint16_t>(wa.out.column + span);
    EmitRecordInline(wa, OUT_TABLE_ITEM, SUB_TABLE_CELL, LEN_TABLE_CELL, 0);

    if ((wa.cell.cellFlags & CF_HIDDEN) != 0) {
        wa.hiddenTextState = 0;
        OutputData()[0] = 0;
        EmitRecord(wa, OUT_ATTRIBUTE, SUB_HIDDEN_TEXT, LEN_HIDDEN_TEXT, 0);
    }

    if (version2) SendFontColour(wa, attributes);

    ClearCellOutput(wa.cell);
}

namespace {

// The fields from the flags byte to the bottom edge's code, as every empty
// cell of a run with one look writes them: the flags, a zero block length and
// value, the format word, then the look's fields.
constexpr size_t kRunFieldsAt = kCellFlagsAt - 1;
constexpr size_t kRunFieldsSize = 48;
static_assert(kLookFieldsAt + kLookFieldsSize <= kRunFieldsAt + kRunFieldsSize);
static_assert(kRunFieldsAt + kRunFieldsSize <= LEN_TABLE_CELL);

// The empty cells from the output position up to column end, on a sheet of
// the version given; nothing gathered for a cell stands.
template <bool kVersion2>
void EmitEmptyRun(WorkArea& wa, uint32_t end) {
    const uint32_t firstCol = wa.firstCol;
    uint32_t column = wa.out.column;
    // A column before the extent's first or past the column tables holds no
    // cell of its own, as in EmitCell.
    if (column < firstCol) column = end < firstCol ? end : firstCol;
    const uint32_t stop = std::min(end, firstCol + static_cast<uint32_t>(kMaxColumns));
    if (column < stop) {
        // Nothing below changes what the run's records are made from but the
        // position and the kept looks, so those are taken once.
        const uint32_t rowBits = RowLookBits(wa);
        // The selected style stays as it is over the run.
        const uint32_t styleAttributes = kVersion2 ? StyleAttributes(wa.currentStyle) : 0;
        const uint64_t head = CellHead(wa.sheetProtected != 0, 0, 0, ALIGN_LEFT);
        const uint16_t formatWord = wa.cell.formatWord;
        const uint32_t lastSlot = uint32_t{wa.lastCol} - firstCol;
        const uint32_t stopSlot = stop - firstCol;
        // Neighbours mostly share their look: its fields are taken again only
        // when the key changes. A look once made stays valid, as line styles
        // once defined stay defined, and only a new key makes a look here.
        uint8_t fields[kRunFieldsSize];
        uint32_t lastKey = 0;
        uint32_t slot = column - firstCol;
        while (slot < stopSlot) {
            const uint8_t span = wa.columnSpans[slot];
            if (span == 0) {
                ++slot;
                continue;
            }
            const uint32_t attributes = kVersion2 ? styleAttributes : wa.rowPlan[slot].attributes;
            const uint32_t key = rowBits | (attributes & kLookAttributes) |
                                 (slot == 0 ? kLookFirstColumn : 0) |
                                 (slot == lastSlot ? kLookLastColumn : 0);
            if (key != lastKey) {
                const CellLook& look = LookFor(wa, key);
                std::memset(fields, 0, sizeof fields);
                fields[kCellFlagsAt - kRunFieldsAt] = look.flags;
                StoreField<uint16_t>(fields, kCellFormatAt - kRunFieldsAt, formatWord);
                std::memcpy(fields + (kLookFieldsAt - kRunFieldsAt), look.fields, sizeof look.fields);
                lastKey = key;
            }

            uint8_t* data = OutputData();
            StoreField<uint64_t>(data, 0, head | uint64_t{slot} << (8 * kCellColumnAt) |
                                              uint64_t{span} << (8 * kCellSpanAt));
            std::memcpy(data + kRunFieldsAt, fields, sizeof fields);
            slot += span;
            EmitRecordInline(wa, OUT_TABLE_ITEM, SUB_TABLE_CELL, LEN_TABLE_CELL, 0);
            if constexpr (kVersion2) SendFontColour(wa, attributes);
        }
        column = firstCol + slot;
    }
    // The rest of the run lies past the column tables.
    if (column < end) column = end;
    wa.out.column = static_cast<uint16_t>(column);
}

}  // namespace

void EmitEmptyCells(WorkArea& wa, uint32_t end) {
    // What a cell's handler gathered and did not write goes out with the
    // next position, through the full cell path, which clears it.
    if ((wa.cell.cellFlags != 0 || wa.cell.valueBlockLength != 0) && wa.out.column < end)
        EmitCell(wa, ALIGN_LEFT);
    if (IsVersion2(wa))
        EmitEmptyRun<true>(wa, end);
    else
        EmitEmptyRun<false>(wa, end);
}

}  // namespace vwks
