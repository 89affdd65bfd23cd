// The document as one self-contained HTML page.
//
// The page's head names the SHA-256 of its style sheet, and the style sheet
// grows with every new look a cell has, so the body is spooled to a
// temporary file as the rows arrive and written after the head once the
// last record is in.
//
// Every look comes from one style sheet in the page's head, whose SHA-256
// the Content-Security-Policy names: the page may load nothing, run nothing
// and apply no other style. Cells get classes, never style attributes. Every
// text from the file is escaped.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>

#include "document/colour_contrast.h"
#include "document/print_css.h"
#include "document/stream_renderer.h"
#include "document/text_fit.h"
#include "host/sha256.h"

namespace vwks::doc {
namespace {

// Both kinds of quote are replaced too, so the result fits inside a quoted attribute as well as
// between tags. Bytes of multi-byte UTF-8 characters match no case and pass through unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Two decimals throughout. The text becomes part of a StyleSheet key, so sizes that round to the
// same hundredth of a pixel share one class.
std::string Px(double units) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2fpx", UnitsToPixels(units));
    return buffer;
}

std::string Inches(double units) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f in", units / HOST_UNITS_PER_INCH);
    return buffer;
}

// A family name fit for a CSS string: letters, digits, spaces and hyphens.
std::string CssFamily(const Font& font) {
    // Quotes, backslashes, semicolons and braces are dropped here, so a font name cannot end the
    // CSS string it is placed in or start a declaration of its own.
    std::string name;
    for (char c : font.family) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-')
            name += c;
    }
    std::string generic = "sans-serif";
    // The first match wins and case counts. A name holding both "Roman" and "Script" gives serif,
    // because Script is tested last.
    if (name.find("Courier") != std::string::npos || name.find("Line Printer") != std::string::npos ||
        name.find("Gothic") != std::string::npos)
        generic = "monospace";
    else if (name.find("Times") != std::string::npos || name.find("Roman") != std::string::npos ||
             name.find("English") != std::string::npos)
        generic = "serif";
    else if (name.find("Script") != std::string::npos)
        generic = "cursive";
    // With no character left, a quoted empty family would be useless, so the generic family stands
    // alone.
    if (name.empty()) return generic;
    return "\"" + name + "\"," + generic;
}

std::string FontCss(const Font& font) {
    char size[32];
    // A size of 0 is shown as 10 points. Four significant digits without trailing zeros give
    // "10pt" or "10.5pt".
    std::snprintf(size, sizeof size, "%.4gpt", font.size == 0 ? 10.0 : font.Points());
    return std::string("font-family:") + CssFamily(font) + ";font-size:" + size +
           ";font-weight:" + (font.bold ? "700" : "400") + ";font-style:" + (font.italic ? "italic" : "normal");
}

const char* kInk = "#1d2329";

// A line style as a CSS border: the grid as a light hairline, single lines
// by their width, two lines as a double border.
std::string LineCss(const Document& doc, uint16_t code) {
    if (code == 0) return "none";
    if (code == static_cast<uint16_t>(LineCode::Grid)) return "1px solid #c9ced3";
    // The line count and total width used when the document has no style for this code. A style
    // that is found replaces both, so these values matter only as a fallback.
    size_t lines = code == static_cast<uint16_t>(LineCode::Double) ? 2 : 1;
    double total = code == static_cast<uint16_t>(LineCode::Heavy) ? 40 : code == 3 ? 48 : 16;
    if (const LineStyle* s = doc.FindLineStyle(code)) {
        lines = s->widths.size();
        total = s->total;
    }
    // Rounded to whole pixels, but at least one, so that a thin line does not vanish.
    double px = std::max(1.0, std::round(UnitsToPixels(total)));
    char buffer[64];
    if (lines >= 2) {
        // A double border needs three pixels to show two lines with a gap; below that, browsers
        // draw it as one line.
        std::snprintf(buffer, sizeof buffer, "%.0fpx double %s", std::max(3.0, px), kInk);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.0fpx solid %s", px, kInk);
    }
    return buffer;
}

