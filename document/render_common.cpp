// Helpers that every renderer shares.
#include <cmath>
#include <cstdio>

#include "document/render.h"
#include "document/value_text.h"

namespace vwks::doc {

double UnitsToPixels(double units) { return units * 96.0 / HOST_UNITS_PER_INCH; }

std::string ColourHex(const Colour& c) {
    // Holds "#", six digits and the terminating null: red 255, green 0, blue 10 gives "#FF000A".
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", c.red, c.green, c.blue);
    return buffer;
}

std::string SectionText(const std::vector<HeaderPiece>& pieces, size_t pageNumber,
                        const std::string& today) {
    // Pieces are joined in their order with nothing between them, so no pieces give an empty
    // string. The date is the caller's text, taken as it is and not escaped.
    std::string out;
    for (const HeaderPiece& p : pieces) {
        switch (p.kind) {
            case FieldKind::Text: out += p.text; break;
            case FieldKind::PageNumber: out += std::to_string(pageNumber); break;
            case FieldKind::Date: out += today; break;
        }
    }
    return out;
}

bool IsNumericCell(const Cell& cell) { return cell.value.has_value(); }

bool NeedsCsvGuard(const std::string& text) { return NeedsFormulaGuard(text); }

}  // namespace vwks::doc
