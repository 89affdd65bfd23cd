// The constant tables of the formula conversion: per source opcode its class
// byte and output tokens, per output token its attribute byte and its text,
// and the argument patterns by which some calls have their arguments
// reordered or extended. All of them are read-only and compiled in.
#pragma once

#include <vwks/wcvt_filter.h>

#include <cstddef>
#include <cstdint>

namespace vwks {

// ---- source opcodes --------------------------------------------------------
inline constexpr uint8_t FOP_NUMBER = 0;   // 8-byte IEEE double follows
inline constexpr uint8_t FOP_CELL = 1;     // one address from the reference list
inline constexpr uint8_t FOP_RANGE = 2;    // two addresses from the reference list
inline constexpr uint8_t FOP_END = 3;      // ends the code
inline constexpr uint8_t FOP_PARENS = 4;   // one operand in parentheses
inline constexpr uint8_t FOP_INTEGER = 5;  // signed 16-bit integer follows
inline constexpr uint8_t FOP_STRING = 6;   // length byte and characters follow

// Opcodes 0 to 142 have a row; every higher opcode is invalid.
inline constexpr size_t kOpcodeCount = 143;

// ---- class byte ------------------------------------------------------------
inline constexpr uint8_t OC_LENGTH_SHIFT = 4;   // bits 4-7: bytes of the opcode, itself included
inline constexpr uint8_t OC_COUNTED = 0x08;     // a length byte and that many bytes follow
inline constexpr uint8_t OC_OPERANDS = 0x07;    // bits 0-2: the operand class
inline constexpr uint8_t OC_VARIABLE = 6;       // the byte after the opcode is the operand count
inline constexpr uint8_t OC_LEAF = 7;           // an operand: consumes none
inline constexpr uint8_t OC_END = 0x00;         // the class byte of FOP_END
inline constexpr uint8_t OC_INVALID = 0xF0;     // an opcode that cannot be translated

// ---- output tokens (the numbers and attributes are the interface's) -------
inline constexpr uint8_t TK_DROPPED = VWKS_TK_DROPPED;
inline constexpr uint8_t TK_PLUS = VWKS_TK_PLUS;
inline constexpr uint8_t TK_STRING = VWKS_TK_STRING;
inline constexpr uint8_t TK_NAMED_RANGE = VWKS_TK_NAMED_RANGE;
inline constexpr uint8_t TK_CALL = VWKS_TK_CALL;
inline constexpr uint8_t TK_COMPARE = VWKS_TK_COMPARE;
inline constexpr uint8_t TK_SEPARATOR = VWKS_TK_SEPARATOR;
inline constexpr uint8_t TK_OPEN = VWKS_TK_OPEN;
inline constexpr uint8_t TK_CLOSE = VWKS_TK_CLOSE;
inline constexpr uint8_t TK_NUMBER = VWKS_TK_NUMBER;
inline constexpr uint8_t TK_ZERO = VWKS_TK_ZERO;
// 48 + 4 x first corner bits + second corner bits
inline constexpr uint8_t TK_RANGE = VWKS_TK_RANGE;
// 64 + bits (1: column absolute, 2: row absolute)
inline constexpr uint8_t TK_CELL = VWKS_TK_CELL;

// Tokens 0 to 67 have an attribute; no stream the translator builds holds a higher one.
inline constexpr size_t kTokenCount = VWKS_TOKEN_COUNT;

// ---- token attribute byte ----------------------------------------------------
// operand bytes after the token byte
inline constexpr uint8_t TA_OPERAND_BYTES = VWKS_TA_OPERAND_BYTES;
inline constexpr uint8_t TA_COUNTED = VWKS_TA_COUNTED;  // then a u16 count and that many bytes
inline constexpr uint8_t TA_OPEN = VWKS_TA_OPEN;        // opens a nesting level
inline constexpr uint8_t TA_CLOSE = VWKS_TA_CLOSE;      // closes a nesting level
inline constexpr uint8_t TA_ARG_END = VWKS_TA_ARG_END;  // ends an argument at nesting level 0

// ---- translator error bits ---------------------------------------------------
inline constexpr uint16_t XL_INVALID = 0x01;
inline constexpr uint16_t XL_FULL = 0x02;
inline constexpr uint16_t XL_END = 0x80;

// One row of the FormulaOpcodeTable: the class byte and the tokens written for
// the opcode, in order.
struct OpcodeEntry {
    uint8_t classByte;
    uint8_t outputLength;
    uint8_t output[9];
};

extern const OpcodeEntry FormulaOpcodeTable[kOpcodeCount];
extern const uint8_t TokenAttributeTable[kTokenCount];

// Rendered text of tokens 0 to 36; '_' means the rendering gives up. Tokens
// above 36 render nothing and give up as well.
inline constexpr size_t kTextTokenCount = 37;
extern const char TokenTextTable[kTextTokenCount];

// Text of TK_COMPARE by its operand 0-6: a first character and, unless it is
// '_', a second one.
inline constexpr size_t kCompareCount = 7;
extern const char kCompareFirstText[kCompareCount];
extern const char kCompareSecondText[kCompareCount];

// Argument patterns: bytes below 0x80 each write one argument, the first byte
// of 0x80 or more ends the pattern.
inline constexpr uint8_t AP_ARGUMENT = 0x07;       // which argument, counted from 0
inline constexpr uint8_t AP_CLOSE = 0x08;          // TK_CLOSE after it instead of TK_SEPARATOR
inline constexpr uint8_t AP_ZERO = 0x10;           // ZeroArgument after it
inline constexpr uint8_t AP_OPEN = 0x60;           // TK_OPEN before it
inline constexpr uint8_t AP_PLUS_ONE = 0x40;       // PlusOneSuffix after it
inline constexpr uint8_t AP_END = 0x80;            // 0x80 + k: skip k arguments, copy on
inline constexpr uint8_t AP_END_SKIP_CALL = 0xC0;  // skip up to the call's own TK_CLOSE

inline constexpr size_t kPatternCount = 18;
inline constexpr size_t kPatternBytes = 5;
extern const uint8_t ArgumentPatterns[kPatternCount][kPatternBytes];

// Call ids that select a pattern: entry k selects pattern k + 1.
inline constexpr size_t kPatternCallCount = 17;
extern const uint8_t PatternCallIds[kPatternCallCount];

// Close parenthesis, "+", and the number 1.0 with its text "1".
inline constexpr size_t kPlusOneLength = 14;
extern const uint8_t PlusOneSuffix[kPlusOneLength];

// A further argument shown as "0".
inline constexpr size_t kZeroArgumentLength = 2;
extern const uint8_t ZeroArgument[kZeroArgumentLength];

// Stored call ids are reduced modulo this; the higher ids only select patterns.
inline constexpr uint8_t kCallIdModulus = 112;

// The pattern that a call's id selects: the place of the id in
// PatternCallIds, searched from the last entry, plus 1; 0 for other ids.
size_t SelectPattern(uint8_t callId);

}  // namespace vwks