// Declarations to class names, each distinct set once.
class StyleSheet {
public:
    // Returns the class for these declarations and adds its rule on first use. Names count up for
    // each prefix: the first width gives "w0", a different one "w1", and the first again "w0". The
    // counter belongs to the prefix alone, so one prefix used for two elements still gives
    // distinct names.
    std::string ClassFor(const std::string& prefix, const std::string& element,
                         const std::string& declarations) {
        const std::string key = prefix + "|" + element + "|" + declarations;
        auto found = classes_.find(key);
        if (found != classes_.end()) return found->second;
        std::string name = prefix + std::to_string(count_[prefix]++);
        classes_.emplace(key, name);
        rules_ += element + "." + name + "{" + declarations + "}\n";
        return name;
    }
    const std::string& Rules() const { return rules_; }

private:
    std::map<std::string, std::string> classes_;
    std::map<std::string, size_t> count_;
    std::string rules_;
};

// Rules that start with "table.ws" are more specific than generated ones such as "td.s0", so they
// win although they stand earlier in the sheet. The dashed top border of a "pb" row therefore
// replaces the top border from a cell's own class.
constexpr const char* kBaseCss =
    ":root{color-scheme:light}\n"
    "body{margin:24px;background:#e9edf1;color:#1d2329;"
    "font:13px/1.4 system-ui,-apple-system,\"Segoe UI\",Roboto,\"Helvetica Neue\",Arial,sans-serif}\n"
    "h1{font-size:17px;font-weight:600;margin:0 0 2px}\n"
    ".meta{margin:0 0 18px;color:#56616b;font-size:12px}\n"
    ".notice{margin:0 0 18px;padding:6px 10px;background:#fff6d6;border:1px solid #e8d48a;"
    "font-size:12px;display:inline-block}\n"
    ".sheet{background:#fff;box-shadow:0 1px 4px rgba(0,0,0,.2);padding:14px 18px 18px;"
    "margin:0 0 28px;width:max-content;max-width:none}\n"
    ".hf{display:grid;grid-template-columns:1fr 1fr 1fr;gap:12px;font-size:11px;color:#3d4650;"
    "min-height:14px;white-space:pre}\n"
    ".hf.header{padding:0 0 8px}.hf.footer{padding:8px 0 0}\n"
    ".hf .l{text-align:left}.hf .c{text-align:center}.hf .r{text-align:right}\n"
    "table.ws{border-collapse:collapse;table-layout:fixed;color:#000}\n"
    "table.ws caption{caption-side:top;text-align:left;font-weight:600;font-size:14px;"
    "padding:0 0 6px;white-space:pre;font-family:system-ui,sans-serif}\n"
    "table.ws th{background:#f0f2f4;color:#56616b;font:400 11px/1.2 system-ui,sans-serif;"
    "border:1px solid #cfd4d9;padding:0 3px;text-align:center;overflow:hidden;white-space:nowrap}\n"
    "table.ws col.rh{width:38px}\n"
    "table.ws td{padding:0 3px;white-space:pre;overflow:hidden;vertical-align:bottom;"
    "position:relative;line-height:1.15}\n"
    "table.ws td.nv{overflow:visible}\n"
    "table.ws td.al{text-align:left}table.ws td.ac{text-align:center}table.ws td.ar{text-align:right}\n"
    "table.ws tr.title th{background:#e4e8ec}\n"
    "table.ws tr.pb>td,table.ws tr.pb>th{border-top:2px dashed #4a68a6}\n"
    "table.ws thead th{border-bottom:0}table.ws tbody th{border-right:0}\n"
    "table.ws td.hd{background-image:repeating-linear-gradient(135deg,transparent 0 4px,"
    "rgba(0,0,0,.06) 4px 5px)}\n"
    "table.ws td.pr::after{content:\"\";position:absolute;top:0;right:0;border-style:solid;"
    "border-width:0 5px 5px 0;border-color:transparent #9aa3ab transparent transparent}\n"
    "table.ws td.fm::before{content:\"\";position:absolute;top:0;left:0;border-style:solid;"
    "border-width:5px 5px 0 0;border-color:#3f8f5a transparent transparent transparent}\n"
    ".legend{font-size:11px;color:#56616b;margin:8px 0 0}\n"
    ".legend span{margin-right:14px}\n";

