// Column, row and page settings records. Each is a record handler of the
// header pass or of a page's pre-scan: it reads the current record's body
// and leaves what it does not read to the dispatch loop.
#pragma once

#include "driver/work_area.h"

namespace vwks {

// REC_WINDOW: the default display format and the default column width.
void ReadWindow(WorkArea& wa);
// REC_COLUMN_WIDTHS and REC_PAGE_COLUMN_WIDTHS: (column, width) entries.
void ReadColumnWidths(WorkArea& wa);
// REC_HIDDEN_COLUMNS and REC_PAGE_HIDDEN_COLUMNS: the hidden-column bit map.
void ReadHiddenColumns(WorkArea& wa);
// REC_ROW_HEIGHT: one row's height, kept for rows inside the extent.
void ReadRowHeight(WorkArea& wa);
// REC_PAGE_NAME: at most 16 bytes of the page's name, for its table.
void ReadPageName(WorkArea& wa);
// REC_PROTECTION: whether the sheet's cells are protected.
void ReadProtection(WorkArea& wa);
// REC_GRID_LINES: whether the tables show grid lines.
void ReadGridLines(WorkArea& wa);
// REC_TITLES: the print title rows, counted once the extent is known.
void ReadTitles(WorkArea& wa);
// REC_MARGINS: writes the page's horizontal and vertical margin records.
void ReadMargins(WorkArea& wa);
// REC_ORIENTATION: writes the page size record of a landscape page, or of a
// portrait page after a landscape one.
void ReadOrientation(WorkArea& wa);
// REC_PAGE_BEGIN: the page number, for currentPage and the output page.
void ReadPageBegin(WorkArea& wa);

}  // namespace vwks
