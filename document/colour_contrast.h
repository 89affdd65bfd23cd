// Text that stays readable on a cell's shading: the default text colour,
// black, turns white on a dark shading.
#pragma once

#include <optional>

#include "document/document.h"

namespace vwks::doc {

// The relative luminance of a colour, 0 (black) to 1 (white), as the web's
// contrast rules define it.
double RelativeLuminance(const Colour& colour);

// Whether white text reads better than black on the colour.
bool IsDark(const Colour& colour);

// The colour a cell's text is shown in: its own, or where it has none (or
// the default black) and the shading is dark, white. None: the page's black.
std::optional<Colour> ShownTextColour(const std::optional<Colour>& text, const std::optional<Colour>& shading);

}  // namespace vwks::doc
