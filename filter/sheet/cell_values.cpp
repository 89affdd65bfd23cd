// Blank, integer, number and label cells: each handler reads its cell's
// format, writes the cell record and then the text the cell shows.
#include "sheet/cell_values.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "display/date_format.h"
#include "display/number_digits.h"
#include "display/number_format.h"
#include "driver/double_byte.h"
#include "driver/emitter.h"
#include "driver/output_records.h"
#include "driver/pool.h"
#include "driver/reader.h"
#include "settings/column_tables.h"
#include "settings/fonts_styles.h"
#include "settings/label_text.h"
#include "sheet/row_plan.h"
#include "sheet/sheet_internal.h"
#include "sheet/table_output.h"
#include "sheet/traversal.h"

namespace vwks {

namespace {

// The shown number text holds the widest text FormatNumber writes.
static_assert(kShownTextSize >= kNumberTextMax);

// Alignment code of a CellAttributes word to the cell's alignment.
constexpr uint8_t AlignmentMap[8] = {
    ALIGN_GENERAL, ALIGN_LEFT,    ALIGN_RIGHT,   ALIGN_CENTRE,
    ALIGN_GENERAL, ALIGN_GENERAL, ALIGN_GENERAL, ALIGN_CENTRE,  // 7: covers the cells after it
};

// Display classes of a format word (bits 8-11).
constexpr unsigned kClassDateTime = 0x8;
constexpr unsigned kClassText = 0x9;
constexpr unsigned kClassBar = 0xD;

// The number text of a cell: '.' decimal, ',' thousands, and room for two
// sign letters and a currency sign.
constexpr uint16_t kDisplaySeparators = 0x2C2E;
constexpr uint32_t kDisplayReserve = 0x60000;

// Label prefixes.
constexpr uint8_t kPrefixRight = 0x22;    // double quote
constexpr uint8_t kPrefixCentre = 0x5E;   // ^
constexpr uint8_t kPrefixRepeat = 0x5C;   // backslash
constexpr uint8_t kPrefixCentre2 = 0x25;  // %, version 2 only
constexpr uint8_t kPrefixBreak = 0x7C;    // vertical bar

// A repeated label's text is at most a length byte's worth.
constexpr int32_t kRepeatBufferLimit = 256;


uint8_t CellAlignment(uint32_t attributes, uint8_t general) {
    const uint8_t alignment = AlignmentMap[(attributes & CELL_ALIGNMENT) >> CELL_ALIGNMENT_SHIFT];
    return alignment == ALIGN_GENERAL ? general : alignment;
}

uint16_t CellFont(uint32_t attributes) {
    return static_cast<uint16_t>(attributes >> CELL_FONT_SHIFT);
}

void SelectCellFont(WorkArea& wa, uint32_t attributes) {
    const uint16_t font = CellFont(attributes);
    if (font != wa.currentFont) SelectFont(wa, font);
}

void RestoreFont(WorkArea& wa) {
    if (wa.currentFont != 0) SelectFont(wa, 0);
}

// True when the cell at (cellRow, cellCol), whose slot in the column tables
// is given, is not at the output position: a span to its left covers its
// column in this row, or the output has moved past it. Such a cell writes
// nothing.
bool CellIsCovered(const WorkArea& wa, uint32_t slot) {
    if (slot >= static_cast<uint32_t>(kMaxColumns)) return true;
    if (wa.columnSpans[slot] == 0) return true;
    return wa.out.column > wa.reader.cellCol || wa.out.column > wa.lastCol;
}

// The bar of signs: one sign per unit of the value, as wide as the column
// allows; a value too large for the column shows "*" over its width.
void WriteBar(WorkArea& wa, double value, uint16_t width) {
    int32_t count = 0;
    uint16_t sign = '+';
    if (std::isnan(value) || std::fabs(value) >= 2147483648.0) {
        count = width;
        sign = '*';
    } else {
        // The count comes from the low 16 bits of the whole part.
        count = static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(value)));
        if (count == -32768) {
            count = width;
            sign = '*';
        } else if (count < 0) {
            count = -count;
            sign = '-';
        } else if (count == 0) {
            count = 1;
            sign = '.';
        }
        if (count > width) {
            count = width;
            sign = '*';
        }
    }
    uint8_t* data = OutputData();
    for (int32_t i = 0; i < count; ++i) StoreField<uint16_t>(data, 2 * static_cast<size_t>(i), sign);
    EmitRecord(wa, OUT_TEXT, 0, static_cast<uint16_t>(2 * count), static_cast<uint16_t>(count));
}

