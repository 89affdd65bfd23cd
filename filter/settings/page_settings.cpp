#include "settings/page_settings.h"

#include <cstring>

#include "driver/emitter.h"
#include "driver/host_interface.h"
#include "driver/output_records.h"
#include "driver/reader.h"
#include "settings/column_tables.h"
#include "settings/format_byte.h"

namespace vwks {

namespace {

constexpr int32_t kColumnWidthEntry = 3;  // column (u16), width (u8)
constexpr uint8_t kPortraitWidthChars = 80;
constexpr uint8_t kLandscapeWidthChars = 110;
constexpr int32_t kLineUnit = 200;         // host units per line, 6 lines to the inch
constexpr uint16_t kFallbackRightEdge = 1200;
constexpr uint16_t kShortSide = 10200;     // 8.5 inches
constexpr uint16_t kLongSide = 13200;      // 11 inches

// The page size record: the page's width and height, then fixed fields
// around the orientation byte.
constexpr size_t kPageWidthAt = 0;
constexpr size_t kPageHeightAt = 2;
constexpr size_t kPageSizeGivenAt = 4;    // u8, 1
constexpr size_t kPageFirstFixedAt = 5;   // u16, 0
constexpr size_t kPageLandscapeAt = 87;   // u8, 1 in landscape
constexpr size_t kPageSecondFixedAt = 88; // u8, 0
constexpr size_t kPageLastFixedAt = 89;   // u16, 1

// A signed margin word, sign-extended.
int32_t ReadSignedWord(WorkArea& wa) { return static_cast<int16_t>(ReadWord(wa)); }

}  // namespace

void ReadWindow(WorkArea& wa) {
    SkipBytes(wa, 4);
    const uint8_t formatByte = ReadByte(wa);
    // The mapping also sets cell flags; they belong to cells, not to the
    // sheet's default, so the flags are left as they were.
    const uint16_t flags = wa.cell.cellFlags;
    wa.defaultFormat = MapFormatByte(wa, formatByte);
    wa.cell.cellFlags = flags;
    SkipBytes(wa, 1);
    const uint8_t width = ReadByte(wa);
    wa.defaultColumnWidth = width;
    std::memset(wa.columnWidths, width, sizeof wa.columnWidths);
}

// Entries of three bytes to the end of the body; a tail of one or two bytes
// is left to the skip.
void ReadColumnWidths(WorkArea& wa) {
    while (wa.reader.recRemaining >= kColumnWidthEntry && wa.reader.status == 0) {
        const uint16_t column = ReadWord(wa);
        const uint8_t width = ReadByte(wa);
        if (column < kMaxColumns) wa.columnWidths[column] = width;
    }
}

void ReadHiddenColumns(WorkArea& wa) {
    // A short map leaves the bytes it lacks clear, so only its own bits count.
    uint8_t* map = wa.scratch.hiddenColumnMap;
    std::memset(map, 0, kHiddenColumnMapBytes);
    ReadBytes(wa, map, kHiddenColumnMapBytes);
    for (int column = 0; column < kMaxColumns; ++column) {
        if ((map[column / 8] >> (column % 8) & 1) != 0) wa.hiddenColumns[column] = 1;
    }
}

void ReadRowHeight(WorkArea& wa) {
    const uint16_t row = ReadWord(wa);
    const uint8_t height = ReadByte(wa);
    StoreRowHeight(wa, row, static_cast<uint16_t>(height * 10));
}

// The name holds at most 16 bytes; a longer body is cut, and a shorter one
// leaves no bytes of an earlier name behind.
void ReadPageName(WorkArea& wa) {
    std::memset(wa.pageName, 0, sizeof wa.pageName);
    ReadBytes(wa, wa.pageName, sizeof wa.pageName);
}

void ReadProtection(WorkArea& wa) { wa.sheetProtected = ReadByte(wa) != 0 ? 1 : 0; }

void ReadGridLines(WorkArea& wa) { wa.gridLines = ReadByte(wa); }

// The rows are kept as read; the title-row count needs the extent and is
// derived when the extent is computed.
void ReadTitles(WorkArea& wa) {
    ReadCellAddress(wa, wa.titleFirst);
    ReadCellAddress(wa, wa.titleLast);
    wa.hasTitles = 1;
}

// Margin words are in 1/64 of a character or line; the negations are made on
// the sign-extended words before the arithmetic shifts.
void ReadMargins(WorkArea& wa) {
    uint8_t* data = OutputData();
    const int32_t w1 = ReadSignedWord(wa);
    const int32_t w2 = ReadSignedWord(wa);
    const auto left = static_cast<uint16_t>(wa.charUnit * ((-w1) >> 6));
    auto right = static_cast<uint16_t>((wa.pageWidthChars + (w2 >> 6)) * wa.charUnit);
    if (static_cast<int16_t>(right) < 0) right = kFallbackRightEdge;
    StoreField<uint16_t>(data, 0, left);
    StoreField<uint16_t>(data, 2, right);
    EmitRecord(wa, OUT_PAGE, SUB_PAGE_MARGINS, LEN_PAGE_MARGINS, 0);

    const int32_t w3 = ReadSignedWord(wa);
    const int32_t w4 = ReadSignedWord(wa);
    StoreField<uint16_t>(data, 0, static_cast<uint16_t>(((-w3) >> 6) * kLineUnit));
    StoreField<uint16_t>(data, 2, static_cast<uint16_t>(((-w4) >> 6) * kLineUnit));
    EmitRecord(wa, OUT_PAGE, SUB_PAGE_MARGINS_VERTICAL, LEN_PAGE_MARGINS_VERTICAL, 0);
}

// Portrait is the host's default, so a portrait record is written only to
// undo a landscape one.
void ReadOrientation(WorkArea& wa) {
    wa.pageWidthChars = kPortraitWidthChars;
    const uint8_t flag = ReadByte(wa);
    uint8_t* data = OutputData();
    if (flag != 0) {
        wa.landscape = 1;
        wa.pageWidthChars = kLandscapeWidthChars;
        StoreField<uint16_t>(data, kPageWidthAt, kShortSide);
        StoreField<uint16_t>(data, kPageHeightAt, kLongSide);
    } else {
        if (wa.landscape == 0) return;
        wa.landscape = 0;
        StoreField<uint16_t>(data, kPageWidthAt, kLongSide);
        StoreField<uint16_t>(data, kPageHeightAt, kShortSide);
    }
    data[kPageSizeGivenAt] = 1;
    StoreField<uint16_t>(data, kPageFirstFixedAt, 0);
    data[kPageLandscapeAt] = wa.landscape;
    data[kPageSecondFixedAt] = 0;
    StoreField<uint16_t>(data, kPageLastFixedAt, 1);
    EmitRecord(wa, OUT_PAGE, SUB_PAGE_SIZE, LEN_PAGE_SIZE, 0);
}

void ReadPageBegin(WorkArea& wa) {
    wa.currentPage = ReadByte(wa);
    wa.out.page = wa.currentPage;
}

}  // namespace vwks
