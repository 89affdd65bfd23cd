#include "sheet/row_spans.h"

#include <bit>
#include <cstring>

#include "driver/record_opcodes.h"
#include "sheet/traversal.h"

namespace vwks {

namespace {

uint32_t AlignmentCode(const RowPlanEntry& cell) {
    return (cell.attributes & CELL_ALIGNMENT) >> CELL_ALIGNMENT_SHIFT;
}

// A label spills into the empty positions after it while its text passes
// the columns so far; returns the position after its span.
uint32_t Spill(RowSpans& row, const RowPlanEntry* plan, const uint8_t* widths, uint32_t columns,
               uint32_t slot) {
    int32_t over = plan[slot].labelLength - widths[slot] - 1;
    uint32_t neighbour = slot + 1;
    while (over > 0 && neighbour < columns && plan[neighbour].opcode == 0) {
        ++row.spans[slot];
        over -= widths[neighbour] + 1;
        row.spans[neighbour] = 0;
        ++neighbour;
    }
    return neighbour;
}

// The spans of a row with a centred label, in column order.
RowSpans SpanCentredRow(const RowPlanEntry* plan, const uint8_t* widths, uint32_t columns) {
    RowSpans row{};
    std::memset(row.spans, 1, columns);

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
            const uint32_t neighbour = Spill(row, plan, widths, columns, slot);
            if (AlignmentCode(cell) == kAlignmentCentred) {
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

}  // namespace

// Without a centred label only the labels make spans, each over empty
// positions that only it can reach, so the labels are taken one by one from
// their mask; a centred label takes the row in column order.
RowSpans SpanRow(const RowPlanEntry* plan, const uint8_t* widths, uint32_t columns, uint64_t labels) {
    if (columns > static_cast<uint32_t>(kMaxColumns)) columns = kMaxColumns;
    if (columns < 64) labels &= (uint64_t{1} << columns) - 1;
    RowSpans row{};
    std::memset(row.spans, 1, columns);
    for (; labels != 0; labels &= labels - 1) {
        const auto slot = static_cast<uint32_t>(std::countr_zero(labels));
        if (AlignmentCode(plan[slot]) == kAlignmentCentred) return SpanCentredRow(plan, widths, columns);
        Spill(row, plan, widths, columns, slot);
    }
    return row;
}

}  // namespace vwks
