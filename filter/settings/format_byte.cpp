// The file's display format byte and the host's display format word.
//
// A format byte holds the protection bit (bit 7), a format class (bits 4-6)
// and a digit field d (bits 0-3). Classes 0 to 4 add d to a fixed word;
// classes 5 and 7 look their word up by d; class 6 is d itself.
#include <cstdint>

#include "settings/column_tables.h"
#include "settings/format_byte.h"

namespace vwks {

namespace {

// Classes 0 to 4: the word to which the digit field is added.
constexpr uint16_t FormatClassWords[5] = {
    0x8200,  // 0 fixed
    0x4700,  // 1 scientific
    0xA450,  // 2 currency, grouping, parentheses
    0x8300,  // 3 percent
    0x8650,  // 4 grouping, parentheses
};

// Fixed with no decimals has a word of its own.
constexpr uint16_t kFixedNoDecimals = 0x8100;

// Class 5, by digit field.
constexpr uint16_t DateFormatWords[16] = {
    0x0000,
    0x0804,  // date template 0
    0x180B,  // date template 1
    0x2804,  // date template 2
    0x5802,  // date template 5
    0x680A,  // date template 6
    0x3806,  // time template 3
    0x4806,  // time template 4
    0x780C,  // time template 7
    0x880C,  // time template 8
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
};

// Class 7, by digit field.
constexpr uint16_t kSpecialHidden = 0x0E00;
constexpr uint16_t SpecialFormatWords[16] = {
    0x0D00,           // bar of signs
    0x0000,           // general
    0x0804,           // date template 0
    0x180B,           // date template 1
    0x2804,           // date template 2
    0x1900,           // text
    kSpecialHidden,   // hidden: word 0 and the cell's content hidden
    0x3806,           // time template 3
    0x4806,           // time template 4
    0x5802,           // date template 5
    0x680A,           // date template 6
    0x780C,           // time template 7
    0x880C,           // time template 8
    0x1900,           // text
    0x0000,           // general
    kSpecialDefault,  // the worksheet's default format
};

constexpr FormatMapping MappingOf(unsigned formatClass, unsigned digits) {
    if (formatClass == 5) return {DateFormatWords[digits], 0};
    if (formatClass == 6) return {static_cast<uint16_t>(digits), 0};
    if (formatClass == 7) {
        const uint16_t word = SpecialFormatWords[digits];
        if (word == kSpecialHidden) return {0, CF_HIDDEN};
        return {word, 0};
    }
    if (formatClass == 0 && digits == 0) return {kFixedNoDecimals, 0};
    return {static_cast<uint16_t>(FormatClassWords[formatClass] + digits), 0};
}

constexpr FormatMappings MakeFormatMappings() {
    FormatMappings mappings{};
    for (unsigned b = 0; b < 128; ++b) mappings.byLowBits[b] = MappingOf((b >> 4) & 0x07, b & 0x0F);
    return mappings;
}

}  // namespace

constexpr FormatMappings kFormatMappings = MakeFormatMappings();

}  // namespace vwks