// Writes nothing for a part that is absent or empty, so no blank strip appears. The argument which
// goes into the class attribute without escaping and must be a plain class name; the section texts
// are escaped.
void RenderHeaderFooter(std::string& out, const HeaderFooter& hf, const char* which, size_t page,
                        const std::string& today) {
    if (!hf.present || hf.Empty()) return;
    out += "<div class=\"hf ";
    out += which;
    out += "\">";
    // The classes go by position: section 0 is left, 1 is centre and 2 is right.
    const char* cls[3] = {"l", "c", "r"};
    for (size_t s = 0; s < 3; ++s) {
        out += "<span class=\"";
        out += cls[s];
        out += "\">" + Escape(SectionText(hf.sections[s], page, today)) + "</span>";
    }
    out += "</div>\n";
}

// A cell as the page shows it: its edges (perhaps taken over from a hidden
// neighbour) and the visible columns it covers.
struct Placed {
    // Points into the row being added, so it may be used only during that AddRow call. The edges
    // are a copy, because they can change while the cell is const.
    const Cell* cell;
    std::array<Edge, 4> edges;
    size_t span;
};

// Counts the visible columns a cell covers. A span of 0 counts as 1, and the end is clipped to the
// table's columns. A cell at column 2 with span 3, where only column 3 is hidden, gives 2. The
// result is 0 if all its columns are hidden or it starts past the last one; AddRow then leaves the
// cell out.
size_t VisibleSpan(const Table& table, const Cell& cell) {
    size_t span = 0;
    const size_t end = std::min<size_t>(cell.column + std::max<size_t>(cell.span, 1), table.columns.size());
    for (size_t c = cell.column; c < end; ++c) span += table.columns[c].hidden ? 0 : 1;
    return span;
}

// A value other than centre or right falls back to left.
std::string AlignClass(uint8_t alignment) {
    switch (alignment) {
        case static_cast<uint8_t>(Alignment::Centre): return "ac";
        case static_cast<uint8_t>(Alignment::Right): return "ar";
        default: return "al";
    }
}

// Builds the page in two parts. BeginTable, AddRow and EndTable write body markup to text_, which
// Spill moves to the spool, while css_ gathers the rules for the classes that markup names.
// EndDocument comes last and once: it writes the head with the finished style sheet, then copies
// the spooled body after it. Until then out_ receives no page text.
class HtmlRenderer final : public StreamRenderer {
public:
    HtmlRenderer(OutputSink& out, const RenderOptions& options) : out_(out), options_(options) {}

    void BeginTable(const Document& doc, size_t t) override {
        // The same test stands in AddRow and EndTable, so a skipped page leaves neither opening
        // nor closing tags. The count for the page's summary therefore covers selected pages only.
        if (!options_.pages.Selects(t)) return;
        ++tables_;
        const Table& table = doc.tables[t];
        const size_t page = t + 1;
        std::string& out = text_;
        out += "<section class=\"sheet\" id=\"page-" + std::to_string(page) + "\">\n";
        RenderHeaderFooter(out, doc.header, "header", page, options_.today);

        // Starts with the width in pixels of the row-number column, which must agree with "col.rh"
        // in kBaseCss: the table has a fixed layout and this total as its width.
        double totalWidth = 38;
        for (const Column& c : table.columns) totalWidth += c.hidden ? 0 : UnitsToPixels(c.width);
        char width[32];
        std::snprintf(width, sizeof width, "width:%.2fpx", totalWidth);
        std::string tableClass = css_.ClassFor("t", "table", width);
        std::string baseFont;
        // The sign is tested before the cast, because a negative index would turn into a huge
        // size_t. An index outside the font list gets the default font below.
        if (table.font >= 0 && static_cast<size_t>(table.font) < doc.fonts.size())
            baseFont = FontCss(doc.fonts[table.font]);
        else
            baseFont = "font-family:\"Courier\",monospace;font-size:10pt";
        std::string fontClass = css_.ClassFor("f", "table", baseFont);

        out += "<table class=\"ws " + tableClass + " " + fontClass + "\">\n";
        // An unnamed page is numbered from the document's origin, unlike the section's id: with
        // originPage 2 the first table is captioned "Page 3" but has the id "page-1".
        std::string caption = table.pageName.empty() ? "Page " + std::to_string(doc.originPage + t + 1)
                                                      : table.pageName;
        out += "<caption>" + Escape(caption) + "</caption>\n<colgroup><col class=\"rh\">";
        for (const Column& c : table.columns) {
            if (!c.hidden) out += "<col class=\"" + css_.ClassFor("w", "col", "width:" + Px(c.width)) + "\">";
        }
        out += "</colgroup>\n<thead><tr><th></th>";
        for (size_t i = 0; i < table.columns.size(); ++i) {
            // Hidden columns get no heading but still count in i, so the names skip them and each
            // visible column keeps its own name.
            if (!table.columns[i].hidden)
                out += "<th>" + ColumnName(static_cast<uint32_t>(doc.originCol + i)) + "</th>";
        }
        out += "</tr></thead>\n<tbody>\n";
        Spill();
    }

