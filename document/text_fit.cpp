#include "document/text_fit.h"

#include <cmath>

namespace vwks::doc {
namespace {

constexpr double kMonospaceEm = 0.61;
constexpr double kBoldFactor = 1.1;
constexpr double kMarkerEm = 0.52;  // an asterisk

// Widths in em of the characters of numbers, dates and times in the widest
// of the proportional fonts a page falls back to; letters and the rest take
// the widest.
double ProportionalEm(unsigned char c) {
    if (c >= '0' && c <= '9') return 0.64;
    switch (c) {
        case '.':
        case ',':
        case ':':
        case ' ': return 0.32;
        case '(':
        case ')': return 0.40;
        case '-': return 0.37;
        case '+': return 0.84;
        case '%': return 0.95;
        case '$': return 0.64;
        case '*': return kMarkerEm;
        case 'e':
        case 'E': return 0.64;
        default: return 1.0;
    }
}


}  // namespace

TextFace FaceOf(const Font* font) {
    TextFace face;
    if (font == nullptr) {
        face.monospace = true;
        return face;
    }
    face.sizePx = (font->size == 0 ? 10.0 : font->Points()) * 96.0 / 72.0;
    face.bold = font->bold;
    const std::string& name = font->family;
    face.monospace = name.find("Courier") != std::string::npos || name.find("Line Printer") != std::string::npos ||
                     name.find("Gothic") != std::string::npos;
    return face;
}

double EstimatedWidth(std::string_view text, const TextFace& face) {
    double em = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: its lead byte counted the character
        em += face.monospace && c < 0x80 ? kMonospaceEm : ProportionalEm(c);
    }
    return em * face.sizePx * (face.bold ? kBoldFactor : 1.0);
}

std::string OverflowMarker(double roomPx, const TextFace& face) {
    const double one = EstimatedWidth("*", face);
    if (!(roomPx > 0) || one <= 0) return {};
    const auto n = static_cast<size_t>(std::floor(roomPx / one));
    return std::string(n > 64 ? 64 : n, '*');
}

}  // namespace vwks::doc
