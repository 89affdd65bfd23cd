// Opcodes of the worksheet's input records.
#pragma once

#include <cstdint>

namespace vwks {

// Gives names to the 16-bit opcodes that ReaderState::recType holds for the current record, with a
// range test for cell records and the two version words of the first record.
inline constexpr uint16_t REC_BOF = 0x00;
inline constexpr uint16_t REC_EOF = 0x01;
inline constexpr uint16_t REC_ACTIVE_RANGE = 0x06;
inline constexpr uint16_t REC_WINDOW = 0x07;
inline constexpr uint16_t REC_COLUMN_WIDTHS = 0x08;
inline constexpr uint16_t REC_NAMED_RANGE = 0x0B;
// From here to REC_FORMULA the values must stay consecutive, 0x0C to 0x10, because IsCellOpcode
// tests only the two ends.
inline constexpr uint16_t REC_BLANK = 0x0C;
inline constexpr uint16_t REC_INTEGER = 0x0D;
inline constexpr uint16_t REC_NUMBER = 0x0E;
inline constexpr uint16_t REC_LABEL = 0x0F;
inline constexpr uint16_t REC_FORMULA = 0x10;
inline constexpr uint16_t REC_PRINT_RANGE = 0x1A;
inline constexpr uint16_t REC_PROTECTION = 0x24;
inline constexpr uint16_t REC_FOOTER = 0x25;
inline constexpr uint16_t REC_HEADER = 0x26;
inline constexpr uint16_t REC_MARGINS = 0x28;
inline constexpr uint16_t REC_TITLES = 0x2A;
// Lies outside the cell range, so IsCellOpcode is false for it; PassOverRunCells passes over a
// string result only after a formula.
inline constexpr uint16_t REC_FORMULA_STRING = 0x33;
inline constexpr uint16_t REC_PASSWORD = 0x4B;
inline constexpr uint16_t REC_HIDDEN_COLUMNS = 0x64;
inline constexpr uint16_t REC_FONTS = 0x9B;
inline constexpr uint16_t REC_CELL_ATTRIBUTES = 0x9D;
inline constexpr uint16_t REC_ORIENTATION = 0xBC;
inline constexpr uint16_t REC_GRID_LINES = 0xC0;
inline constexpr uint16_t REC_STYLE = 0xC9;
inline constexpr uint16_t REC_STYLE_AUX = 0xD0;
inline constexpr uint16_t REC_STYLE_COMPACT = 0xD8;
inline constexpr uint16_t REC_PAGE_BEGIN = 0xDC;
inline constexpr uint16_t REC_PAGE_END = 0xDD;
inline constexpr uint16_t REC_PAGE_NAME = 0xDE;
inline constexpr uint16_t REC_ROW_HEIGHT = 0xE0;
inline constexpr uint16_t REC_PAGE_COLUMN_WIDTHS = 0xE2;
inline constexpr uint16_t REC_PAGE_HIDDEN_COLUMNS = 0xE4;

// The cell records REC_BLANK to REC_FORMULA, compared on all 16 bits.
inline constexpr bool IsCellOpcode(uint16_t opcode) {
    // Both ends count; 0x010D fails although its low byte equals REC_INTEGER.
    return opcode >= REC_BLANK && opcode <= REC_FORMULA;
}

// Version words of the first record.
inline constexpr uint16_t VERSION_1 = 0x5120;
// WorkArea::level does not hold this word: IsVersion2 compares with LEVEL_VERSION_2, which is 4.
inline constexpr uint16_t VERSION_2 = 0x5121;

}  // namespace vwks