// The m bytes (m > 0) of a repeated label's text, followed by a 0 byte,
// repeated to fill the column and one more character.
void WriteRepeatedUnits(WorkArea& wa, const uint8_t* text, uint32_t m) {
    const uint16_t codePage = HostCodePage();
    const uint32_t units = uint32_t{ColumnWidthAt(wa, wa.reader.cellCol)} + 1;
    uint8_t* data = OutputData();
    const CharacterFn character = HostService<CharacterFn>(HS_CHARACTER);
    uint8_t* const driverBlock = gBindings.driverBlock;
    uint32_t position = 0;
    if (!HasLeadBytes(codePage)) {
        // Every byte is a character of its own, a zero byte included.
        for (uint32_t k = 0; k < units; ++k) {
            StoreField<uint16_t>(data, 2 * k, character(driverBlock, text[position]));
            if (++position >= m) position = 0;
        }
    } else {
        for (uint32_t k = 0; k < units; ++k) {
            const uint16_t code = AssembleCharacter(codePage, text, m, position);
            StoreField<uint16_t>(data, 2 * k, character(driverBlock, code));
            if (position >= m) position = 0;
        }
    }
    EmitRecord(wa, OUT_TEXT, 0, static_cast<uint16_t>(2 * units), static_cast<uint16_t>(units));
}

// A backslash label: its text repeated to fill the column and one more
// character.
void WriteRepeatedText(WorkArea& wa) {
    if (wa.reader.recRemaining < 2) return;
    const int32_t size = wa.reader.recRemaining < kRepeatBufferLimit ? wa.reader.recRemaining : kRepeatBufferLimit;
    uint8_t* text = PoolTake(wa, static_cast<uint32_t>(size));
    if (text == nullptr) return;

    const uint8_t n = ReadByte(wa);
    const uint16_t room = static_cast<uint16_t>(size - 1);
    const int32_t before = wa.reader.recRemaining;
    ReadBytes(wa, text, n < room ? n : room);
    const uint32_t m = static_cast<uint32_t>(before - wa.reader.recRemaining);
    text[m] = 0;
    if (m != 0) WriteRepeatedUnits(wa, text, m);
}

uint8_t PrefixAlignment(WorkArea& wa, uint8_t prefix) {
    if (prefix == kPrefixRight) return ALIGN_RIGHT;
    if (prefix == kPrefixCentre || prefix == kPrefixRepeat || (prefix == kPrefixCentre2 && IsVersion2(wa)))
        return ALIGN_CENTRE;
    return ALIGN_LEFT;
}

// A label read byte by byte: its prefix, then by the prefix its length byte
// and text, as the reads after each need them.
void ConvertLabelByBytes(WorkArea& wa) {
    const uint8_t prefix = ReadByte(wa);
    EmitCell(wa, PrefixAlignment(wa, prefix));
    SelectCellFont(wa, PositionAttributes(wa, ColumnSlot(wa, wa.reader.cellCol)));

    if (prefix == kPrefixRepeat) {
        WriteRepeatedText(wa);
    } else if (prefix == kPrefixBreak) {
        wa.outputState |= OS_BREAK_NEXT_ROW;
    } else {
        ConvertLabelText(wa, ReadByte(wa));
    }
    RestoreFont(wa);
}

