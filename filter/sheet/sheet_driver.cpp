// The page pass: the pre-scan of a page's settings records and the cursors
// on its first cell of each column.
#include "sheet/sheet_driver.h"

#include <cstdint>
#include <cstring>

#include "driver/dispatch.h"
#include "driver/emitter.h"
#include "driver/host_interface.h"
#include "driver/output_records.h"
#include "driver/reader.h"
#include "driver/record_opcodes.h"
#include "driver/status_codes.h"
#include "settings/fonts_styles.h"
#include "settings/header_pass.h"
#include "settings/named_ranges.h"
#include "settings/page_settings.h"
#include "sheet/sheet_internal.h"
#include "sheet/traversal.h"

namespace vwks {

namespace {

// A page begin met by the pre-scan: the page exists in the file.
void PageBeginInScan(WorkArea& wa) {
    ReadPageBegin(wa);
    wa.pageBegun = 1;
}

// A version-1 worksheet's pre-scan reads the whole file.
constexpr DispatchEntry kVersion1PreScan[] = {
    {OpcodeByte(REC_EOF), EndOfData},
    {OpcodeByte(REC_PROTECTION), ReadProtection},
    {OpcodeByte(REC_FONTS), ReadFonts},
    {OpcodeByte(REC_CELL_ATTRIBUTES), ReadAttributeRun},
    {OpcodeByte(REC_GRID_LINES), ReadGridLines},
};

// A version-2 worksheet's pre-scan reads one page's settings and stops at
// its first cell, at its end, or at the end of the file.
constexpr DispatchEntry kVersion2PreScan[] = {
    {OpcodeByte(REC_EOF), EndOfData},
    {OpcodeByte(REC_PROTECTION), ReadProtection},
    {OpcodeByte(REC_GRID_LINES), ReadGridLines},
    {OpcodeByte(REC_ROW_HEIGHT), ReadRowHeight},
    {OpcodeByte(REC_PAGE_COLUMN_WIDTHS), ReadColumnWidths},
    {OpcodeByte(REC_PAGE_HIDDEN_COLUMNS), ReadHiddenColumns},
    {OpcodeByte(REC_PAGE_NAME), ReadPageName},
    {OpcodeByte(REC_PAGE_BEGIN), PageBeginInScan},
    {OpcodeByte(REC_BLANK), EndOfData},
    {OpcodeByte(REC_INTEGER), EndOfData},
    {OpcodeByte(REC_NUMBER), EndOfData},
    {OpcodeByte(REC_LABEL), EndOfData},
    {OpcodeByte(REC_FORMULA), EndOfData},
    {OpcodeByte(REC_PAGE_END), EndOfData},
};

}  // namespace

void PreScanPage(WorkArea& wa) {
    const bool version2 = IsVersion2(wa);
    while (wa.reader.status == 0 && wa.outputStatus == 0) {
        if (version2 && !TellPosition(wa, wa.reader.recPosition)) break;
        const uint16_t opcode = ReadRecordHeader(wa);
        if (version2)
            Dispatch(wa, kVersion2PreScan, opcode);
        else
            Dispatch(wa, kVersion1PreScan, opcode);
        SkipRecordRest(wa);
    }
}

// The file stands at the header of the page's first cell record, or of the
// record that ended the pre-scan. Each column of the extent gets the position
// of its first cell record in the page's run of cell records.
void BuildCellCursors(WorkArea& wa) {
    // Columns without a cell on this page must not keep another page's cursor.
    std::memset(wa.cellCursors, 0, sizeof wa.cellCursors);
    int32_t last = -1;
    ReadRecordHeader(wa);
    while (wa.reader.status == 0 && IsCellOpcode(wa.reader.recType)) {
        uint8_t format = 0;
        const uint16_t inside = ReadCellHeader(wa, format);
        // A record cut by the end of the file ends the run: the failed reads
        // do not move on, so the skip back would read its header again.
        if (wa.reader.status != 0) break;
        if (ColumnCursor* cursor = TakeRunCursor(wa, wa.cellCursors, inside, last)) {
            // What the conversion of the cell would read again: the body
            // length (offset and remainder move together, so the step back
            // keeps it) and, when read whole, the cell header's fields.
            cursor->opcode = wa.reader.recType;
            cursor->length = static_cast<uint16_t>(wa.reader.recRemaining + wa.reader.recOffset - 4);
            cursor->placeKnown =
                wa.reader.recordReadFailed == 0 && CellHeaderReadFirst(wa.reader.recType) ? 1 : 0;
            cursor->format = format;
            cursor->page = static_cast<uint8_t>(wa.reader.cellPage);
        }
        const uint16_t previous = wa.reader.recType;
        SkipRecordRest(wa);
        ReadRecordHeader(wa);
        // One follow-up record is allowed after a formula.
        if (previous == REC_FORMULA &&
            (wa.reader.recType == REC_FORMULA_STRING || wa.reader.recType == REC_CELL_ATTRIBUTES)) {
            SkipRecordRest(wa);
            ReadRecordHeader(wa);
        }
    }
    SkipBytes(wa, -wa.reader.recOffset);
}

}  // namespace vwks
