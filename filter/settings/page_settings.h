// Column, row and page settings records.
#pragma once

#include "driver/work_area.h"

namespace vwks {

void ReadWindow(WorkArea& wa);
void ReadColumnWidths(WorkArea& wa);
void ReadHiddenColumns(WorkArea& wa);
void ReadRowHeight(WorkArea& wa);
void ReadPageName(WorkArea& wa);
void ReadProtection(WorkArea& wa);
void ReadGridLines(WorkArea& wa);
void ReadTitles(WorkArea& wa);
void ReadMargins(WorkArea& wa);
void ReadOrientation(WorkArea& wa);
void ReadPageBegin(WorkArea& wa);

}  // namespace vwks
