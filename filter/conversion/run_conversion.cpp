// The conversion entry: every page of the extent becomes one host table.
#include "conversion/run_conversion.h"

#include <cstdint>
#include <cstring>

#include "driver/dispatch.h"
#include "driver/emitter.h"
#include "driver/failure.h"
#include "driver/host_interface.h"
#include "driver/output_records.h"
#include "driver/reader.h"
#include "driver/record_opcodes.h"
#include "driver/status_codes.h"
#include "settings/fonts_styles.h"
#include "settings/named_ranges.h"
#include "settings/page_settings.h"
#include "sheet/sheet_driver.h"
#include "sheet/sheet_internal.h"
#include "sheet/traversal.h"

namespace vwks {

namespace {

// A version-2 worksheet has at most 256 pages, numbered by a byte.
constexpr uint16_t kLastPageNumber = 255;

// Passes over the records before the extent's first page. Returns false
// when the file ends first.
bool FindFirstPage(WorkArea& wa) {
    while (wa.currentPage < wa.firstPage && wa.reader.status == 0) {
        if (!TellPosition(wa, wa.reader.recPosition)) break;
        ReadRecordHeader(wa);
        if (wa.reader.recType == REC_PAGE_BEGIN) {
            ReadPageBegin(wa);
            wa.pageBegun = 1;
        }
        SkipRecordRest(wa);
    }
    return wa.currentPage >= wa.firstPage;
}

void ResetPageTables(WorkArea& wa) {
    if (IsVersion2(wa))
        std::memset(wa.columnWidths, static_cast<uint8_t>(wa.defaultColumnWidth),
                    sizeof wa.columnWidths);
    const uint32_t bytes = uint32_t{wa.rowCount} * 2;
    if (wa.rowHeights != nullptr && bytes <= 0xFFFF)
        HostZero(wa.rowHeights, static_cast<uint16_t>(bytes));
}

uint16_t Result(WorkArea& wa) {
    NoteFailure(wa);
    return EntryResult(wa, Entry::Conversion);
}

}  // namespace

extern "C" uint16_t RunConversion(uint8_t* driverBlock) {
    gBindings.driverBlock = driverBlock;
    gBindings.outputRecord = LoadField<uint8_t*>(driverBlock, DB_OUTPUT_RECORD);
    // Nothing to convert after a refused open: the conversion gives the
    // open's status again and reads nothing.
    if (gBindings.openStatus != 0) return gBindings.openStatus;
    WorkArea* bound = BoundWorkArea();
    if (bound == nullptr || bound->level == LEVEL_NONE) return STATUS_BAD_FORMAT;
    WorkArea& wa = *bound;
    const bool version2 = IsVersion2(wa);

    wa.reader.status = 0;
    wa.reader.readFailure = 0;
    wa.reader.positionLost = 0;
    // The host may have moved the file since the open.
    wa.reader.positionKnown = 0;
    SeekPosition(wa, 0);
    ComputeExtent(wa);
    // Without its row-height table, or without the start of the file, the
    // conversion cannot go on.
    if (wa.reader.status != 0) return Result(wa);

    // A version-1 worksheet holds page 0 only; version-2 page numbers are
    // bytes. Either way the page loop below only meets pages the file has.
    if (!version2) {
        wa.firstPage = 0;
        wa.lastPage = 0;
    } else if (wa.lastPage > kLastPageNumber) {
        wa.lastPage = kLastPageNumber;
    }

    wa.pageBegun = 0;
    const bool firstPageFound = FindFirstPage(wa);
    SelectFont(wa, 0);
    if (!version2) SeekPosition(wa, 0);
    if (!firstPageFound || wa.reader.positionLost != 0) return Result(wa);

    if (wa.firstPage <= wa.lastPage) {
        const uint32_t pageLimit = uint32_t{wa.lastPage} - wa.firstPage + 1;
        uint32_t tables = 0;
        uint32_t previousPage = 0;
        for (;;) {
            ResetPageTables(wa);
            if (tables != 0) wa.pageBegun = 0;
            const bool cursorsBuilt = PreScanPage(wa);
            // The first page may stand without its page begin in a file
            // whose cells follow the header; it does not when the pre-scan
            // ran to the end of the file.
            const bool endedOnPage =
                wa.reader.status == STATUS_END_OF_DATA && OpcodeByte(wa.reader.recType) != OpcodeByte(REC_EOF);
            if (wa.reader.status == STATUS_END_OF_DATA) wa.reader.status = 0;
            const bool scanFailed = wa.reader.status != 0;
            NoteFailure(wa);
            if (wa.outputStatus != 0) return Result(wa);

            const uint32_t page = wa.currentPage;
            if (version2) {
                // A failed position or skip service in the pre-scan leaves
                // no position the page's cells are known to begin at.
                if (wa.reader.positionLost != 0) break;
                const bool pagePresent = wa.pageBegun != 0 || (tables == 0 && endedOnPage);
                if (!pagePresent) break;
                if (tables != 0 && page <= previousPage) break;
                if (page > wa.lastPage) break;
            }

            if (!SeekPosition(wa, wa.reader.recPosition)) break;
            if (!cursorsBuilt) BuildCellCursors(wa);
            ConvertPageCells(wa);
            ++tables;
            previousPage = page;
            NoteFailure(wa);
            if (wa.outputStatus != 0) return Result(wa);
            if (!version2 || scanFailed || wa.reader.status != 0) break;
            if (page + 1 > wa.lastPage || tables >= pageLimit) break;
        }
    }

    // The text colour goes back to palette index 0.
    if (version2 && wa.outputStatus == 0 && wa.currentColour != 0xFFFF && wa.currentColour != 0) {
        std::memcpy(OutputData(), PaletteColour(0), 3);
        EmitRecord(wa, OUT_FONT, SUB_FONT_COLOUR, LEN_FONT_COLOUR, 0);
    }
    return Result(wa);
}

}  // namespace vwks
