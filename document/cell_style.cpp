/*
 * Gives cells that look alike one shared style and writes styles as JSON. IndexOf turns a cell's
 * look into a byte key, finds or adds it in the index map, and returns a position in the style
 * list, which AppendJson later takes. Styles are only ever appended here, so an index once given
 * stays valid.
 */
#include "document/cell_style.h"

#include "document/json_text.h"
#include "document/render.h"

namespace vwks::doc {

const char* AlignmentName(uint8_t a) {
    switch (a) {
        case 0: return "left";
        case 2: return "centre";
        case 3: return "right";
        default: return "other";
    }
}

void AppendColourJson(std::string& out, const std::optional<Colour>& c) {
    if (c) {
        out += '"';
        out += ColourHex(*c);
        out += '"';
    } else {
        out += "null";
    }
}

void AppendFormatJson(std::string& out, const DisplayFormat& f) {
    out += "{\"word\":";
    AppendJsonInteger(out, f.word);
    out += ",\"kind\":\"";
    out += FormatKindName(f.kind);
    out += "\",\"decimals\":";
    AppendJsonInteger(out, f.decimals);
    out += '}';
}

// Filled by position, so the order must follow the members of CellStyle. A new member also has to
// go into the key of IndexOf, or cells that differ only there would share the first one's style.
CellStyle CellStyle::Of(const Cell& c) {
    return CellStyle{c.alignment, c.isProtected, c.hidden, c.edges, c.shading, c.format.word, c.font, c.colour};
}

size_t CellStyleTable::IndexOf(const Cell& c) {
    // Every field packed into a key for the map.
    key_.clear();
    auto put = [this](uint32_t v) { key_.append(reinterpret_cast<const char*>(&v), sizeof v); };
    auto colour = [&put](const std::optional<Colour>& x) {
        // The bit above the three colour bytes sets black (0x1000000) apart from no colour (0).
        put(x ? 0x1000000u | (uint32_t{x->red} << 16) | (uint32_t{x->green} << 8) | x->blue : 0);
    };
    put(c.alignment | (c.isProtected ? 0x100u : 0) | (c.hidden ? 0x200u : 0) | (uint32_t{c.format.word} << 16));
    for (const Edge& e : c.edges) put(e.line | (e.fromAttributes ? 0x10000u : 0));
    colour(c.shading);
    put(static_cast<uint32_t>(c.font));
    colour(c.colour);
    // The size before the push is the index the new style will get. For a known key nothing is
    // inserted and the stored index is returned.
    auto [it, added] = index_.try_emplace(key_, styles_.size());
    if (added) styles_.push_back(CellStyle::Of(c));
    return it->second;
}

void CellStyleTable::AppendJson(std::string& out, size_t index) const {
    const CellStyle& s = styles_[index];
    out += "{\"alignment\":\"";
    out += AlignmentName(s.alignment);
    out += "\",\"protected\":";
    AppendJsonBool(out, s.isProtected);
    out += ",\"hidden\":";
    AppendJsonBool(out, s.hidden);
    out += ",\"edges\":{";
    // Names edges by position: index 0 is left, 1 right, 2 top and 3 bottom.
    static const char* sides[4] = {"left", "right", "top", "bottom"};
    for (size_t i = 0; i < 4; ++i) {
        if (i) out += ',';
        out += '"';
        out += sides[i];
        out += "\":{\"line\":";
        AppendJsonInteger(out, s.edges[i].line);
        out += ",\"style\":\"";
        out += LineCodeName(s.edges[i].line);
        out += "\",\"own\":";
        AppendJsonBool(out, s.edges[i].fromAttributes);
        out += '}';
    }
    out += "},\"shading\":";
    AppendColourJson(out, s.shading);
    out += ",\"format\":";
    AppendFormatJson(out, DescribeFormat(s.formatWord));
    out += ",\"font\":";
    AppendJsonInteger(out, s.font);
    out += ",\"colour\":";
    AppendColourJson(out, s.colour);
    out += '}';
}

}  // namespace vwks::doc
