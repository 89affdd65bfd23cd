/*
 * Builds the print rules as one string: an @page rule with size, margins and header and footer
 * boxes, then a fixed @media print block that hides screen-only parts. PrintCss takes the paper
 * from PaperSize first, because the right margin is derived from the paper's width. Worksheet text
 * enters the CSS only through CssString.
 */
#include "document/print_css.h"

#include <algorithm>
#include <cstdio>

namespace vwks::doc {
namespace {

// 10200 units for 8.5 inches means 1200 units to the inch.
constexpr double kLetterShort = 10200, kLetterLong = 13200;  // 8.5 by 11 inches
// Room a header or footer line needs in its margin.
constexpr double kLineRoom = 0.3 * HOST_UNITS_PER_INCH;

std::string Inches(double units) {
    char buffer[32];
    // A negative length becomes 0, as when the right edge lies beyond the paper.
    std::snprintf(buffer, sizeof buffer, "%.3fin", std::max(0.0, units) / HOST_UNITS_PER_INCH);
    return buffer;
}

// A header or footer section as a CSS content value: its texts, the page
// counter for a page number field, today for a date field.
std::string ContentOf(const std::vector<HeaderPiece>& pieces, const std::string& today) {
    std::string value;
    for (const HeaderPiece& p : pieces) {
        // The space only separates items of the CSS value and is not printed: a text and a page
        // number give "Page " counter(page).
        if (!value.empty()) value += ' ';
        switch (p.kind) {
            case FieldKind::Text: value += CssString(p.text); break;
            case FieldKind::PageNumber: value += "counter(page)"; break;
            case FieldKind::Date: value += CssString(today); break;
        }
    }
    return value;
}

void MarginBoxes(std::string& css, const HeaderFooter& hf, const char* edge, const std::string& today) {
    if (!hf.present || hf.Empty()) return;
    static const char* places[3] = {"left", "center", "right"};
    for (size_t s = 0; s < 3; ++s) {
        if (hf.sections[s].empty()) continue;
        // Edge and place join into a margin box name such as @top-left, which is valid only inside
        // @page. white-space:pre keeps runs of spaces in the text.
        css += std::string("@") + edge + "-" + places[s] + "{content:" + ContentOf(hf.sections[s], today) +
               ";font:10pt/1.2 \"Liberation Sans\",Arial,sans-serif;color:#000;white-space:pre}";
    }
}

}  // namespace

std::string CssString(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>') {
            char buffer[8];
            // The space after the digits ends the escape; without it, < followed by a would read
            // as the single code 3CA instead of \3C and a. Bytes from 0x80 up pass unchanged.
            std::snprintf(buffer, sizeof buffer, "\\%X ", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::pair<double, double> PaperSize(const PageSetup& page) {
    double a = kLetterShort, b = kLetterLong;
    // Both measures must be present and positive; otherwise the whole size falls back to Letter,
    // never one side of it.
    if (page.width && page.height && *page.width > 0 && *page.height > 0) {
        a = *page.width;
        b = *page.height;
    }
    // Sorting makes the landscape flag alone decide the orientation: 13200 by 10200 without the
    // flag gives 10200 by 13200.
    const double shortSide = std::min(a, b), longSide = std::max(a, b);
    return page.landscape ? std::pair{longSide, shortSide} : std::pair{shortSide, longSide};
}

std::string PrintCss(const Document& doc, const std::string& today) {
    const PageSetup& page = doc.page;
    const auto [width, height] = PaperSize(page);
    // Margins as the worksheet sets them; a margin that holds a header or
    // footer keeps room for its line.
    const double left = page.horizontal ? page.horizontal->left : 0.5 * HOST_UNITS_PER_INCH;
    // rightEdge is measured from the paper's left side, so a width of 10200 and an edge at 9600
    // leave a margin of 600, half an inch.
    const double right = page.horizontal ? width - page.horizontal->rightEdge : 0.5 * HOST_UNITS_PER_INCH;
    double top = page.top ? *page.top : 0.5 * HOST_UNITS_PER_INCH;
    double bottom = page.bottom ? *page.bottom : 0.5 * HOST_UNITS_PER_INCH;
    if (doc.header.present && !doc.header.Empty()) top = std::max(top, kLineRoom);
    if (doc.footer.present && !doc.footer.Empty()) bottom = std::max(bottom, kLineRoom);

    std::string css = "@page{size:" + Inches(width) + " " + Inches(height) + ";margin:" + Inches(top) + " " +
                      Inches(right) + " " + Inches(bottom) + " " + Inches(left) + ";";
    // The boxes are nested in @page, so they must be added before its closing brace.
    MarginBoxes(css, doc.header, "top", today);
    MarginBoxes(css, doc.footer, "bottom", today);
    css += "}\n";
    // The th cells of body rows are shrunk and made invisible, not removed, since display:none
    // would shift the cells after them one column left. The .sheet+.sheet rule breaks only between
    // sheets, so the first one starts without a blank page.
    css +=
        "@media print{"
        ":root{print-color-adjust:exact;-webkit-print-color-adjust:exact}"
        "body{margin:0;background:none}"
        "h1,.meta,.notice,.legend,.hf,table.ws caption,table.ws thead{display:none}"
        ".sheet{box-shadow:none;padding:0;margin:0;background:none}"
        ".sheet+.sheet{break-before:page}"
        "table.ws{width:auto!important}"
        "table.ws col.rh{width:0}"
        "table.ws tbody th{visibility:hidden;padding:0;border:0;font-size:0;width:0}"
        "table.ws tr{break-inside:avoid}"
        "table.ws tr.pb{break-before:page}"
        "table.ws tr.pb>td,table.ws tr.pb>th{border-top-style:none}"
        "table.ws td.pr::after,table.ws td.fm::before{display:none}"
        "table.ws td.hd{background-image:none}"
        "}\n";
    return css;
}

}  // namespace vwks::doc
