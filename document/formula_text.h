// Formula token streams, as the filter places them in a cell record: decoded
// into a list of tokens and into readable infix text ("SUM"-style calls are
// shown by their id: fn44(B2,A1)).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vwks/wcvt_filter.h>

namespace vwks::doc {

// Token bytes that have a meaning of their own in a finished stream (the
// interface header states them).
inline constexpr uint8_t TK_DROPPED = VWKS_TK_DROPPED;
inline constexpr uint8_t TK_UNARY_MINUS = VWKS_TK_UNARY_MINUS;
inline constexpr uint8_t TK_CALL_PLAIN = VWKS_TK_CALL_PLAIN;
inline constexpr uint8_t TK_STRING = VWKS_TK_STRING;
inline constexpr uint8_t TK_NAMED_RANGE = VWKS_TK_NAMED_RANGE;
inline constexpr uint8_t TK_CALL_ID = VWKS_TK_CALL_ID;
inline constexpr uint8_t TK_CALL = VWKS_TK_CALL;
inline constexpr uint8_t TK_CONSTRUCT = VWKS_TK_CONSTRUCT;
inline constexpr uint8_t TK_COMPARE = VWKS_TK_COMPARE;
inline constexpr uint8_t TK_SEPARATOR = VWKS_TK_SEPARATOR;
inline constexpr uint8_t TK_OPEN = VWKS_TK_OPEN;
inline constexpr uint8_t TK_CLOSE = VWKS_TK_CLOSE;
inline constexpr uint8_t TK_NUMBER = VWKS_TK_NUMBER;
inline constexpr uint8_t TK_ZERO = VWKS_TK_ZERO;
inline constexpr uint8_t TK_RANGE = VWKS_TK_RANGE;  // 48-63: corner bits in the low nibble
inline constexpr uint8_t TK_CELL = VWKS_TK_CELL;    // 64-67: absolute bits in the low two bits
inline constexpr uint8_t TK_LAST_KNOWN = VWKS_TOKEN_COUNT - 1;

// A cell address inside a reference token, resolved to the sheet.
struct FormulaAddress {
    int16_t rowWord = 0, colWord = 0;  // as written: index or offset
    bool rowAbsolute = false, colAbsolute = false;
    int64_t row = 0, col = 0;          // sheet row and column
    bool valid = false;                // inside the sheet
    std::string Name() const;          // "$B3", "#REF!" when not valid
};

enum class TokenRole {
    Operator, Compare, Number, String, NamedRange, Cell, Range, Call, Open, Close,
    Separator, Zero, Other
};
const char* TokenRoleName(TokenRole role);

struct FormulaToken {
    uint8_t code = 0;
    TokenRole role = TokenRole::Other;
    size_t offset = 0;                 // position in the stream
    size_t length = 0;                 // bytes the token takes
    std::string text;                  // what the token adds to the infix text
    std::optional<double> number;      // Number
    std::string numberText;            // Number: the text the filter wrote
    int callId = -1;                   // Call (TK_CALL and TK_CALL_ID)
    uint8_t compare = 0;               // Compare operand
    std::string name;                  // NamedRange or String contents
    std::vector<FormulaAddress> addresses;  // Cell: one, Range: two
    std::vector<uint8_t> operands;     // other tokens: their operand bytes
};

// Where the formula stands, for resolving references.
struct FormulaPlace {
    int64_t cellRow = 0, cellCol = 0;      // the formula cell on the sheet
    int64_t originRow = 0, originCol = 0;  // first row and column of the converted range
    uint16_t codePage = 437;               // code page of string constants
    // Converts a code-page character of a string constant to a host
    // character; null: bytes are taken as Latin-1.
    uint16_t (*convertCharacter)(uint16_t codePage, uint16_t code) = nullptr;
};

struct FormulaDecoding {
    bool complete = false;             // every byte decoded, nesting balanced
    std::vector<FormulaToken> tokens;
    std::string text;                  // infix text, without a leading "="
    std::string error;                 // why decoding stopped, when not complete
};

// Decodes a finished token stream of size bytes (a trailing 0 byte ends it).
FormulaDecoding DecodeFormula(const uint8_t* bytes, size_t size, const FormulaPlace& place);

}  // namespace vwks::doc
