// Placeholder for formula cells until they are built.
#include "formula/formula_cells.h"

namespace vwks {

void ConvertFormulaCell(WorkArea&) {}

}  // namespace vwks
