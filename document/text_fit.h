// Whether a cell's text fits its room on the page, estimated without a
// browser: every character is taken at least as wide as the common fonts
// draw it (DejaVu and Liberation, whichever is wider), so that a text the
// estimate lets through is not cut by the cell's edge.
#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

namespace vwks::doc {

struct TextFace {
    double sizePx = 10 * 96.0 / 72;  // CSS pixels
    bool monospace = false;
    bool bold = false;
};

// The face a font is shown in: its size, and whether its family maps to a
// monospace font (Courier, Line Printer, Gothic). No font: Courier 10 pt.
TextFace FaceOf(const Font* font);

// The width of the text in CSS pixels, never less than the fonts draw it.
double EstimatedWidth(std::string_view text, const TextFace& face);

// What a number shows when its text does not fit: asterisks, as many as fit
// the room (none when not one does).
std::string OverflowMarker(double roomPx, const TextFace& face);

}  // namespace vwks::doc
