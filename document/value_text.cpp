/*
 * Writes a cell's value as data text and decides which texts get an apostrophe in front.
 * RawValueText prefers an ISO date, then the shortest number, and gives the cell's own text when
 * there is no value. FormulaGuarded joins two tests: the first character calls for a guard, but a
 * cell's number is spared when IsNumberLiteral accepts all of it.
 */
#include "document/value_text.h"

#include <charconv>
#include <cmath>

#include "document/iso_date.h"
#include "document/shortest_double.h"

namespace vwks::doc {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ShortestNumberText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
#if defined(__cpp_lib_to_chars)
    char buffer[32];
    // The longest result, such as -2.2250738585072014e-308, has 24 characters, so the buffer
    // suffices; no terminating null is written, hence the end pointer below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
#else
    return ShortestDoubleText(value);
#endif
}

std::string RawValueText(const Cell& cell) {
    if (!cell.value) return cell.text;
    if (auto iso = IsoText(*cell.value, cell.format.kind)) return *iso;
    return ShortestNumberText(*cell.value);
}

bool IsNumberLiteral(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
    size_t digits = 0;
    // Whole part: digits, with commas only between digits.
    while (i < n && (IsDigit(text[i]) || (text[i] == ',' && digits > 0 && i + 1 < n && IsDigit(text[i + 1])))) {
        if (text[i] != ',') ++digits;
        ++i;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            ++digits;
            ++i;
        }
    }
    // Digits on either side of the point will do: "5." and ".5" pass, "-" and "." do not.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
        size_t exponent = 0;
        while (i < n && IsDigit(text[i])) {
            ++exponent;
            ++i;
        }
        if (exponent == 0) return false;
    }
    if (i < n && text[i] == '%') ++i;
    // In "-1-2" the scan stops at the second minus, with i = 2 and n = 4, so it is no literal.
    return i == n;
}

bool NeedsFormulaGuard(std::string_view text) {
    if (text.empty()) return false;
    switch (text[0]) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r': return true;
        default: return false;
    }
}

std::string FormulaGuarded(std::string text, bool ofNumber) {
    if (NeedsFormulaGuard(text) && !(ofNumber && IsNumberLiteral(text))) text.insert(text.begin(), '\'');
    return text;
}

}  // namespace vwks::doc
