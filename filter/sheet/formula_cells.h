// Formula cells: the value, the translated formula, a formula shown as text,
// and the string result that may follow a formula record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// Cell-pass handler of REC_FORMULA.
void ConvertFormulaCell(WorkArea& wa);

// Writes the infix text of a finished token stream of length bytes into out
// (capacity bytes), ended by a byte 0. A stream holding anything but numbers,
// operators, comparisons, parentheses, separators and zeros gives an empty
// text.
void RenderFormulaText(char* out, size_t capacity, const uint8_t* tokens, size_t length);

}  // namespace vwks
