// The look a cell shares with others (edges, shading, alignment, display
// format, font, colour, protection and hidden text), and the document's
// table of them: the JSON writes each distinct style once and every cell
// names its style by index, in the order of first use, the same in the JSON
// and the NDJSON of one conversion.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/document.h"

namespace vwks::doc {

struct CellStyle {
    uint8_t alignment = 0;
    bool isProtected = false, hidden = false;
    std::array<Edge, 4> edges{};
    std::optional<Colour> shading;
    uint16_t formatWord = 0;
    int font = -1;
    std::optional<Colour> colour;

    static CellStyle Of(const Cell& cell);
};

class CellStyleTable {
public:
    // The index of the cell's style, added to the table when new.
    size_t IndexOf(const Cell& cell);
    size_t Size() const { return styles_.size(); }
    const CellStyle& At(size_t index) const { return styles_[index]; }
    // The style as a JSON object (docs/json-schema.md, styles[]).
    void AppendJson(std::string& out, size_t index) const;

private:
    std::vector<CellStyle> styles_;
    std::unordered_map<std::string, size_t> index_;
    std::string key_;
};

// JSON pieces the document's writers share.
const char* AlignmentName(uint8_t alignment);
void AppendColourJson(std::string& out, const std::optional<Colour>& colour);
void AppendFormatJson(std::string& out, const DisplayFormat& format);

}  // namespace vwks::doc
