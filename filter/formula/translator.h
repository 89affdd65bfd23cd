// The formula translator: the worksheet's postfix formula code becomes the
// host's token stream in written order, with addresses inline and relative to
// the sheet extent, and named ranges written by name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vwks {

// What the translator needs to know about the formula's cell and the sheet.
struct FormulaContext {
    uint16_t originRow;  // the formula cell's row, as read from its record
    uint16_t originCol;  // the formula cell's column
    uint16_t firstRow;   // first row of the sheet extent
    uint16_t firstCol;   // first column of the sheet extent
    uint16_t rowCount;   // rows in the extent
    uint16_t colCount;   // columns in the extent
    uint16_t formatId;   // host format id: below 838 a version-1 worksheet
    uint8_t decimalChar;
    // The host's named-range table as the conversion rebased it: entry 0
    // the active range, entries 1 to namedRangeCount the named ranges inside
    // the extent. A reference that covers exactly the cells of one is
    // written by its name. Null: no names.
    const uint8_t* namedRanges = nullptr;
    uint16_t namedRangeCount = 0;
};

// Write limits of the two passes: the intermediate stream, then the final one.
inline constexpr uint32_t kIntermediateLimit = 994;
inline constexpr uint32_t kFinalStreamLimit = 1022;
// The data buffer takes the final stream and the byte 0 after it.
inline constexpr size_t kFormulaDataCapacity = kFinalStreamLimit + 1;

// The origins for which a translation holds as it is: the formula's
// relative addresses all stay inside the extent for an origin row from
// rowLow to rowHigh and an origin column from colLow to colHigh. Without
// named ranges the origin has no other part in the translation.
struct OriginWindow {
    int32_t rowLow;
    int32_t rowHigh;
    int32_t colLow;
    int32_t colHigh;
};

// Where a translation's absolute address words stand in the formula data and
// in the token stream. The translation holds, with each word written anew as
// its address within the extent, for formula data that differs from the
// translated data in those words alone, while each still reads as an
// absolute address inside the extent: the words are read for nothing else,
// and the stream is the first pass's own. count 0: the translation holds for
// its own data only.
inline constexpr size_t kMaxAbsoluteWords = 8;
struct AbsoluteWord {
    uint8_t dataAt;    // the word's first byte in the formula data
    uint8_t streamAt;  // its first byte in the stream
    uint8_t isRow;     // 1: a row word, 0: a column word
};
struct AbsoluteWords {
    uint8_t count;
    AbsoluteWord words[kMaxAbsoluteWords];
};

// The word written into the stream for an absolute address word: its index
// within the extent (first, count); false for a word that is relative or
// lies outside the extent.
inline bool AbsoluteAddressOut(uint16_t word, uint16_t first, uint16_t count, uint16_t& out) {
    if ((word & 0x8000) != 0) return false;
    const int32_t index = int32_t{word} - first;
    if (index < 0 || index >= count) return false;
    out = static_cast<uint16_t>(index);
    return true;
}

// Translates the formula data held in the first dataLength bytes of data
// (which holds at least kFormulaDataCapacity bytes) through the intermediate
// buffer scratch (at least kIntermediateLimit bytes). Every read stays within
// the dataLength bytes. Returns the length of the final token stream, which
// then stands at the start of data followed by a byte 0; returns 0 when the
// formula is not translated, and data then holds nothing the caller may use.
// Named ranges are looked up in the table the host holds in the DriverBlock.
// When errorBits is given it receives the XL_ bits that ended the translation,
// and when window is given the origins for which a successful one holds;
// when absolute is given it receives the absolute words of a successful one.
uint16_t TranslateFormula(uint8_t* data, uint16_t dataLength, uint8_t* scratch,
                          const FormulaContext& context, uint16_t* errorBits = nullptr,
                          OriginWindow* window = nullptr, AbsoluteWords* absolute = nullptr);

// Nesting depth of patterned calls inside the arguments of patterned calls
// that the second pass accepts; deeper formulas are not translated.
inline constexpr int kMaxPatternDepth = 112;

}  // namespace vwks