    void AddRow(const Document& doc, size_t t, const Row& row) override {
        if (!options_.pages.Selects(t)) return;
        const Table& table = doc.tables[t];
        std::string& out = text_;
        // The height goes into a class as well: the policy in the head admits only the one style
        // sheet, so a style attribute would be ignored.
        std::string rowClass = css_.ClassFor("h", "tr", "height:" + Px(row.height));
        if (row.breakBefore) rowClass += " pb";
        if (row.index < table.titleRows) rowClass += " title";
        // Numbers start from 1 at the document's origin: originRow 4 and index 0 give 5. Widening
        // first keeps the sum from wrapping at 32 bits.
        out += "<tr class=\"" + rowClass + "\"><th>" +
               std::to_string(static_cast<uint64_t>(doc.originRow) + row.index + 1) + "</th>";
        // Cells of hidden columns are left out; the edges they carry on the
        // table's sides pass to their visible neighbours.
        placed_.clear();
        // Holds the left line of a hidden cell that comes before the first visible one. If hidden
        // cells in a row each have a left line, the last of them is kept.
        uint16_t pendingLeft = 0;
        for (const Cell& cell : row.cells) {
            Placed p{&cell, cell.edges, VisibleSpan(table, cell)};
            if (p.span == 0) {
                if (cell.edges[EDGE_LEFT].line != 0 && placed_.empty()) pendingLeft = cell.edges[EDGE_LEFT].line;
                // A hidden cell's right line goes to the visible cell before it, but only if that
                // cell has no right line of its own.
                if (cell.edges[EDGE_RIGHT].line != 0 && !placed_.empty() &&
                    placed_.back().edges[EDGE_RIGHT].line == 0)
                    placed_.back().edges[EDGE_RIGHT].line = cell.edges[EDGE_RIGHT].line;
                continue;
            }
            if (pendingLeft != 0 && p.edges[EDGE_LEFT].line == 0) p.edges[EDGE_LEFT].line = pendingLeft;
            // Cleared whether or not the line was taken over, so it can reach the first visible
            // cell and no later one.
            pendingLeft = 0;
            placed_.push_back(p);
        }
        for (const Placed& p : placed_) {
            const Cell& cell = *p.cell;
            // Uses the placed edges, not the cell's own, so a line taken over from a hidden
            // neighbour gets into the class.
            std::string cls = AlignClass(cell.alignment) + " " + CellClass(doc, table, cell, p.edges);
            if (cell.hidden) cls += " hd";
            if (cell.isProtected && !cell.Empty()) cls += " pr";
            if (cell.hasFormula) cls += " fm";
            // A number shows every digit or none: too wide for its cell, it
            // shows a marker and its text goes in the cell's title.
            const bool number = IsNumericCell(cell) && !cell.hidden;
            const bool overflows = number && !Fits(doc, table, cell, p.span);
            // Fits works with estimated widths. The class "nv" lets text run past the cell's edge,
            // so a number that is drawn wider than estimated is not cut to fewer digits.
            if (number) cls += " nv";
            out += "<td class=\"" + cls + "\"";
            if (p.span > 1) out += " colspan=\"" + std::to_string(p.span) + "\"";
            std::string tip;
            // The title's parts come in a fixed order, joined by a middle dot that is written only
            // when something stands before it. A number 1234 that does not fit, with formula text
            // A1+1 in a protected cell, gives "1234 · =A1+1 · protected".
            if (overflows) tip = cell.text;
            if (cell.hasFormula) tip += std::string(tip.empty() ? "" : " \u00b7 ") + "=" + cell.formula.text;
            if (cell.hidden) tip += std::string(tip.empty() ? "" : " \u00b7 ") + "hidden";
            if (cell.isProtected) tip += std::string(tip.empty() ? "" : " \u00b7 ") + "protected";
            if (!tip.empty()) out += " title=\"" + Escape(tip) + "\"";
            out += ">";
            if (overflows) {
                // The marker gets the same room and the cell's font, so it is made for the width
                // that the number did not fit.
                out += OverflowMarker(Room(table, cell, p.span), FaceOf(FontOf(doc, table, cell.font)));
            } else if (!cell.hidden) {
                // Runs in another font or colour than the cell's own get a span.
                const std::optional<Colour> cellInk = ShownTextColour(cell.colour, cell.shading);
                for (const TextRun& run : cell.runs) {
                    std::string runDecl;
                    const std::optional<Colour> ink = ShownTextColour(run.colour, cell.shading);
                    // Both colours are compared as shown on this shading, not as stored, so two
                    // that come out the same need no span.
                    if (ink != cellInk && ink) runDecl += "color:" + ColourHex(*ink) + ";";
                    if (run.font != cell.font && run.font >= 0 && static_cast<size_t>(run.font) < doc.fonts.size())
                        runDecl += FontCss(doc.fonts[run.font]) + ";";
                    if (runDecl.empty()) {
                        out += Escape(run.text);
                    } else {
                        out += "<span class=\"" + css_.ClassFor("u", "span", runDecl) + "\">" +
                               Escape(run.text) + "</span>";
                    }
                }
            }
            out += "</td>";
        }
        out += "</tr>\n";
        Spill();
    }

