// The header pass over the records before the first value cell.
#pragma once

#include "driver/work_area.h"

namespace vwks {

// Runs the header pass from the current position until status is nonzero.
void RunHeaderPass(WorkArea& wa);
void EndOfData(WorkArea& wa);
void RefuseProtected(WorkArea& wa);

}  // namespace vwks
