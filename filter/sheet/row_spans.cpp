#include "sheet/row_spans.h"

#include "driver/record_opcodes.h"
#include "sheet/traversal.h"

namespace vwks {

RowSpans SpanRow(const RowPlanEntry* plan, const uint8_t* widths, uint32_t columns) {
    RowSpans row{};
    if (columns > static_cast<uint32_t>(kMaxColumns)) columns = kMaxColumns;
    for (uint32_t i = 0; i < columns; ++i) row.spans[i] = 1;

    bool centring = false;
    uint32_t owner = 0;
    uint32_t next = 0;  // the position right after the owner's span
    uint32_t taken = 0;
    uint32_t allowed = 0;
    for (uint32_t slot = 0; slot < columns; ++slot) {
        const RowPlanEntry& cell = plan[slot];
        if (cell.opcode == 0) continue;
        if (cell.opcode == REC_LABEL) {
            // A label is never taken into a centred span, and ends one.
            centring = false;
            int32_t over = cell.labelLength - widths[slot] - 1;
            uint32_t neighbour = slot + 1;
            while (over > 0 && neighbour < columns && plan[neighbour].opcode == 0) {
                ++row.spans[slot];
                over -= widths[neighbour] + 1;
                row.spans[neighbour] = 0;
                ++neighbour;
            }
            const uint32_t alignment = (cell.attributes & CELL_ALIGNMENT) >> CELL_ALIGNMENT_SHIFT;
            if (alignment == kAlignmentCentred) {
                row.centred = true;
                centring = true;
                owner = slot;
                next = neighbour;
                taken = 0;
                allowed = cell.spanCount;
            }
        } else if (centring) {
            // Taken only right after the span so far: an empty position in
            // between ends the centring.
            if (taken < allowed && slot == next) {
                ++row.spans[owner];
                row.spans[slot] = 0;
                ++next;
                ++taken;
            } else {
                centring = false;
            }
        }
    }
    return row;
}

}  // namespace vwks
