#include "document/xlsx/live_formula.h"

#include <cmath>
#include <cstdio>

namespace vwks::doc::xlsx {
namespace {

// Operator tokens that mean the same in a workbook: + - * / between two
// operands. Unary minus (5) binds otherwise there, "^" differs in its
// grouping, "&" and the rest do not mean the same.
bool IsLiveOperator(uint8_t code) { return code >= 1 && code <= 4; }

// A number constant with every digit it has: the worksheet's own text of a
// constant may be cut short.
std::optional<std::string> NumberText(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17G", v);
    std::string text = buffer;
    // The shortest text that reads back as the same double.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*G", digits, v);
        if (std::strtod(buffer, nullptr) == v) {
            text = buffer;
            break;
        }
    }
    if (v < 0) text = "(" + text + ")";
    return text;
}

std::string StringText(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

std::optional<std::string> AddressText(const FormulaAddress& a, const SheetBounds& bounds) {
    if (!a.valid || !bounds.Contains(a.row, a.col)) return std::nullopt;
    return a.Name();
}

}  // namespace

std::optional<std::string> LiveFormula(const FormulaDecoding& formula, const LiveFormulaContext& context) {
    if (!formula.complete || formula.tokens.empty()) return std::nullopt;
    std::string out = "=";
    // Operands and operators must alternate, so that every operator is a
    // binary one between two operands.
    bool expectOperand = true;
    int depth = 0;
    for (const FormulaToken& t : formula.tokens) {
        switch (t.role) {
            case TokenRole::Number: {
                if (!expectOperand || !t.number) return std::nullopt;
                auto text = NumberText(*t.number);
                if (!text) return std::nullopt;
                out += *text;
                expectOperand = false;
                break;
            }
            case TokenRole::String:
                if (!expectOperand) return std::nullopt;
                out += StringText(t.name);
                expectOperand = false;
                break;
            case TokenRole::Cell:
            case TokenRole::Range: {
                if (!expectOperand || t.addresses.empty()) return std::nullopt;
                std::string text;
                for (size_t i = 0; i < t.addresses.size(); ++i) {
                    auto a = AddressText(t.addresses[i], context.bounds);
                    if (!a) return std::nullopt;
                    text += (i ? ":" : "") + *a;
                }
                out += text;
                expectOperand = false;
                break;
            }
            case TokenRole::NamedRange: {
                if (!expectOperand || !context.definedName) return std::nullopt;
                auto name = context.definedName(t.name);
                if (!name) return std::nullopt;
                out += *name;
                expectOperand = false;
                break;
            }
            case TokenRole::Operator:
                if (expectOperand || !IsLiveOperator(t.code)) return std::nullopt;
                out += t.text;
                expectOperand = true;
                break;
            case TokenRole::Open:
                if (!expectOperand) return std::nullopt;
                out += "(";
                ++depth;
                break;
            case TokenRole::Close:
                if (expectOperand || depth == 0) return std::nullopt;
                out += ")";
                --depth;
                break;
            default: return std::nullopt;  // calls, comparisons, separators, others
        }
    }
    if (expectOperand || depth != 0) return std::nullopt;
    return out;
}

}  // namespace vwks::doc::xlsx
