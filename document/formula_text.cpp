/*
 * Turns a formula's token bytes into readable text and a list of tokens. DecodeFormula walks the
 * stream once: the attribute table tells how long each token is and whether it opens or closes a
 * call or parenthesis, and kTokenRows tells its role and how its operands become text. The texts
 * are joined in stream order, with nothing reordered. Cell addresses are resolved against the
 * FormulaPlace the caller gives, so the same bytes name other cells in another place. A malformed
 * stream ends the walk with an error and keeps the tokens before it.
 */
#include "document/formula_text.h"

#include <array>
#include <iterator>
#include <vector>
#include <cstring>

#include "document/document.h"
#include "document/text_units.h"

namespace vwks::doc {
namespace {

// The attribute byte of each token 0-67; later tokens never stand in a stream.
constexpr uint8_t kTokenAttributes[VWKS_TOKEN_COUNT] = VWKS_TOKEN_ATTRIBUTES;

// How a token's bytes become its text.
enum class TokenForm {
    Fixed,       // the row's text
    Number,      // the number text the filter wrote
    String,      // a quoted string constant
    NamedRange,  // the range's name
    Cell,        // one address
    Range,       // two addresses
    IdCall,      // the row's text, the id byte, "("
    Compare,     // the comparison its operand names
    Other,       // "{t<code>}", operands kept
};

// Fixed and IdCall rows must have a text, which is used without a check for null; the other forms
// build theirs and leave it null.
struct TokenRow {
    uint8_t first, last;  // the codes the row covers
    TokenRole role;
    TokenForm form;
    const char* text;
};

// Every token with a meaning of its own, by code; the others are Other.
constexpr TokenRow kTokenRows[] = {
    {1, 1, TokenRole::Operator, TokenForm::Fixed, "+"},
    {2, 2, TokenRole::Operator, TokenForm::Fixed, "-"},
    {3, 3, TokenRole::Operator, TokenForm::Fixed, "*"},
    {4, 4, TokenRole::Operator, TokenForm::Fixed, "/"},
    {TK_UNARY_MINUS, TK_UNARY_MINUS, TokenRole::Operator, TokenForm::Fixed, "-"},
    {6, 6, TokenRole::Operator, TokenForm::Fixed, "%"},
    {TK_CALL_PLAIN, TK_CALL_PLAIN, TokenRole::Call, TokenForm::Fixed, "fn("},
    {TK_STRING, TK_STRING, TokenRole::String, TokenForm::String, nullptr},
    {TK_NAMED_RANGE, TK_NAMED_RANGE, TokenRole::NamedRange, TokenForm::NamedRange, nullptr},
    {11, 11, TokenRole::Operator, TokenForm::Fixed, "^"},
    {TK_CALL_ID, TK_CALL_ID, TokenRole::Call, TokenForm::IdCall, "fx"},
    {TK_CALL, TK_CALL, TokenRole::Call, TokenForm::IdCall, "fn"},
    {15, 15, TokenRole::Operator, TokenForm::Fixed, "%"},
    {16, 16, TokenRole::Operator, TokenForm::Fixed, "!"},
    {17, 17, TokenRole::Operator, TokenForm::Fixed, "&"},
    {18, 18, TokenRole::Operator, TokenForm::Fixed, "|"},
    {19, 19, TokenRole::Operator, TokenForm::Fixed, "^"},
    {TK_CONSTRUCT, TK_CONSTRUCT, TokenRole::Call, TokenForm::Fixed, "t20("},
    {TK_COMPARE, TK_COMPARE, TokenRole::Compare, TokenForm::Compare, nullptr},
    {TK_SEPARATOR, TK_SEPARATOR, TokenRole::Separator, TokenForm::Fixed, ","},
    {TK_OPEN, TK_OPEN, TokenRole::Open, TokenForm::Fixed, "("},
    {TK_CLOSE, TK_CLOSE, TokenRole::Close, TokenForm::Fixed, ")"},
    {TK_NUMBER, TK_NUMBER, TokenRole::Number, TokenForm::Number, nullptr},
    {32, 32, TokenRole::Call, TokenForm::Fixed, "t32("},
    {TK_ZERO, TK_ZERO, TokenRole::Zero, TokenForm::Fixed, "0"},
    {TK_RANGE, TK_CELL - 1, TokenRole::Range, TokenForm::Range, nullptr},
    {TK_CELL, TK_LAST_KNOWN, TokenRole::Cell, TokenForm::Cell, nullptr},
};

// A constant of the file, not a local, because RowOf returns a reference to it.
constexpr TokenRow kOtherToken = {0, 0, TokenRole::Other, TokenForm::Other, nullptr};

const TokenRow& RowOf(uint8_t code) {
    // The first row that covers the code wins, so the ranges in the table must not overlap.
    for (const TokenRow& row : kTokenRows)
        if (code >= row.first && code <= row.last) return row;
    return kOtherToken;
}

// Text of TK_COMPARE by its operand; any other operand shows as "_".
constexpr const char* kCompareTexts[] = {"_", "=", "<>", ">", ">=", "<", "<="};

const char* CompareText(uint8_t operand) {
    // Operand 4 gives ">="; 0, and anything past 6, gives "_".
    return operand < std::size(kCompareTexts) ? kCompareTexts[operand] : "_";
}

// Low byte first: 0x34 0x12 reads as 0x1234. The caller makes sure that both bytes are there.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

FormulaAddress ResolveAddress(uint16_t rowWord, uint16_t colWord, bool rowAbsolute,
                              bool colAbsolute, const FormulaPlace& place) {
    FormulaAddress a;
    // The same word read as signed: 0xFFFF is -1, so a relative reference from row 5 means row 4.
    // An absolute one uses the unsigned word below.
    a.rowWord = static_cast<int16_t>(rowWord);
    a.colWord = static_cast<int16_t>(colWord);
    a.rowAbsolute = rowAbsolute;
    a.colAbsolute = colAbsolute;
    // An absolute part is an index within the converted range; a relative
    // part a signed offset from the formula's own cell.
    a.row = rowAbsolute ? place.originRow + rowWord : place.cellRow + a.rowWord;
    a.col = colAbsolute ? place.originCol + colWord : place.cellCol + a.colWord;
    // A relative offset can lead off the sheet: -3 from row 1 gives -2. Such an address is kept
    // but marked invalid, and its name becomes "#REF!".
    a.valid = a.row >= 0 && a.col >= 0 && a.row <= 0xFFFF && a.col <= 0xFFFF;
    return a;
}

// The address of a cell or range corner: row and column words, and the
// corner's bits (1: column absolute, 2: row absolute).
FormulaAddress Address(const uint8_t* words, unsigned bits, const FormulaPlace& place) {
    // The row word stands before the column word, so an address takes four bytes.
    return ResolveAddress(Word(words), Word(words + 2), bits & VWKS_TK_ADDRESS_ROW_ABSOLUTE,
                          bits & VWKS_TK_ADDRESS_COLUMN_ABSOLUTE, place);
}

std::string StringConstant(const uint8_t* p, size_t count, const FormulaPlace& place) {
    // Each character byte stands before a 0 byte; lead and trail of a
    // double-byte character are two such bytes.
    std::vector<uint8_t> bytes;
    bytes.reserve(count / 2 + 1);
    // Takes every second byte and skips the zeros between them. With an odd count the last byte is
    // still taken: 5 bytes give 3, which the reserve above allows for.
    for (size_t i = 0; i < count; i += 2) bytes.push_back(p[i]);
    std::string out;
    const auto length = static_cast<uint32_t>(bytes.size());
    // The loop has no step of its own: the call below moves the position on, by one byte or by two
    // for a double-byte character.
    for (uint32_t at = 0; at < length;) {
        const uint16_t code = VwksAssembleCharacter(place.codePage, bytes.data(), length, &at);
        uint16_t unit = code;
        // Codes below 0x80 are used as they are. Without a converter the higher ones are too.
        if (place.convertCharacter && code >= 0x80)
            unit = place.convertCharacter(place.codePage, code);
        out += UnitsToUtf8(&unit, 1);
    }
    return out;
}

}  // namespace

std::string FormulaAddress::Name() const {
    // Checked first, because a negative column must not reach the unsigned cast below.
    if (!valid) return "#REF!";
    std::string out;
    if (colAbsolute) out += '$';
    out += ColumnName(static_cast<uint32_t>(col));
    if (rowAbsolute) out += '$';
    // Rows count from 0 inside and from 1 in names: column 1, row 2 is "B3", or "$B$3" with both
    // parts absolute.
    out += std::to_string(row + 1);
    return out;
}

const char* TokenRoleName(TokenRole role) {
    switch (role) {
        case TokenRole::Operator: return "operator";
        case TokenRole::Compare: return "compare";
        case TokenRole::Number: return "number";
        case TokenRole::String: return "string";
        case TokenRole::NamedRange: return "named_range";
        case TokenRole::Cell: return "cell";
        case TokenRole::Range: return "range";
        case TokenRole::Call: return "call";
        case TokenRole::Open: return "open";
        case TokenRole::Close: return "close";
        case TokenRole::Separator: return "separator";
        case TokenRole::Zero: return "zero";
        case TokenRole::Other: return "other";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new role has no name.
    return "other";
}

// On an error the result holds the text and tokens before the faulty one, and complete is not set.
// An empty stream decodes to an empty text and is complete.
FormulaDecoding DecodeFormula(const uint8_t* bytes, size_t size, const FormulaPlace& place) {
    FormulaDecoding out;
    size_t pos = 0;
    int depth = 0;
    while (pos < size) {
        const uint8_t code = bytes[pos];
        if (code == TK_DROPPED) break;  // the byte 0 after a finished stream
        // Must precede the lookup below, since the code is used as an index into the attribute
        // table.
        if (code > TK_LAST_KNOWN) {
            out.error = "unknown token " + std::to_string(code) + " at byte " + std::to_string(pos);
            return out;
        }
        const uint8_t attr = kTokenAttributes[code];
        // The attribute byte holds the number of fixed operand bytes in some of its bits; the 1 is
        // for the code itself.
        size_t need = 1 + (attr & VWKS_TA_OPERAND_BYTES);
        // All reads of operands further down rely on this check and on the one for the counted
        // bytes.
        if (pos + need > size) {
            out.error = "token " + std::to_string(code) + " cut short at byte " + std::to_string(pos);
            return out;
        }
        size_t counted = 0;
        if (attr & VWKS_TA_COUNTED) {
            if (pos + need + 2 > size) {
                out.error = "token " + std::to_string(code) + " cut short at byte " + std::to_string(pos);
                return out;
            }
            // The count stands right after the fixed operands, so it is read before need grows
            // past it. A number written "1.5" has need 1 + 8, then 11 with the count, and 3
            // counted bytes: 14 in all.
            counted = Word(bytes + pos + need);
            need += 2;
            if (pos + need + counted > size) {
                out.error = "token " + std::to_string(code) + " counts " + std::to_string(counted) +
                            " bytes past the end";
                return out;
            }
        }
        const uint8_t* operands = bytes + pos + 1;
        // For a token without a count this already points at the next token, but counted is 0 and
        // nothing is read from it.
        const uint8_t* body = bytes + pos + need;
        FormulaToken t;
        t.code = code;
        t.offset = pos;
        t.length = need + counted;

        const TokenRow& row = RowOf(code);
        t.role = row.role;
        switch (row.form) {
            case TokenForm::Fixed: t.text = row.text; break;
            case TokenForm::Number: {
                double v;
                // Copied bytewise, because the operand may stand at any offset and need not be
                // aligned for a double.
                std::memcpy(&v, operands, 8);
                t.number = v;
                for (size_t i = 0; i < counted; ++i) {
                    char c = static_cast<char>(body[i]);
                    // Anything but printable ASCII shows as a question mark, so stray bytes cannot
                    // break the UTF-8 text.
                    t.numberText += (c >= 0x20 && c < 0x7F) ? c : '?';
                }
                // The number shows as it was written, not as formatted from the double, so no
                // digits change.
                t.text = t.numberText;
                break;
            }
            case TokenForm::String:
                t.name = StringConstant(body, counted, place);
                t.text = "\"";
                // A quote inside the constant is doubled: a"b becomes "a""b". The name field keeps
                // the plain text.
                for (char c : t.name)
                    t.text += (c == '"') ? std::string("\"\"") : std::string(1, c);
                t.text += "\"";
                break;
            case TokenForm::NamedRange: {
                // The count is in bytes and the name in 16-bit units, hence half; an odd last byte
                // is left out.
                std::vector<uint16_t> units(counted / 2);
                for (size_t i = 0; i < units.size(); ++i) units[i] = Word(body + 2 * i);
                t.name = UnitsToUtf8(units.data(), units.size());
                t.text = t.name;
                break;
            }
            case TokenForm::Cell:
                // The distance from the first cell code is the address bits, 0 to 3: 1 gives the
                // form "$B3", 3 gives "$B$3".
                t.addresses.push_back(Address(operands, code - TK_CELL, place));
                t.text = t.addresses[0].Name();
                break;
            case TokenForm::Range: {
                // Four bits, two for each corner, the first corner's on top. 6 is 01 and 10:
                // column absolute in the first, row absolute in the second, as in "$A1:B$2".
                const unsigned corners = code - TK_RANGE;
                t.addresses.push_back(Address(operands, corners >> 2u, place));
                t.addresses.push_back(Address(operands + 4, corners & 3u, place));
                t.text = t.addresses[0].Name() + ":" + t.addresses[1].Name();
                break;
            }
            case TokenForm::IdCall:
                // Id 7 after the text "fn" shows as "fn7("; the bracket belongs to this token, and
                // a later close token ends it.
                t.callId = operands[0];
                t.text = row.text + std::to_string(t.callId) + "(";
                break;
            case TokenForm::Compare:
                t.compare = operands[0];
                t.text = CompareText(operands[0]);
                break;
            case TokenForm::Other:
                t.operands.assign(operands, operands + (attr & VWKS_TA_OPERAND_BYTES));
                // The counted bytes follow the fixed operands directly; the count between them is
                // not kept.
                t.operands.insert(t.operands.end(), body, body + counted);
                t.text = "{t" + std::to_string(code) + "}";
                break;
        }

        // Calls and parentheses share one depth, so a close ends whichever was opened last.
        if (attr & VWKS_TA_OPEN) ++depth;
        if (attr & VWKS_TA_CLOSE) {
            // Tested at each close, because a total of zero at the end would also let a close
            // before its open pass.
            if (--depth < 0) {
                out.error = "a close without an open at byte " + std::to_string(pos);
                return out;
            }
        }
        // Must come before the token is moved into the list, which takes its text away.
        out.text += t.text;
        out.tokens.push_back(std::move(t));
        pos += need + counted;
    }
    // The tokens were all readable here, so text and tokens are whole, yet the formula is not
    // marked complete.
    if (depth != 0) {
        out.error = std::to_string(depth) + " call or parenthesis not closed";
        return out;
    }
    out.complete = true;
    return out;
}

}  // namespace vwks::doc