// A label whose body the walk left to be read in groups of four, after
// lead bytes of its cell header (EnterCell): the whole body is read at once
// and converted from there, as ConvertLabelByBytes converts it, which reads
// no more of it than the prefix asks. A failed group is read again byte by
// byte, as ever, and its failure kept.
[[gnu::always_inline]] inline void ConvertLabelBody(WorkArea& wa, uint32_t lead) {
    uint8_t bytes[kLabelBodyLimit + 3];
    static_assert(kLabelBodyLimit + 3 <= 0xFFFF);
    // lead + 2 to sizeof bytes, a multiple of four (LabelBodyLead)
    const auto total = static_cast<uint32_t>(wa.reader.recRemaining);
    ReadWholeGroups(wa, bytes, static_cast<uint16_t>(total));
    const uint32_t body = total - lead;
    const uint8_t prefix = bytes[lead];
    const uint8_t n = bytes[lead + 1];
    const uint8_t* const text = bytes + lead + 2;
    EmitCell(wa, PrefixAlignment(wa, prefix));
    SelectCellFont(wa, PositionAttributes(wa, ColumnSlot(wa, wa.reader.cellCol)));

    if (prefix == kPrefixRepeat) {
        // The pool buffer of the repeated text holds what the body has after
        // the prefix, at most a length byte's worth and its zero.
        if (body >= 3) {
            const uint32_t size = body - 1 < uint32_t{kRepeatBufferLimit} ? body - 1 : uint32_t{kRepeatBufferLimit};
            uint8_t* repeated = PoolTake(wa, size);
            if (repeated != nullptr) {
                const uint32_t m = n < body - 2 ? n : body - 2;
                std::memcpy(repeated, text, m);
                repeated[m] = 0;
                if (m != 0) WriteRepeatedUnits(wa, repeated, m);
            }
        }
    } else if (prefix == kPrefixBreak) {
        wa.outputState |= OS_BREAK_NEXT_ROW;
    } else {
        // At most the n characters and the terminating zero, never past the
        // body, which one text record holds.
        const uint32_t count = uint32_t{n} + 1 < body - 2 ? uint32_t{n} + 1 : body - 2;
        static_assert(kLabelBodyLimit - 2 <= OUTPUT_DATA_SIZE / 2);
        if (count != 0) ConvertOneRun(wa, text, count);
    }
    RestoreFont(wa);
}

// The style of a cell whose style word the walk kept: the row plan found it
// for the same word at the row start, so the search is not made again.
void SelectKeptStyle(WorkArea& wa, uint32_t slot) {
    if (slot < static_cast<uint32_t>(kMaxColumns)) {
        const RowPlanEntry& entry = wa.rowPlan[slot];
        if (entry.opcode != 0 && entry.styleId == wa.cell.styleWord) {
            SelectStyleAt(wa, entry.styleIndex);
            return;
        }
    }
    SelectStyle(wa, wa.cell.styleWord);
}

// TakeCellFormat, giving the cell's slot in the column tables when it is to
// be written and kMaxColumns when not. The number and integer handlers keep
// the slot for the cell's output: nothing after this moves the cell or the
// extent.
[[gnu::always_inline]] inline uint32_t TakeCellFormatAtSlot(WorkArea& wa) {
    // A style word the walk kept is this cell's alone.
    const bool styleKept = wa.cell.styleKept != 0;
    wa.cell.styleKept = 0;
    if (wa.cell.inExtent == 0) return kMaxColumns;
    uint8_t formatByte = wa.cell.formatByte;
    const uint32_t slot = ColumnSlot(wa, wa.reader.cellCol);
    if (CellIsCovered(wa, slot)) {
        ClearCellOutput(wa.cell);
        return kMaxColumns;
    }
    if (IsVersion2(wa)) {
        if (styleKept) {
            SelectKeptStyle(wa, slot);
        } else {
            SelectStyle(wa, ReadWord(wa));
        }
        formatByte = wa.currentStyle.formatByte;
    }
    wa.cell.formatWord = MapFormatByte(wa, formatByte);
    wa.cell.cellFlags |= CF_FORMAT;
    return slot;
}

}  // namespace

// The format of the cell in progress, whose header the walk established.
// Returns 1 when the cell is to be written: it lies in the extent and stands
// at the output position. A cell covered by a span writes nothing; its
// record is left to the walk.
uint16_t TakeCellFormat(WorkArea& wa) {
    return TakeCellFormatAtSlot(wa) < static_cast<uint32_t>(kMaxColumns) ? 1 : 0;
}

uint16_t ReadCellFormat(WorkArea& wa) {
    wa.cell.styleKept = 0;
    uint8_t formatByte = 0;
    wa.cell.inExtent = static_cast<uint8_t>(ReadCellHeader(wa, formatByte));
    wa.cell.formatByte = formatByte;
    return TakeCellFormat(wa);
}

