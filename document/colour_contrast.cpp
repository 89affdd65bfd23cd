/*
 * Picks a readable text colour by turning the shading's channels into linear light, weighting them
 * into one luminance and comparing that with a fixed limit.
 */
#include "document/colour_contrast.h"

#include <cmath>

namespace vwks::doc {
namespace {

// Undoes the sRGB curve, which is a straight line near black and a power above it.
double Linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(const Colour& c) {
    return 0.2126 * Linear(c.red) + 0.7152 * Linear(c.green) + 0.0722 * Linear(c.blue);
}

// White wins where its contrast ratio, 1.05 / (L + 0.05), passes black's,
// (L + 0.05) / 0.05: below L = 0.179.
bool IsDark(const Colour& colour) { return RelativeLuminance(colour) < 0.179; }

std::optional<Colour> ShownTextColour(const std::optional<Colour>& text, const std::optional<Colour>& shading) {
    // Text explicitly set to the default colour is treated like text with none.
    const bool defaultInk = !text || *text == Colour{};
    if (defaultInk && shading && IsDark(*shading)) return Colour{255, 255, 255};
    return text;
}

}  // namespace vwks::doc
