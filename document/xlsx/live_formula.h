// Which formulas go into a workbook live: only those whose meaning there is
// certain. Numbers, strings, cell and range references inside the converted
// part of their page, named ranges that became defined names, the binary
// operators + - * / and parentheses. Everything else (every call,
// comparison, unary minus, "^", "&", a reference outside the converted part)
// is kept as its value.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "document/formula_text.h"

namespace vwks::doc::xlsx {

// The cells of the page that the workbook holds, in sheet rows and columns.
struct SheetBounds {
    int64_t firstRow = 0, firstCol = 0;
    int64_t rowCount = 0, colCount = 0;
    bool Contains(int64_t row, int64_t col) const {
        return row >= firstRow && col >= firstCol && row - firstRow < rowCount && col - firstCol < colCount;
    }
};

struct LiveFormulaContext {
    SheetBounds bounds;
    // The defined name a named range became; none when it became none.
    std::function<std::optional<std::string>(const std::string& rangeName)> definedName;
};

// The workbook formula ("=B3*C3") of a decoded token stream, or none when
// the formula must be kept as its value.
std::optional<std::string> LiveFormula(const FormulaDecoding& formula, const LiveFormulaContext& context);

}  // namespace vwks::doc::xlsx
