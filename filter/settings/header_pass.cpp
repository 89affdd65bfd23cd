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

constexpr uint8_t Op(uint16_t opcode) { return static_cast<uint8_t>(opcode); }

constexpr DispatchEntry kHeaderPassTable[] = {
    {Op(REC_WINDOW), ReadWindow},
    {Op(REC_COLUMN_WIDTHS), ReadColumnWidths},
    {Op(REC_PASSWORD), RefuseProtected},
    {Op(REC_ACTIVE_RANGE), ReadActiveRange},
    {Op(REC_NAMED_RANGE), ReadNamedRange},
    {Op(REC_PRINT_RANGE), ReadPrintRange},
    {Op(REC_HIDDEN_COLUMNS), ReadHiddenColumns},
    {Op(REC_STYLE), ReadStyleTable},
    {Op(REC_STYLE_COMPACT), ReadStyleTable},
    {Op(REC_FOOTER), ReadFooter},
    {Op(REC_HEADER), ReadHeader},
    {Op(REC_MARGINS), ReadMargins},
    {Op(REC_TITLES), ReadTitles},
    {Op(REC_ORIENTATION), ReadOrientation},
    {Op(REC_INTEGER), EndOfData},
    {Op(REC_NUMBER), EndOfData},
    {Op(REC_LABEL), EndOfData},
    {Op(REC_FORMULA), EndOfData},
    {Op(REC_EOF), EndOfData},
};

}  // namespace

void EndOfData(WorkArea& wa) { wa.status = STATUS_END_OF_DATA; }

void RefuseProtected(WorkArea& wa) { wa.status = STATUS_PROTECTED_FILE; }

void RunHeaderPass(WorkArea& wa) {
    while (wa.status == 0) {
        wa.recPosition = HostGetPosition();
        const uint16_t opcode = ReadRecordHeader(wa);
        Dispatch(wa, kHeaderPassTable, opcode);
        SkipRecordRest(wa);
    }
}

}  // namespace vwks