    void EndTable(const Document& doc, size_t t) override {
        if (!options_.pages.Selects(t)) return;
        // Closes what BeginTable opened. The footer belongs inside the section but outside the
        // table, hence its place between the two closing tags.
        text_ += "</tbody>\n</table>\n";
        RenderHeaderFooter(text_, doc.footer, "footer", t + 1, options_.today);
        text_ += "</section>\n";
        Spill();
    }

    void EndDocument(const Document& doc) override {
        std::string meta;
        // Puts the separator before each piece except the first, so the optional pieces can be
        // left out without stray dots.
        auto add = [&meta](const std::string& piece) {
            if (!meta.empty()) meta += " \u00b7 ";
            meta += piece;
        };
        if (doc.version) add("version-" + std::to_string(doc.version) + " worksheet");
        add(std::to_string(tables_) + (tables_ == 1 ? " page" : " pages"));
        if (doc.page.width) add(doc.page.landscape ? "landscape" : "portrait");
        if (doc.page.horizontal)
            add("text from " + Inches(doc.page.horizontal->left) + " to " + Inches(doc.page.horizontal->rightEdge));
        if (doc.page.top) add("top margin " + Inches(*doc.page.top));
        if (doc.page.bottom) add("bottom margin " + Inches(*doc.page.bottom));
        add("code page " + std::to_string(doc.codePage));

        // The exact text between the style tags, its leading newline included. Base rules come
        // first, then the generated classes, then the print rules, so at equal specificity the
        // later group wins. Rules() must be read after the last ClassFor call, or classes used in
        // the body would have no rule.
        const std::string styleText = std::string("\n") + kBaseCss + css_.Rules() + PrintCss(doc, options_.today);
        const auto digest = Sha256(styleText);
        // The digest covers styleText byte for byte. Anything added between the style tags below,
        // even a space, would change the hash and make the browser drop the whole sheet. The
        // policy stands in a double-quoted attribute without escaping, so it may contain single
        // quotes only.
        const std::string policy = "default-src 'none'; style-src 'sha256-" + Base64(digest.data(), digest.size()) +
                                   "'; img-src 'none'; font-src 'none'; base-uri 'none'; form-action 'none'";

        std::string out;
        out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
        out += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">\n";
        out += "<meta name=\"referrer\" content=\"no-referrer\">\n";
        out += "<meta name=\"generator\" content=\"" + Escape(options_.generator) + "\">\n";
        out += "<title>" + Escape(doc.source.empty() ? "worksheet" : doc.source) + "</title>\n";
        out += "<style>" + styleText + "</style>\n</head>\n<body>\n";
        out += "<h1>" + Escape(doc.source.empty() ? "Worksheet" : doc.source) + "</h1>\n";
        out += "<p class=\"meta\">" + Escape(meta) + "</p>\n";
        if (doc.anomalyCount != 0) {
            out += "<p class=\"notice\">" + std::to_string(doc.anomalyCount) +
                   " record(s) of the conversion could not be placed on the page; "
                   "<code>vwks dump</code> lists them.</p>\n";
        }
        if (tables_ == 0) out += "<p class=\"notice\">The conversion produced no table.</p>\n";
        out_.Write(out);
        // If the copy fails while the output has not, the spool's error is reported. If the output
        // has failed already, its own error is left in place.
        if (!spool_.CopyTo(out_) && !out_.Failed()) out_.Fail(spool_.Error());
        out_.Write("<p class=\"legend\"><span>\u25e4 formula (hover for its text)</span>"
                   "<span>\u25e5 protected cell</span><span>\u2571 hidden cell</span>"
                   "<span>- - page break</span></p>\n</body>\n</html>\n");
    }

private:
    // The font a text is shown in: its own, else the table's (none: the
    // page's default, Courier).
    static const Font* FontOf(const Document& doc, const Table& table, int font) {
        // An index that is negative or past the font list falls through to the table's font, and
        // from there to null, which callers pass on to FaceOf.
        if (font >= 0 && static_cast<size_t>(font) < doc.fonts.size()) return &doc.fonts[font];
        if (table.font >= 0 && static_cast<size_t>(table.font) < doc.fonts.size()) return &doc.fonts[table.font];
        return nullptr;
    }
    // The room for text in a cell: its visible columns, less the padding
    // and a pixel of border.
    static double Room(const Table& table, const Cell& cell, size_t span) {
        double room = 0;
        // Counts visible columns only, as span does, and steps over hidden ones in between.
        // Counting hidden columns would end the walk too early and make the room too small.
        for (size_t c = cell.column, seen = 0; c < table.columns.size() && seen < span; ++c) {
            if (table.columns[c].hidden) continue;
            room += UnitsToPixels(table.columns[c].width);
            ++seen;
        }
        // Three pixels of padding on each side, as the td rule in kBaseCss sets, and one for the
        // border: a column of 64 pixels leaves 57. A very narrow column gives a negative room, in
        // which no text fits.
        return room - 7;
    }
    // Whether the cell's text, run by run in its fonts, fits its room.
    static bool Fits(const Document& doc, const Table& table, const Cell& cell, size_t span) {
        double width = 0;
        // Each run is measured in its own font and the widths are added, since the runs stand on
        // one line.
        for (const TextRun& run : cell.runs) width += EstimatedWidth(run.text, FaceOf(FontOf(doc, table, run.font)));
        return width <= Room(table, cell, span);
    }

