#include "sheet/row_plan.h"

#include <cstring>

#include "driver/reader.h"
#include "driver/record_opcodes.h"
#include "settings/fonts_styles.h"
#include "sheet/cell_attributes.h"
#include "sheet/sheet_internal.h"
#include "sheet/traversal.h"

namespace vwks {

namespace {

// Bytes of a cell header before the rest of the body: the version-1 format
// byte and the place (column, page, row); a version-2 style word follows.
constexpr int32_t kVersion1CellHeader = 5;
constexpr int32_t kVersion2CellPlace = 4;
constexpr int32_t kStyleWord = 2;

}  // namespace

RowCells PlanRow(WorkArea& wa) {
    const uint16_t row = wa.out.row;
    RowCells cells;
    const uint32_t columns = TableColumns(wa);
    std::memset(wa.rowPlan, 0, columns * sizeof wa.rowPlan[0]);
    if (!IsVersion2(wa)) {
        AttributeLookups lookups;
        // Most positions have neither a cell nor an attribute record: their
        // entries stay as cleared.
        for (uint32_t slot = 0; slot < columns; ++slot) {
            const ColumnCursor& cursor = wa.cellCursors[slot];
            if (cursor.position != 0 && cursor.row == row) {
                RowPlanEntry& entry = wa.rowPlan[slot];
                entry.opcode = cursor.opcode;
                entry.formatByte = cursor.format;
                entry.labelLength = int32_t{cursor.length} - kVersion1CellHeader;
                const uint64_t bit = uint64_t{1} << slot;
                cells.slots |= bit;
                // Without a branch: cells and labels alternate as the sheet has them.
                cells.labels |= bit & (uint64_t{0} - uint64_t{cursor.opcode == REC_LABEL});
            }
            if (AttributesMayStandAt(wa.attrCursors[slot], row))
                wa.rowPlan[slot].attributes = LookupCellAttributes(
                    wa, lookups, row, static_cast<uint16_t>(uint32_t{wa.firstCol} + slot));
        }
        EndAttributeLookups(wa, lookups);
        NoteFailure(wa);
        return cells;
    }
    for (uint32_t slot = 0; slot < columns; ++slot) {
        RowPlanEntry& entry = wa.rowPlan[slot];
        const ColumnCursor& cursor = wa.cellCursors[slot];
        if (cursor.position != 0 && cursor.row == row) {
            entry.opcode = cursor.opcode;
            entry.formatByte = cursor.format;
            entry.labelLength = int32_t{cursor.length} - (kVersion2CellPlace + kStyleWord);
            const uint64_t bit = uint64_t{1} << slot;
            cells.slots |= bit;
            // Without a branch: cells and labels alternate as the sheet has them.
            cells.labels |= bit & (uint64_t{0} - uint64_t{cursor.opcode == REC_LABEL});
        }
        if (entry.opcode != 0) {
            // The style word stands after the cell's place, where the cursor
            // has read it unless the cursor was set without it; a style id
            // the table lacks keeps the style selected before, as it does
            // when the cell itself is converted.
            if (cursor.styleKnown != 0) {
                entry.styleId = cursor.style;
            } else {
                NoteFailure(wa);
                SeekIntoRecord(wa, cursor.position, cursor.opcode, cursor.length, kVersion2CellPlace);
                entry.styleId = ReadWord(wa);
            }
            entry.styleIndex = FindStyle(wa, entry.styleId);
            SelectStyleAt(wa, entry.styleIndex);
            entry.attributes = StyleAttributes(wa.currentStyle);
            entry.spanCount = wa.currentStyle.spanCount;
        }
    }
    NoteFailure(wa);
    return cells;
}

void ReplanAttributesAfter(WorkArea& wa, uint32_t slot) {
    if (IsVersion2(wa)) return;
    const uint32_t columns = TableColumns(wa);
    AttributeLookups lookups;
    for (uint32_t next = slot + 1; next < columns; ++next)
        wa.rowPlan[next].attributes =
            AttributesMayStandAt(wa.attrCursors[next], wa.out.row)
                ? LookupCellAttributes(wa, lookups, wa.out.row,
                                       static_cast<uint16_t>(uint32_t{wa.firstCol} + next))
                : 0;
    EndAttributeLookups(wa, lookups);
}

}  // namespace vwks
