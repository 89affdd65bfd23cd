// Placeholders for the sheet body until it is built; each is removed from
// here when its real definition lands.
#include "driver/host_interface.h"
#include "driver/status_codes.h"
#include "sheet/cell_values.h"
#include "sheet/sheet_driver.h"
#include "sheet/table_output.h"
#include "sheet/traversal.h"

namespace vwks {

extern "C" uint16_t RunConversion(uint8_t* driverBlock) {
    // The block is stored before the check, so it stays bound even when the call returns
    // STATUS_BAD_FORMAT.
    gBindings.driverBlock = driverBlock;
    // The null test must come first, because level is read through the same pointer; a level of 0
    // is refused as well.
    if (gBindings.workArea == nullptr || gBindings.workArea->level == 0) return STATUS_BAD_FORMAT;
    return 0;
}
void PreScanPage(WorkArea&) {}
void BuildCellCursors(WorkArea&) {}

void ConvertPageCells(WorkArea&) {}
void FillGap(WorkArea&, uint16_t, uint16_t) {}
uint16_t CursorHasCell(const WorkArea&, uint16_t, uint16_t) { return 0; }
void ReadAttributeRun(WorkArea&) {}
uint32_t LookupCellAttributes(WorkArea&, uint16_t, uint16_t) { return 0; }

// 0 is the code for no line; no definition record goes out and lineStylesSent keeps its bits.
uint16_t UseLineStyle(WorkArea&, uint16_t) { return 0; }
void BeginTable(WorkArea&) {}
void BeginRow(WorkArea&) {}
void EmitCell(WorkArea&, uint8_t) {}

// 0 means the cell is not written, so ConvertFormulaCell takes a string result as another cell's
// and shows the number.
uint16_t ReadCellFormat(WorkArea&) { return 0; }
void ShowValue(WorkArea&, double&) {}
void ConvertBlank(WorkArea&) {}
void ConvertInteger(WorkArea&) {}
void ConvertNumber(WorkArea&) {}
void ConvertLabel(WorkArea&) {}

}  // namespace vwks
