// The page pass: the pre-scan of a page's settings records and the cursors
// on its first cell of each column.
#include "sheet/sheet_driver.h"

#include <cstdint>
#include <cstring>

#include "driver/dispatch.h"
#include "driver/double_byte.h"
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
constexpr DispatchEntry kVersion1PreScanRows[] = {
    {OpcodeByte(REC_EOF), EndOfData},
    {OpcodeByte(REC_PROTECTION), ReadProtection},
    {OpcodeByte(REC_FONTS), ReadFonts},
    {OpcodeByte(REC_CELL_ATTRIBUTES), ReadAttributeRun},
    {OpcodeByte(REC_GRID_LINES), ReadGridLines},
};
constexpr DispatchTable kVersion1PreScan = MakeDispatchTable(kVersion1PreScanRows);

// A version-2 worksheet's pre-scan reads one page's settings and stops at
// its first cell, at its end, or at the end of the file.
constexpr DispatchEntry kVersion2PreScanRows[] = {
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
constexpr DispatchTable kVersion2PreScan = MakeDispatchTable(kVersion2PreScanRows);

}  // namespace

namespace {

// Opcodes whose first record ends the header pass: the file's run of cell
// records begins at the first of them.
bool StartsCellRun(uint16_t opcode) {
    return opcode == REC_INTEGER || opcode == REC_NUMBER || opcode == REC_LABEL ||
           opcode == REC_FORMULA;
}

// The pre-scan passes over a cell record by moving past its body, so a
// record that the file cuts inside its cell header ends the pre-scan on that
// move, not on the failed read of the cell header: the read's failure is
// kept only when the move succeeds.
void PassOverAsThePreScan(WorkArea& wa, uint16_t keptBefore, uint32_t bodyEnd) {
    const uint16_t failure = wa.reader.status;
    wa.reader.readFailure = keptBefore;
    if (!SeekPosition(wa, bodyEnd)) return;
    KeepFailure(wa, failure);
    wa.reader.status = failure;
}

// A cell header of the run. On version 1 the format byte, the column, the
// page and the row's low byte come in one read, and the row's high byte only
// where the record can take its column's cursor (a column past the last one
// taken): no other record needs its row. Returns, as ReadCellHeader does,
// whether the cell lies in the extent; 0 where the row was not read.
// RunCellHeaderFrom takes it on from the first four bytes, read already.
uint16_t RunCellHeaderFrom(WorkArea& wa, uint32_t first, uint8_t& format, int32_t last) {
    format = static_cast<uint8_t>(first);
    const uint16_t column = static_cast<uint8_t>(first >> 8);
    wa.reader.cellCol = column;
    wa.reader.cellPage = static_cast<uint8_t>(first >> 16);
    // A body too short for the row still has its high byte read, so that a
    // header running past the end of the file fails as it does in every
    // other extent.
    if (last != -1 && column <= last && wa.reader.recRemaining > 0) return 0;
    const uint16_t row = static_cast<uint16_t>(first >> 24 | uint32_t{ReadByte(wa)} << 8);
    wa.reader.cellRow = row;
    return CellInExtent(wa, row, column);
}

uint16_t ReadRunCellHeader(WorkArea& wa, uint8_t& format, int32_t last) {
    if (IsVersion2(wa)) return ReadCellHeader(wa, format);
    const uint32_t first = ReadDword(wa);
    if (wa.reader.status != 0) return 0;
    return RunCellHeaderFrom(wa, first, format, last);
}

// The run of cell records from the header just read: each column of the
// extent gets the position of its first cell record in the run. The header
// of the record that ended the run is left read. inScan: the run is read by
// the pre-scan, which has not passed over its records before. Returns true
// when an attribute record followed a formula of the run, which the run
// passes over.
// kVersion1: the sheet's version (not IsVersion2), known for the whole run.
template <bool kVersion1>
bool TakeRunCursorsOf(WorkArea& wa, bool inScan) {
    // Columns without a cell on this page must not keep another page's cursor.
    std::memset(wa.cellCursors, 0, sizeof wa.cellCursors);
    bool attributesPassed = false;
    int32_t last = -1;
    while (wa.reader.status == 0 && IsCellOpcode(wa.reader.recType)) {
        // The records of a column after its first take no cursor: they are
        // passed over in one loop, to the next column's first record.
        uint32_t bodyEnd = 0;
        uint16_t keptBefore = 0;
        uint8_t format = 0;
        uint16_t inside = 0;
        RunPass pass = RunPass::Declined;
        if constexpr (kVersion1) {
            const RunPassEnd end = PassOverRunCells(wa, last);
            pass = end.pass;
            if (end.attributesPassed) attributesPassed = true;
            bodyEnd = end.bodyEnd;
            keptBefore = end.keptBefore;
            if (pass == RunPass::Column) inside = RunCellHeaderFrom(wa, end.first, format, last);
        }
        if (pass == RunPass::Declined) {
            if (wa.reader.status != 0 || !IsCellOpcode(wa.reader.recType)) break;
            uint32_t bodyAt = 0;
            if (inScan && !TellPosition(wa, bodyAt)) break;
            bodyEnd = bodyAt + static_cast<uint32_t>(wa.reader.recRemaining);
            keptBefore = wa.reader.readFailure;
            inside = ReadRunCellHeader(wa, format, last);
        }
        // A record cut by the end of the file ends the run: the failed reads
        // do not move on, so the skip back would read its header again.
        if (wa.reader.status != 0) {
            if (inScan) PassOverAsThePreScan(wa, keptBefore, bodyEnd);
            break;
        }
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
            if (wa.reader.recType == REC_CELL_ATTRIBUTES) attributesPassed = true;
            SkipRecordRest(wa);
            ReadRecordHeader(wa);
        }
    }
    return attributesPassed;
}

