// Formula token streams, as the filter places them in a cell record: decoded
// into a list of tokens and into readable infix text ("SUM"-style calls are
// shown by their id: fn44(B2,A1)).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vwks::doc {

// Token bytes that have a meaning of their own in a finished stream.
inline constexpr uint8_t TK_DROPPED = 0;
inline constexpr uint8_t TK_UNARY_MINUS = 5;
inline constexpr uint8_t TK_CALL_PLAIN = 7;    // a call without id byte
inline constexpr uint8_t TK_STRING = 9;
inline constexpr uint8_t TK_NAMED_RANGE = 10;
inline constexpr uint8_t TK_CALL_ID = 12;      // a call whose id byte is copied unchanged
inline constexpr uint8_t TK_CALL = 13;
inline constexpr uint8_t TK_CONSTRUCT = 20;    // three-operand construct
inline constexpr uint8_t TK_COMPARE = 21;
inline constexpr uint8_t TK_SEPARATOR = 22;
inline constexpr uint8_t TK_OPEN = 23;
inline constexpr uint8_t TK_CLOSE = 24;
inline constexpr uint8_t TK_NUMBER = 30;
inline constexpr uint8_t TK_ZERO = 35;
inline constexpr uint8_t TK_RANGE = 48;        // 48-63: corner bits in the low nibble
inline constexpr uint8_t TK_CELL = 64;         // 64-67: absolute bits in the low two bits
inline constexpr uint8_t TK_LAST_KNOWN = 67;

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
