// Kinds and subkinds of the host's intermediate records, with their lengths.
#pragma once

#include <cstdint>

namespace vwks {

// Numbers the output records by a kind and a subkind, and gives the byte length that goes with
// them. A subkind has meaning only together with its kind, since the same small numbers recur.
// Changing a value here without the public header stops the build in interface_checks.cpp.
inline constexpr uint8_t OUT_TEXT = 0x00;
inline constexpr uint8_t OUT_SECTION_MARK = 0xC1;
inline constexpr uint8_t OUT_PAGE = 0xD0;
inline constexpr uint8_t OUT_FONT = 0xD1;
inline constexpr uint8_t OUT_TABLE = 0xD2;
inline constexpr uint8_t OUT_HEADER_FOOTER = 0xD5;
inline constexpr uint8_t OUT_FIELD = 0xD8;
inline constexpr uint8_t OUT_TABLE_ITEM = 0xDC;
inline constexpr uint8_t OUT_BREAK_ROW = 0xDD;
inline constexpr uint8_t OUT_ATTRIBUTE = 0xFD;

// Subkinds.
inline constexpr uint8_t SUB_PAGE_MARGINS = 1;
inline constexpr uint8_t SUB_PAGE_MARGINS_VERTICAL = 5;
// Equal to SUB_TABLE_DEFINITION, also 11; only the kind tells the two apart.
inline constexpr uint8_t SUB_PAGE_SIZE = 11;
inline constexpr uint8_t SUB_FONT_COLOUR = 0;
inline constexpr uint8_t SUB_FONT = 1;
inline constexpr uint8_t SUB_TABLE_DEFINITION = 11;
inline constexpr uint8_t SUB_HEADER = 0;
inline constexpr uint8_t SUB_FOOTER = 2;
inline constexpr uint8_t SUB_TABLE_CELL = 0;
inline constexpr uint8_t SUB_TABLE_ROW = 1;
inline constexpr uint8_t SUB_TABLE_END = 2;
inline constexpr uint8_t SUB_BREAK_ROW = 3;
inline constexpr uint8_t SUB_HIDDEN_TEXT = 4;
inline constexpr uint8_t SUB_LINE_STYLE = 22;

// Record lengths in bytes (text records are 2 x count).
inline constexpr uint16_t LEN_SECTION_MARK = 5;
inline constexpr uint16_t LEN_PAGE_MARGINS = 9;
inline constexpr uint16_t LEN_PAGE_MARGINS_VERTICAL = 4;
inline constexpr uint16_t LEN_PAGE_SIZE = 113;
inline constexpr uint16_t LEN_FONT_COLOUR = 3;
// An odd length: a struct with a naturally aligned 2-byte member has an even size, so its sizeof
// could not equal 453.
inline constexpr uint16_t LEN_FONT = 453;
inline constexpr uint16_t LEN_TABLE_DEFINITION = 878;
inline constexpr uint16_t LEN_HEADER_FOOTER = 8;
inline constexpr uint16_t LEN_FIELD = 128;
// Needs the 16-bit type: cut to 8 bits, 1090 would become 66.
inline constexpr uint16_t LEN_TABLE_CELL = 1090;
inline constexpr uint16_t LEN_TABLE_ROW = 8;
// Zero is a valid length: the record carries no data.
inline constexpr uint16_t LEN_TABLE_END = 0;
inline constexpr uint16_t LEN_HIDDEN_TEXT = 1;
inline constexpr uint16_t LEN_LINE_STYLE = 159;

}  // namespace vwks