bool TakeRunCursors(WorkArea& wa, bool inScan) {
    return IsVersion2(wa) ? TakeRunCursorsOf<false>(wa, inScan) : TakeRunCursorsOf<true>(wa, inScan);
}

// Where the version-1 pre-scan stands after meeting a cell record.
enum class RunInScan {
    NotTheRun,  // not the header pass's first cell: the record is passed over as before
    Built,      // the cursors are built; the header of the record after the run is read
    ReadAgain,  // the cursors are built; the file is back at the run's first header
};

// The version-1 pre-scan meets the run of cell records on its way through
// the file, where the header pass found the first cell: the cursors are
// built there, and the pre-scan goes on with the record that ended the run,
// so the cells are read once.
RunInScan BuildCursorsInScan(WorkArea& wa) {
    uint32_t at = 0;
    if (!TellPosition(wa, at) || at != wa.reader.recPosition + 4) return RunInScan::NotTheRun;
    // An attribute record that the run passed over after a formula is one
    // the pre-scan must read: the pre-scan then reads the run's records
    // again, from its start, as any others.
    if (!TakeRunCursors(wa, true)) return RunInScan::Built;
    if (wa.reader.status == 0) SeekPosition(wa, wa.reader.recPosition);
    return RunInScan::ReadAgain;
}

}  // namespace

bool PreScanPage(WorkArea& wa) {
    const bool version2 = IsVersion2(wa);
    bool runMet = false;
    bool cursorsBuilt = false;
    while (wa.reader.status == 0 && wa.outputStatus == 0) {
        if (version2 && !TellPosition(wa, wa.reader.recPosition)) break;
        uint16_t opcode = ReadRecordHeader(wa);
        if (version2) {
            Dispatch(wa, kVersion2PreScan, opcode);
            SkipRecordRest(wa);
            continue;
        }
        if (!runMet && wa.reader.status == 0 && StartsCellRun(opcode)) {
            runMet = true;
            const RunInScan run = BuildCursorsInScan(wa);
            cursorsBuilt = run != RunInScan::NotTheRun;
            if (run == RunInScan::ReadAgain) continue;
            opcode = wa.reader.recType;
        }
        Dispatch(wa, kVersion1PreScan, opcode);
        SkipRecordRest(wa);
    }
    wa.groupedLabels = !version2 && wa.reader.status == STATUS_END_OF_DATA &&
                               wa.reader.readFailure == 0 && !HasLeadBytes(HostCodePage())
                           ? 1
                           : 0;
    return cursorsBuilt;
}

// The file stands at the header of the page's first cell record, or of the
// record that ended the pre-scan. Each column of the extent gets the position
// of its first cell record in the page's run of cell records.
void BuildCellCursors(WorkArea& wa) {
    ReadRecordHeader(wa);
    TakeRunCursors(wa, false);
    SkipBytes(wa, -wa.reader.recOffset);
}

}  // namespace vwks