namespace {

// ShowValue, for the number and integer cells' own handlers to take in, with
// the cell's slot in the column tables.
[[gnu::always_inline]] inline void ShowCellValue(WorkArea& wa, double& value, uint32_t slot) {
    wa.cell.cellFlags |= CF_VALUE;
    const uint16_t flags = wa.cell.cellFlags;
    const uint16_t word = wa.cell.formatWord;
    const uint16_t width = ColumnWidthAt(wa, wa.reader.cellCol);
    const unsigned displayClass = (word >> 8) & 0x0F;

    if (displayClass == kClassDateTime) {
        wa.cell.formatWord = word & 0x0F0F;
        const unsigned template_ = word & 0x0F;
        if (template_ != 6 && template_ != 12) value -= 1.0;  // time formats keep the value
    } else if (displayClass >= kClassBar) {
        wa.cell.formatWord = 0;
    }
    wa.cell.numberValue = value;

    const uint32_t attributes = PositionAttributes(wa, slot);
    EmitCell(wa, CellAlignment(attributes, ALIGN_RIGHT));
    SelectCellFont(wa, attributes);

    if (displayClass == kClassDateTime) {
        FormatDateTimeAt(wa, value, word >> 12);
    } else if (displayClass == kClassText && (flags & CF_TEXT_RESULT) != 0) {
        wa.formulaText[kFormulaTextSize - 1] = 0;
        EmitText(wa, wa.formulaText);
    } else if (displayClass == kClassBar) {
        WriteBar(wa, value, width);
    } else {
        const uint32_t numberFlags = wa.cell.formatWord + kDisplayReserve + (uint32_t{width} << 24);
        // The number text holds digits, signs and the two separators, never a 0
        // byte: its end is its length.
        const char* end = FormatNumber(wa.scratch.shownText, kShownTextSize, value, kDisplaySeparators, numberFlags);
        EmitText(wa, wa.scratch.shownText, static_cast<size_t>(end - wa.scratch.shownText));
    }
    RestoreFont(wa);
}

}  // namespace

void ShowValue(WorkArea& wa, double& value) {
    ShowCellValue(wa, value, ColumnSlot(wa, wa.reader.cellCol));
}

void ConvertInteger(WorkArea& wa) {
    const uint32_t slot = TakeCellFormatAtSlot(wa);
    if (slot >= static_cast<uint32_t>(kMaxColumns)) return;
    wa.cell.numberValue = static_cast<int16_t>(ReadWord(wa));
    ShowCellValue(wa, wa.cell.numberValue, slot);
}

void ConvertNumber(WorkArea& wa) {
    const uint32_t slot = TakeCellFormatAtSlot(wa);
    if (slot >= static_cast<uint32_t>(kMaxColumns)) return;
    // A body cut short shows 0, not the previous cell's value.
    uint8_t bytes[sizeof(double)] = {};
    if (wa.reader.recRemaining >= static_cast<int32_t>(sizeof bytes)) {
        ReadWholeGroups(wa, bytes, sizeof bytes);
    } else {
        ReadBytes(wa, bytes, sizeof bytes);
    }
    std::memcpy(&wa.cell.numberValue, bytes, sizeof bytes);
    ShowCellValue(wa, wa.cell.numberValue, slot);
}

void ConvertBlank(WorkArea& wa) {
    if (TakeCellFormat(wa) == 0) return;
    const uint32_t attributes = PositionAttributes(wa, ColumnSlot(wa, wa.reader.cellCol));
    SelectCellFont(wa, attributes);
    EmitCell(wa, CellAlignment(attributes, ALIGN_LEFT));
}

void ConvertLabel(WorkArea& wa) {
    if (TakeCellFormat(wa) == 0) return;
    const uint32_t lead = wa.cell.bodyLead;
    if (wa.cell.bodyGrouped != 0 && wa.reader.recRemaining >= static_cast<int32_t>(lead) + 2 &&
        wa.reader.recRemaining <= static_cast<int32_t>(kLabelBodyLimit + 3)) {
        ConvertLabelBody(wa, lead);
        return;
    }
    if (wa.cell.bodyGrouped != 0) SkipBytes(wa, static_cast<int32_t>(lead));
    ConvertLabelByBytes(wa);
}

}  // namespace vwks
