/*
 * Turns the document's codes and positions into names and descriptions, and answers small lookups
 * on it. The functions keep no state; DescribeFormat yields the kind that FormatKindName puts into
 * words, and CellName builds on ColumnName.
 */
#include "document/document.h"

namespace vwks::doc {

const char* LineCodeName(uint16_t code) {
    switch (code) {
        case 0: return "none";
        case 1: return "grid";
        case 2: return "border";
        case 3: return "double";
        case 4: return "heavy";
        default: return "other";
    }
}

const char* FormatKindName(FormatKind kind) {
    switch (kind) {
        case FormatKind::General: return "general";
        case FormatKind::Fixed: return "fixed";
        case FormatKind::Scientific: return "scientific";
        case FormatKind::Currency: return "currency";
        case FormatKind::Percent: return "percent";
        case FormatKind::Comma: return "comma";
        case FormatKind::Date: return "date";
        case FormatKind::Time: return "time";
        case FormatKind::Text: return "text";
        case FormatKind::Blank: return "blank_zeros";
        case FormatKind::Bar: return "bar";
    }
    return "general";
}

// The format word: decimals in bits 0-3, grouping 0x10, parentheses 0x40,
// display class in bits 8-11, currency 0x2000, scientific 0x4000, fixed 0x8000.
DisplayFormat DescribeFormat(uint16_t word) {
    DisplayFormat f;
    f.word = word;
    f.decimals = word & 0x0F;
    // The class is tested before the flag bits, and the order settles words that set several:
    // 0xA452 has the currency, grouping and fixed bits and becomes currency with 2 decimals, while
    // 0x8301 is percent, not fixed.
    const unsigned cls = (word >> 8) & 0x0F;
    if (cls == 8) {
        // In this class the low four bits choose between time and date, so they are cleared
        // afterwards and not passed on as decimals.
        f.kind = (f.decimals == 6 || f.decimals == 12) ? FormatKind::Time : FormatKind::Date;
        f.decimals = 0;
    } else if (cls == 9) {
        f.kind = FormatKind::Text;
        f.decimals = 0;
    } else if (cls == 0xD) {
        f.kind = FormatKind::Bar;
        f.decimals = 0;
    } else if (word & 0x4000) {
        f.kind = FormatKind::Scientific;
    } else if (word & 0x2000) {
        f.kind = FormatKind::Currency;
    } else if (cls == 3) {
        f.kind = FormatKind::Percent;
    } else if (word & 0x10) {
        f.kind = FormatKind::Comma;
    } else if (word & 0x8000) {
        f.kind = FormatKind::Fixed;
    } else if (f.decimals != 0) {
        f.kind = FormatKind::Blank;
    }
    return f;
}

bool HeaderFooter::Empty() const {
    for (const auto& s : sections) {
        if (!s.empty()) return false;
    }
    return true;
}

// Returns the first match, or null for a code without a style. The pointer leads into lineStyles
// and is void once that list is changed.
const LineStyle* Document::FindLineStyle(uint16_t code) const {
    for (const LineStyle& s : lineStyles) {
        if (s.code == code) return &s;
    }
    return nullptr;
}

std::string ColumnName(uint32_t column) {
    std::string name;
    // Widened before adding 1, so the largest column does not wrap to 0 and give an empty name.
    uint64_t n = static_cast<uint64_t>(column) + 1;
    while (n > 0) {
        // Letters run from 1 to 26 with no zero, hence the n - 1: column 27 gives n = 28, first B,
        // then n = 1 and A, so "AB".
        uint64_t d = (n - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + d));
        n = (n - 1) / 26;
    }
    return name;
}

std::string CellName(uint32_t column, uint32_t row) {
    return ColumnName(column) + std::to_string(static_cast<uint64_t>(row) + 1);
}

}  // namespace vwks::doc
