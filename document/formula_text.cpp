#include "document/formula_text.h"

#include <array>
#include <cstring>

#include "document/document.h"
#include "document/text_units.h"

namespace vwks::doc {
namespace {

// Token attribute bits: operand bytes in the low nibble, then the flags.
constexpr uint8_t TA_OPERANDS = 0x0F;
constexpr uint8_t TA_COUNTED = 0x10;
constexpr uint8_t TA_OPEN = 0x20;
constexpr uint8_t TA_CLOSE = 0x40;

// Attribute byte of each token 0-67; later tokens never stand in a stream.
constexpr std::array<uint8_t, 68> kTokenAttributes = {
    0x40,                                // 0 dropped / end
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 1-6 + - * / unary- %
    0x20,                                // 7 call without id
    0x10, 0x10, 0x10,                    // 8, 9 string, 10 named range
    0x00,                                // 11 ^
    0x21, 0x21,                          // 12 call with id, 13 call
    0x03,                                // 14
    0x00, 0x00, 0x00, 0x00, 0x00,        // 15 % 16 ! 17 & 18 | 19 ^
    0x20,                                // 20 three-operand construct
    0x01,                                // 21 comparison
    0x80,                                // 22 separator
    0x20, 0x40,                          // 23 (  24 )
    0x01, 0x10, 0x04, 0x08, 0x00,        // 25-29
    0x18,                                // 30 number
    0x01, 0x30, 0x11, 0x11,              // 31-34
    0x00, 0x00,                          // 35 zero, 36
    0x00, 0x00, 0x00, 0x00,              // 37-40
    0x01, 0x01, 0x02,                    // 41-43
    0x00, 0x00, 0x01, 0x00,              // 44-47
    0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,  // 48-63 ranges
    0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
    0x04, 0x04, 0x04, 0x04,              // 64-67 cells
};

// Text of the tokens that stand for one fixed character or word.
const char* FixedText(uint8_t code) {
    switch (code) {
        case 1: return "+";
        case 2: return "-";
        case 3: return "*";
        case 4: return "/";
        case 5: return "-";
        case 6: return "%";
        case 11: return "^";
        case 15: return "%";
        case 16: return "!";
        case 17: return "&";
        case 18: return "|";
        case 19: return "^";
        case 22: return ",";
        case 23: return "(";
        case 24: return ")";
        case 35: return "0";
        default: return nullptr;
    }
}

const char* CompareText(uint8_t operand) {
    switch (operand) {
        case 1: return "=";
        case 2: return "<>";
        case 3: return ">";
        case 4: return ">=";
        case 5: return "<";
        case 6: return "<=";
        default: return "_";
    }
}

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

FormulaAddress ResolveAddress(uint16_t rowWord, uint16_t colWord, bool rowAbsolute,
                              bool colAbsolute, const FormulaPlace& place) {
    FormulaAddress a;
    a.rowWord = static_cast<int16_t>(rowWord);
    a.colWord = static_cast<int16_t>(colWord);
    a.rowAbsolute = rowAbsolute;
    a.colAbsolute = colAbsolute;
    // An absolute part is an index within the converted range; a relative
    // part a signed offset from the formula's own cell.
    a.row = rowAbsolute ? place.originRow + rowWord : place.cellRow + a.rowWord;
    a.col = colAbsolute ? place.originCol + colWord : place.cellCol + a.colWord;
    a.valid = a.row >= 0 && a.col >= 0 && a.row <= 0xFFFF && a.col <= 0xFFFF;
    return a;
}

std::string StringConstant(const uint8_t* p, size_t count, const FormulaPlace& place) {
    // Each character stands as its code-page byte followed by a 0 byte.
    std::string out;
    for (size_t i = 0; i < count; i += 2) {
        uint16_t code = p[i];
        if (IsLeadByte(place.codePage, p[i]) && i + 2 < count) {
            code = static_cast<uint16_t>((p[i] << 8) | p[i + 2]);
            i += 2;
        }
        uint16_t unit = code;
        if (place.convertCharacter && code >= 0x80) unit = place.convertCharacter(place.codePage, code);
        out += UnitsToUtf8(&unit, 1);
    }
    return out;
}

}  // namespace

std::string FormulaAddress::Name() const {
    if (!valid) return "#REF!";
    std::string out;
    if (colAbsolute) out += '$';
    out += ColumnName(static_cast<uint32_t>(col));
    if (rowAbsolute) out += '$';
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
    return "other";
}

FormulaDecoding DecodeFormula(const uint8_t* bytes, size_t size, const FormulaPlace& place) {
    FormulaDecoding out;
    size_t pos = 0;
    int depth = 0;
    while (pos < size) {
        const uint8_t code = bytes[pos];
        if (code == TK_DROPPED) break;  // the byte 0 after a finished stream
        if (code > TK_LAST_KNOWN) {
            out.error = "unknown token " + std::to_string(code) + " at byte " + std::to_string(pos);
            return out;
        }
        const uint8_t attr = kTokenAttributes[code];
        size_t need = 1 + (attr & TA_OPERANDS);
        if (pos + need > size) {
            out.error = "token " + std::to_string(code) + " cut short at byte " + std::to_string(pos);
            return out;
        }
        size_t counted = 0;
        if (attr & TA_COUNTED) {
            if (pos + need + 2 > size) {
                out.error = "token " + std::to_string(code) + " cut short at byte " + std::to_string(pos);
                return out;
            }
            counted = Word(bytes + pos + need);
            need += 2;
            if (pos + need + counted > size) {
                out.error = "token " + std::to_string(code) + " counts " + std::to_string(counted) +
                            " bytes past the end";
                return out;
            }
        }
        const uint8_t* operands = bytes + pos + 1;
        const uint8_t* body = bytes + pos + need;
        FormulaToken t;
        t.code = code;
        t.offset = pos;
        t.length = need + counted;

        if (code == TK_NUMBER) {
            double v;
            std::memcpy(&v, operands, 8);
            t.role = TokenRole::Number;
            t.number = v;
            for (size_t i = 0; i < counted; ++i) {
                char c = static_cast<char>(body[i]);
                t.numberText += (c >= 0x20 && c < 0x7F) ? c : '?';
            }
            t.text = t.numberText;
        } else if (code == TK_STRING) {
            t.role = TokenRole::String;
            t.name = StringConstant(body, counted, place);
            t.text = "\"";
            for (char c : t.name) t.text += (c == '"') ? std::string("\"\"") : std::string(1, c);
            t.text += "\"";
        } else if (code == TK_NAMED_RANGE) {
            t.role = TokenRole::NamedRange;
            std::vector<uint16_t> units(counted / 2);
            for (size_t i = 0; i < units.size(); ++i) units[i] = Word(body + 2 * i);
            t.name = UnitsToUtf8(units.data(), units.size());
            t.text = t.name;
        } else if (code >= TK_CELL) {
            t.role = TokenRole::Cell;
            const unsigned b = code - TK_CELL;
            t.addresses.push_back(
                ResolveAddress(Word(operands), Word(operands + 2), b & 2, b & 1, place));
            t.text = t.addresses[0].Name();
        } else if (code >= TK_RANGE) {
            t.role = TokenRole::Range;
            const unsigned b1 = (code - TK_RANGE) >> 2u, b2 = (code - TK_RANGE) & 3u;
            t.addresses.push_back(
                ResolveAddress(Word(operands), Word(operands + 2), b1 & 2, b1 & 1, place));
            t.addresses.push_back(
                ResolveAddress(Word(operands + 4), Word(operands + 6), b2 & 2, b2 & 1, place));
            t.text = t.addresses[0].Name() + ":" + t.addresses[1].Name();
        } else if (code == TK_CALL || code == TK_CALL_ID) {
            t.role = TokenRole::Call;
            t.callId = operands[0];
            t.text = (code == TK_CALL ? "fn" : "fx") + std::to_string(t.callId) + "(";
        } else if (code == TK_CALL_PLAIN || code == TK_CONSTRUCT || code == 32) {
            t.role = TokenRole::Call;
            t.text = code == TK_CALL_PLAIN ? "fn(" : "t" + std::to_string(code) + "(";
        } else if (code == TK_COMPARE) {
            t.role = TokenRole::Compare;
            t.compare = operands[0];
            t.text = CompareText(operands[0]);
        } else if (code == TK_SEPARATOR) {
            t.role = TokenRole::Separator;
            t.text = ",";
        } else if (code == TK_OPEN) {
            t.role = TokenRole::Open;
            t.text = "(";
        } else if (code == TK_CLOSE) {
            t.role = TokenRole::Close;
            t.text = ")";
        } else if (code == TK_ZERO) {
            t.role = TokenRole::Zero;
            t.text = "0";
        } else if (const char* fixed = FixedText(code)) {
            t.role = TokenRole::Operator;
            t.text = fixed;
        } else {
            t.role = TokenRole::Other;
            t.operands.assign(operands, operands + (attr & TA_OPERANDS));
            t.operands.insert(t.operands.end(), body, body + counted);
            t.text = "{t" + std::to_string(code) + "}";
        }

        if (attr & TA_OPEN) ++depth;
        if (attr & TA_CLOSE) {
            if (--depth < 0) {
                out.error = "a close without an open at byte " + std::to_string(pos);
                return out;
            }
        }
        out.text += t.text;
        out.tokens.push_back(std::move(t));
        pos += need + counted;
    }
    if (depth != 0) {
        out.error = std::to_string(depth) + " call or parenthesis not closed";
        return out;
    }
    out.complete = true;
    return out;
}

}  // namespace vwks::doc
