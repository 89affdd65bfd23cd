// The columns each cell of a row covers, from the row plan alone.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// A label whose text is wider than its column spills into the empty
// positions after it, and a label with alignment code 7 is centred over the
// next spanCount cells, taken while each stands right after the span so far
// and is not a label. Every other position covers itself.
struct RowSpans {
    uint8_t spans[kMaxColumns];  // columns each position covers; 0 for one covered from its left
    bool centred;                // a centred label stands in the row
};

// The spans of a row of columns positions (at most kMaxColumns) from its
// plan, the width in characters of each position's column, and the
// positions of the plan that hold a label (bit i for position i).
RowSpans SpanRow(const RowPlanEntry* plan, const uint8_t* widths, uint32_t columns, uint64_t labels);

// The alignment code of a CellAttributes word that centres a label over the
// cells after it.
inline constexpr uint32_t kAlignmentCentred = 7;

}  // namespace vwks
