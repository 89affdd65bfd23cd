// The page's print style sheet: the printed page as the worksheet's page
// setup describes it. @page takes the paper's size and orientation and the
// margins; the header and footer go in the page's margin boxes, so that
// they repeat on every printed page, page numbers counted by the printer;
// page breaks stand where the worksheet has them, every worksheet page
// begins a printed page, and what only the screen needs is not printed.
#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

namespace vwks::doc {

// Rules for an @media print block of the HTML page's style sheet (the
// block included). today: what a date field shows.
std::string PrintCss(const Document& doc, const std::string& today);

// A text as a CSS string, quoted, safe inside a <style> element: quotes,
// backslashes, angle brackets and control characters are escaped.
std::string CssString(std::string_view text);

// The paper's width and height in host units as @page orders them: the
// long side first for a landscape page. Letter when the worksheet names
// no size.
std::pair<double, double> PaperSize(const PageSetup& page);

}  // namespace vwks::doc
