/*
 * Walks the records ahead of the cells and hands each to the settings reader its opcode selects,
 * until status becomes nonzero. Handlers share the WorkArea and may stop partway through a body,
 * since the loop skips what is left. The first cell record ends the pass through that same status
 * field, as a refusal does.
 */
#include "settings/header_pass.h"

#include "driver/dispatch.h"
#include "driver/host_interface.h"
#include "driver/reader.h"
#include "driver/record_opcodes.h"
#include "driver/status_codes.h"
#include "settings/fonts_styles.h"
#include "settings/label_text.h"
#include "settings/named_ranges.h"
#include "settings/page_settings.h"

namespace vwks {

namespace {

// Rows are keyed by one opcode byte, so ReadStyleTable checks the full recType before it starts a
// run.
constexpr DispatchEntry kHeaderPassRows[] = {
    {OpcodeByte(REC_WINDOW), ReadWindow},
    {OpcodeByte(REC_COLUMN_WIDTHS), ReadColumnWidths},
    {OpcodeByte(REC_PASSWORD), RefuseProtected},
    {OpcodeByte(REC_ACTIVE_RANGE), ReadActiveRange},
    {OpcodeByte(REC_NAMED_RANGE), ReadNamedRange},
    {OpcodeByte(REC_PRINT_RANGE), ReadPrintRange},
    {OpcodeByte(REC_HIDDEN_COLUMNS), ReadHiddenColumns},
    {OpcodeByte(REC_STYLE), ReadStyleTable},
    {OpcodeByte(REC_STYLE_COMPACT), ReadStyleTable},
    {OpcodeByte(REC_FOOTER), ReadFooter},
    {OpcodeByte(REC_HEADER), ReadHeader},
    {OpcodeByte(REC_MARGINS), ReadMargins},
    {OpcodeByte(REC_TITLES), ReadTitles},
    {OpcodeByte(REC_ORIENTATION), ReadOrientation},
    {OpcodeByte(REC_INTEGER), EndOfData},
    {OpcodeByte(REC_NUMBER), EndOfData},
    {OpcodeByte(REC_LABEL), EndOfData},
    {OpcodeByte(REC_FORMULA), EndOfData},
    {OpcodeByte(REC_EOF), EndOfData},
};
constexpr DispatchTable kHeaderPassTable = MakeDispatchTable(kHeaderPassRows);

}  // namespace

void EndOfData(WorkArea& wa) { wa.reader.status = STATUS_END_OF_DATA; }

void RefuseProtected(WorkArea& wa) { wa.reader.status = STATUS_PROTECTED_FILE; }

void RunHeaderPass(WorkArea& wa) {
    while (wa.reader.status == 0) {
        // Stored before the header is read, because ReadStyleTable seeks back to recPosition to
        // read its run again.
        if (!TellPosition(wa, wa.reader.recPosition)) break;
        const uint16_t opcode = ReadRecordHeader(wa);
        Dispatch(wa, kHeaderPassTable, opcode);
        SkipRecordRest(wa);
    }
}

}  // namespace vwks
