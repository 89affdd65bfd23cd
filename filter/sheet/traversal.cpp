// The row-order walk over one page's cells. The file holds a page's cells
// column by column; each column of the extent keeps a cursor on its next cell
// record, and the walk visits the extent's positions row by row, converting a
// cell where its column's cursor stands on the current row and writing empty
// cells everywhere else.
#include <bit>
#include <cstdint>
#include <cstring>

#include "driver/dispatch.h"
#include "driver/emitter.h"
#include "driver/output_records.h"
#include "driver/reader.h"
#include "driver/record_opcodes.h"
#include "sheet/formula_cells.h"
#include "sheet/cell_values.h"
#include "sheet/sheet_internal.h"
#include "sheet/row_plan.h"
#include "sheet/table_output.h"
#include "sheet/traversal.h"

namespace vwks {

namespace {

constexpr DispatchEntry kCellPassRows[] = {
    {OpcodeByte(REC_BLANK), ConvertBlank},
    {OpcodeByte(REC_INTEGER), ConvertInteger},
    {OpcodeByte(REC_NUMBER), ConvertNumber},
    {OpcodeByte(REC_LABEL), ConvertLabel},
    {OpcodeByte(REC_FORMULA), ConvertFormulaCell},
};
constexpr DispatchTable kCellPassTable = MakeDispatchTable(kCellPassRows);

constexpr uint8_t kHiddenTextOn = 0x00;
constexpr uint8_t kHiddenTextOff = 0x80;

// Empty cells take the default style; a worksheet without styles gives them
// an all-zero style.
void SelectDefaultStyle(WorkArea& wa) {
    if (wa.styleTable == nullptr || wa.styleCount == 0) {
        std::memset(&wa.currentStyle, 0, sizeof wa.currentStyle);
        return;
    }
    const uint16_t index = wa.defaultStyle < wa.styleCount ? wa.defaultStyle : uint16_t{0};
    std::memcpy(&wa.currentStyle, &wa.styleTable[index], sizeof wa.currentStyle);
}

// Writes empty cells of the current row, in the default style, until the
// output position reaches column; a column past lastCol fills the rest of
// the row. Every empty cell moves the output on by at least one column, so
// the fill ends.
void FillRowTo(WorkArea& wa, uint32_t column) {
    if (IsVersion2(wa)) SelectDefaultStyle(wa);
    const uint32_t end = column <= wa.lastCol ? column : uint32_t{wa.lastCol} + 1;
    if (wa.out.column < end) EmitEmptyCells(wa, end);
}

// Starts the row: its plan is read, then its row record written. Gives the
// positions of the row that hold a cell.
RowCells StartRow(WorkArea& wa, uint32_t row) {
    wa.out.row = static_cast<uint16_t>(row);
    wa.out.column = wa.firstCol;
    const RowCells cells = PlanRow(wa);
    BeginRow(wa, cells.labels);
    return cells;
}

// Version 2: the style word after the place of the cell header just read is
// kept in the cursor, so that neither the row start nor the cell's
// conversion reads it again; then the file moves past the body. The word is
// read only inside the body, and a read the host fails is as if not made:
// the move past the body then meets the end of the file as it did without
// the read, and where it does not, the read's failure is kept.
void TakeStyleWord(WorkArea& wa, ColumnCursor& cursor) {
    uint16_t failure = 0;
    if (cursor.placeKnown != 0 && wa.reader.recRemaining >= 2 &&
        ReadWordAhead(wa, cursor.style, failure))
        cursor.styleKnown = 1;
    SkipRecordRest(wa);
    KeepFailure(wa, failure);
}

// Moves the cursor of the column just converted to the column's next cell
// record. The cell's handler has left the file at the start of the first
// record it did not consume.
// Returns true when an attribute run behind the cell was read, which sets
// attribute cursors anew.
// The version-1 advance in its common case: the next record's header and
// its cell header read in one reader call. False where the header read is
// not a cell record's (or failed), for AdvanceCursor to go on from it; true
// with the cursor set or cleared as AdvanceCursor leaves it.
bool AdvanceVersion1Cursor(WorkArea& wa, ColumnCursor& cursor, uint16_t column) {
    uint8_t format = 0;
    uint32_t place = 0;
    // The cell's handler has most often read its whole body; a formula's
    // handler has read the next record's cell start and left it.
    bool taken = false;
    if (wa.reader.recRemaining != 0) {
        taken = TakeLeftCellStart(wa, cursor.position, format, place);
        if (!taken) SkipRecordRest(wa);
    }
    if (!taken) {
        if (!TellPosition(wa, cursor.position)) {
            cursor = ColumnCursor{};
            return true;
        }
        if (!ReadVersion1CellStart(wa, format, place)) return false;
    }
    wa.reader.cellCol = static_cast<uint8_t>(place);
    wa.reader.cellPage = static_cast<uint8_t>(place >> 8);
    wa.reader.cellRow = static_cast<uint16_t>(place >> 16);
    if (wa.reader.status != 0 || wa.reader.cellCol != column) {
        cursor = ColumnCursor{};
        SkipRecordRest(wa);
        return true;
    }
    const uint16_t opcode = wa.reader.recType;
    cursor.row = wa.reader.cellRow;
    cursor.opcode = opcode;
    cursor.length = static_cast<uint16_t>(wa.reader.recRemaining + wa.reader.recOffset - 4);
    cursor.placeKnown = wa.reader.recordReadFailed == 0 && CellHeaderReadFirst(opcode) ? 1 : 0;
    cursor.format = format;
    cursor.page = static_cast<uint8_t>(wa.reader.cellPage);
    cursor.styleKnown = 0;
    // As below: the walk need not move past the body.
    return true;
}

// kVersion2 is the sheet's version (IsVersion2), known for the whole walk.
template <bool kVersion2>
bool AdvanceCursor(WorkArea& wa, ColumnCursor& cursor, uint16_t column) {
    // A formula's handler leaves the header after it read, to be read again.
    if (!TakeUnreadHeader(wa, cursor.position)) {
        if constexpr (!kVersion2) {
            if (AdvanceVersion1Cursor(wa, cursor, column)) return false;
        } else {
            SkipRecordRest(wa);
            if (!TellPosition(wa, cursor.position)) {
                cursor = ColumnCursor{};
                return false;
            }
            ReadRecordHeader(wa);
        }
    }
    bool attributeRun = false;
    if (wa.reader.status == 0 && wa.reader.recType == REC_CELL_ATTRIBUTES) {
        ReadAttributeRun(wa);
        attributeRun = true;
        if (wa.reader.status != 0) {
            cursor = ColumnCursor{};
            return attributeRun;
        }
        SkipRecordRest(wa);
        if (!TellPosition(wa, cursor.position)) {
            cursor = ColumnCursor{};
            return attributeRun;
        }
        ReadRecordHeader(wa);
    }
    if (wa.reader.status == 0 && IsCellOpcode(wa.reader.recType)) {
        const uint8_t format = !IsVersion2(wa) ? ReadByte(wa) : uint8_t{0};
        ReadCellPlace(wa, wa.reader.cellCol, wa.reader.cellPage, wa.reader.cellRow);
        if (wa.reader.status == 0 && wa.reader.cellCol == column) {
            cursor.row = wa.reader.cellRow;
            cursor.opcode = wa.reader.recType;
            cursor.length = static_cast<uint16_t>(wa.reader.recRemaining + wa.reader.recOffset - 4);
            cursor.placeKnown = wa.reader.recordReadFailed == 0 && CellHeaderReadFirst(wa.reader.recType) ? 1 : 0;
            cursor.format = format;
            cursor.page = static_cast<uint8_t>(wa.reader.cellPage);
            cursor.styleKnown = 0;
            // A version-1 sheet's pre-scan has passed over every record of
            // the file, and a cut one has ended it on its failure: the walk
            // need not move past the cell's body, since the cell's
            // conversion goes to its record directly and nothing reads on
            // from here.
            if (!IsVersion2(wa)) return attributeRun;
            TakeStyleWord(wa, cursor);
            return attributeRun;
        } else {
            cursor = ColumnCursor{};
        }
    } else {
        cursor = ColumnCursor{};
    }
    SkipRecordRest(wa);
    return attributeRun;
}

template <bool kVersion2>
void ConvertCellAt(WorkArea& wa, uint32_t slot) {
    ColumnCursor& cursor = wa.cellCursors[slot];
    const uint16_t opcode = EnterCell(wa, cursor, wa.walkCol);
    // The host failed the move: the column has no more cells.
    if (wa.reader.positionLost != 0) {
        cursor = ColumnCursor{};
        return;
    }
    Dispatch(wa, kCellPassTable, opcode);
    NoteFailure(wa);

    if (wa.hiddenTextState == kHiddenTextOn) {
        wa.hiddenTextState = kHiddenTextOff;
        OutputData()[0] = kHiddenTextOff;
        EmitRecord(wa, OUT_ATTRIBUTE, SUB_HIDDEN_TEXT, LEN_HIDDEN_TEXT, 0);
    }
    wa.cell.formatWord = 0;
    // The positions after this one are written with the attribute cursors
    // the run set.
    if (AdvanceCursor<kVersion2>(wa, cursor, wa.walkCol)) ReplanAttributesAfter(wa, slot);
    NoteFailure(wa);
}

// Reads on to the page's REC_PAGE_END and leaves the file just after it.
void FindPageEnd(WorkArea& wa) {
    if (wa.reader.recType != REC_PAGE_END) {
        while (wa.reader.status == 0) {
            ReadRecordHeader(wa);
            if (wa.reader.recType == REC_PAGE_END) break;
            SkipRecordRest(wa);
        }
    }
    SkipRecordRest(wa);
    NoteFailure(wa);
    TellPosition(wa, wa.reader.recPosition);
}

// The first column from column on (column >= firstCol) that the row's plan
// found a cell at, or one past lastCol when there is none. The plan stands
// for the whole row: within a row only the cursor of the column just
// converted moves, and the search goes on past that column. Columns past
// the column tables have no cursor, so no bit.
uint32_t NextCellColumn(const WorkArea& wa, const RowCells& cells, uint32_t column) {
    const uint32_t from = column - wa.firstCol;
    if (from >= static_cast<uint32_t>(kMaxColumns)) return uint32_t{wa.lastCol} + 1;
    const uint64_t ahead = cells.slots >> from;
    if (ahead == 0) return uint32_t{wa.lastCol} + 1;
    return column + static_cast<uint32_t>(std::countr_zero(ahead));
}

// The rows of the page, each filled to the column before its last cell.
template <bool kVersion2>
void WalkRows(WorkArea& wa) {
    // Counters wider than the 16-bit bounds, so a last row or column of
    // 0xFFFF still ends the walk. Each row after the first begins once the
    // row before is filled to its end.
    for (uint32_t row = wa.firstRow; row <= wa.lastRow; ++row) {
        wa.walkRow = static_cast<uint16_t>(row);
        const bool firstRow = row == wa.firstRow;
        if (!firstRow) FillRowTo(wa, uint32_t{wa.lastCol} + 1);
        const RowCells cells = StartRow(wa, row);
        // From one cell of the row to the next, the empty positions between
        // them go out as one run.
        for (uint32_t column = NextCellColumn(wa, cells, wa.firstCol); column <= wa.lastCol;
             column = NextCellColumn(wa, cells, column + 1)) {
            wa.walkCol = static_cast<uint16_t>(column);
            if (firstRow || column != wa.firstCol) FillRowTo(wa, column);
            ConvertCellAt<kVersion2>(wa, ColumnSlot(wa, column));
        }
    }
}

}  // namespace

void ConvertPageCells(WorkArea& wa) {
    BeginTable(wa);
    wa.hiddenTextState = kHiddenTextOff;
    if (IsVersion2(wa)) {
        WalkRows<true>(wa);
    } else {
        WalkRows<false>(wa);
    }

    if (wa.outputStatus != 0) return;

    // The empty cells after the last position that had a cell. The fill runs
    // one column past lastCol while the edge rules keep the real last column.
    FillRowTo(wa, uint32_t{wa.lastCol} + 1);
    EmitRecord(wa, OUT_TABLE_ITEM, SUB_TABLE_END, LEN_TABLE_END, 0);

    if (IsVersion2(wa)) FindPageEnd(wa);
}

}  // namespace vwks
