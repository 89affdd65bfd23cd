// The bits of NumberFlags, the 32-bit word that tells FormatNumber how to
// show a number, and the 16-bit mode word derived from its low half.
#pragma once

#include <cstdint>

namespace vwks {

inline constexpr uint32_t NF_DIGITS = 0x0000000F;          // decimal places D, 0-15
inline constexpr uint32_t NF_GROUPING = 0x00000010;        // thousands character between groups
inline constexpr uint32_t NF_GENERAL = 0x00000020;         // mode word only
inline constexpr uint32_t NF_PARENS = 0x00000040;          // a negative value in "(" ... ")"
inline constexpr uint32_t NF_SIGN_LETTERS = 0x00000080;    // "CR" / "DR" instead of a sign
inline constexpr uint32_t NF_CLASS = 0x00000F00;           // display class
inline constexpr uint32_t NF_BLANK_ZEROS = 0x00001000;     // mode word only
inline constexpr uint32_t NF_CURRENCY = 0x00002000;        // currency sign "$"
inline constexpr uint32_t NF_SCIENTIFIC = 0x00004000;      // scientific notation
inline constexpr uint32_t NF_FIXED = 0x00008000;           // fixed notation
inline constexpr uint32_t NF_LETTER_WIDTH = 0x00030000;    // width of the sign letters
inline constexpr uint32_t NF_CURRENCY_WIDTH = 0x001C0000;  // width of the currency sign
inline constexpr uint32_t NF_CURRENCY_SPACE = 0x00200000;  // a space after (before) the sign
inline constexpr uint32_t NF_CURRENCY_AFTER = 0x00400000;  // the sign follows the number
inline constexpr uint32_t NF_LETTERS_BEFORE = 0x00800000;  // the sign letters lead the number
inline constexpr uint32_t NF_WIDTH = 0xFF000000;           // general-mode width W, 0 = no limit

inline constexpr int NF_LETTER_WIDTH_SHIFT = 16;
inline constexpr int NF_CURRENCY_WIDTH_SHIFT = 18;
inline constexpr int NF_WIDTH_SHIFT = 24;

// Display classes that change the text.
inline constexpr uint32_t NF_CLASS_PERCENT = 0x300;     // value x 100, "%" after the digits
inline constexpr uint32_t NF_CLASS_CURRENCY_TAB = 0x500;  // TAB between currency sign and number

// The mode word: bits 0-15 of the flags with exactly one of general,
// blank-zero, scientific or fixed in force. Without scientific or fixed,
// no decimal places means general and any decimal places mean blank-zero.
inline constexpr uint16_t ModeWord(uint32_t flags) {
    uint16_t mode = static_cast<uint16_t>(flags & 0xFFFF & ~(NF_GENERAL | NF_BLANK_ZEROS));
    if ((mode & (NF_SCIENTIFIC | NF_FIXED)) == 0) {
        mode = static_cast<uint16_t>(mode | ((mode & NF_DIGITS) != 0 ? NF_BLANK_ZEROS : NF_GENERAL));
    }
    return mode;
}

}  // namespace vwks