    // The class of a cell's edges, shading, colour and font. Most cells
    // share a few looks, so each look's class is kept by a short key; the
    // keys start over when the line styles change.
    const std::string& CellClass(const Document& doc, const Table& table, const Cell& cell,
                                 const std::array<Edge, 4>& edges) {
        // A running number over the parts of the line styles that LineCss reads: code, total and
        // count of widths. When it changes, the same line code may mean another border, so the
        // kept classes are dropped. The style sheet keeps its rules, and cells already written
        // stay as they were. With no line styles it is 0, the starting value of lineStylesSeen_.
        uint64_t styles = doc.lineStyles.size();
        for (const LineStyle& ls : doc.lineStyles) styles = styles * 31 + ls.code * 7 + ls.total + ls.widths.size();
        if (styles != lineStylesSeen_) {
            cellClasses_.clear();
            lineStylesSeen_ = styles;
        }
        // A font equal to the table's, or outside the font list, adds no declaration, and the cell
        // inherits the font of the table's class.
        const bool ownFont =
            cell.font >= 0 && cell.font != table.font && static_cast<size_t>(cell.font) < doc.fonts.size();
        key_.clear();
        // Each value adds exactly four bytes, so the key needs no separators: four edges, shading,
        // text colour and font make 28 bytes. Whatever the declarations below depend on must also
        // be in the key, or two different looks would share a class.
        auto put = [this](uint32_t v) { key_.append(reinterpret_cast<const char*>(&v), sizeof v); };
        auto colour = [&put](const std::optional<Colour>& c) {
            // The bit above the colour's 24 marks it as present, so black gives 0x1000000 while no
            // colour gives 0.
            put(c ? 0x1000000u | (uint32_t{c->red} << 16) | (uint32_t{c->green} << 8) | c->blue : 0);
        };
        for (const Edge& e : edges) put(e.line);
        const std::optional<Colour> ink = ShownTextColour(cell.colour, cell.shading);
        colour(cell.shading);
        colour(ink);
        // Shifted by one, so that font 0 gives 1 and the value 0 is left to mean the table's font.
        put(ownFont ? static_cast<uint32_t>(cell.font) + 1 : 0);
        auto found = cellClasses_.find(key_);
        if (found != cellClasses_.end()) return found->second;
        std::string decl;
        static const char* sides[4] = {"left", "right", "top", "bottom"};
        for (size_t s = 0; s < 4; ++s)
            decl += std::string("border-") + sides[s] + ":" + LineCss(doc, edges[s].line) + ";";
        if (cell.shading) decl += "background-color:" + ColourHex(*cell.shading) + ";";
        if (ink) decl += "color:" + ColourHex(*ink) + ";";
        if (ownFont) decl += FontCss(doc.fonts[cell.font]) + ";";
        // The reference points into the map. It survives later insertions but not the clear above,
        // so a caller must copy the text before the next call, as AddRow does by joining it into a
        // new string.
        return cellClasses_.emplace(key_, css_.ClassFor("s", "td", decl)).first->second;
    }

    // The body waits in the spool until the style sheet is complete; its
    // bytes count against the output's bound as they are spooled.
    void Spill() {
        spool_.Sink().Write(text_);
        text_.clear();
        // A failed spool marks the output as failed at once, so the error shows there before
        // EndDocument tries to copy the body.
        if (spool_.Failed()) out_.Fail(spool_.Error());
        else out_.Reserve(spool_.Size());
    }

    // Held by reference, so the sink must outlive the renderer; the options are a copy and may
    // change or go once the constructor returns.
    OutputSink& out_;
    RenderOptions options_;
    StyleSheet css_;
    Spool spool_;
    std::string text_;
    std::vector<Placed> placed_;
    // Short binary keys to class names, in front of css_: a repeated look is found without
    // building its declarations again.
    std::unordered_map<std::string, std::string> cellClasses_;
    std::string key_;
    uint64_t lineStylesSeen_ = 0;
    size_t tables_ = 0;
};

}  // namespace

std::unique_ptr<StreamRenderer> MakeHtmlRenderer(OutputSink& out, const RenderOptions& options) {
    // The caller owns the renderer but not out, which has to stay alive as long as the renderer
    // does.
    return std::make_unique<HtmlRenderer>(out, options);
}

}  // namespace vwks::doc
