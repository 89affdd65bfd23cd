// Formula cells.
#pragma once

#include "driver/work_area.h"

namespace vwks {

void ConvertFormulaCell(WorkArea& wa);

}  // namespace vwks
