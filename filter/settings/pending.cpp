// Placeholders for the settings handlers until they are built; each is
// removed from here when its real definition lands.
#include "settings/fonts_styles.h"
#include "settings/label_text.h"
#include "settings/named_ranges.h"
#include "settings/page_settings.h"
#include "driver/host_interface.h"

namespace vwks {

// The empty handlers consume no bytes, so a record's whole body is left to the dispatch loop and
// the work area keeps its earlier values.
void ReadActiveRange(WorkArea&) {}
void ReadNamedRange(WorkArea&) {}
void ReadPrintRange(WorkArea&) {}
void PublishNamedRanges(WorkArea&) {
    // Pointer and count are cleared together, so the block holds no leftover table for the formula
    // translator to follow.
    StoreField<uint8_t*>(gBindings.driverBlock, DB_NAMED_RANGES, nullptr);
    StoreField<uint16_t>(gBindings.driverBlock, DB_NAMED_RANGE_COUNT, 0);
}
void ComputeExtent(WorkArea&) {}

void ReadWindow(WorkArea&) {}
void ReadColumnWidths(WorkArea&) {}
void ReadHiddenColumns(WorkArea&) {}
void ReadRowHeight(WorkArea&) {}
void ReadPageName(WorkArea&) {}
void ReadProtection(WorkArea&) {}
void ReadGridLines(WorkArea&) {}
void ReadTitles(WorkArea&) {}
void ReadMargins(WorkArea&) {}
void ReadOrientation(WorkArea&) {}
void ReadPageBegin(WorkArea&) {}

const uint8_t* PaletteColour(uint32_t) {
    // Static storage keeps the returned pointer valid after the call; every index, however large,
    // gives these three bytes.
    static const uint8_t kBlack[3] = {0, 0, 0};
    return kBlack;
}
void ReadFonts(WorkArea&) {}
void ReadFontDescription(WorkArea&, uint16_t) {}
// Leaves currentFont as it was, so SelectCellFont calls again for each cell whose font differs
// from it.
void SelectFont(WorkArea&, uint16_t) {}
void ReadStyleTable(WorkArea&) {}
void ReadStyleEntry(WorkArea&, uint16_t) {}
void SelectStyle(WorkArea&, uint16_t) {}

void ConvertLabelText(WorkArea&, uint16_t) {}
void ReadHeader(WorkArea&) {}
void ReadFooter(WorkArea&) {}

}  // namespace vwks
