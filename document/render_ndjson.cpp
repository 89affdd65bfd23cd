// One JSON object a line for each cell that holds a value, a text or a
// formula (docs/json-schema.md), written as the rows arrive: pandas.read_json(path, lines=True) reads it as a table.
#include "document/cell_style.h"
#include "document/iso_date.h"
#include "document/json_text.h"
#include "document/stream_renderer.h"

namespace vwks::doc {
namespace {

// Each line is a whole object, so nothing is opened or closed around the rows and AddRow is the
// only step. The style table itself is never written here: equal numbers mean an equal look within
// this output. Cells with nothing but their look are passed over before they get a style, so the
// numbers can differ from those of the JSON document.
class NdjsonRenderer final : public StreamRenderer {
public:
    NdjsonRenderer(OutputSink& out, const RenderOptions& options) : out_(out), options_(options) {}

    void AddRow(const Document& doc, size_t index, const Row& row) override {
        if (!options_.pages.Selects(index)) return;
        const uint64_t sheetRow = static_cast<uint64_t>(doc.originRow) + row.index + 1;
        const std::string rowNumber = std::to_string(sheetRow);
        std::string& o = text_;
        for (const Cell& c : row.cells) {
            if (!c.value && c.text.empty() && !c.hasFormula) continue;  // nothing but its look
            const uint32_t column = static_cast<uint32_t>(doc.originCol + c.column);
            o += "{\"page\":";
            // Page, row and column count from 1 here, where the JSON document counts its indexes
            // from 0: index 0 gives page 1.
            AppendJsonInteger(o, static_cast<int64_t>(index + 1));
            o += ",\"address\":\"";
            o += ColumnName(column);
            o += rowNumber;
            o += "\",\"row\":";
            AppendJsonInteger(o, static_cast<int64_t>(sheetRow));
            o += ",\"column\":";
            AppendJsonInteger(o, int64_t{column} + 1);
            o += ",\"value\":";
            if (c.value) AppendJsonNumber(o, *c.value);
            else o += "null";
            o += ",\"iso\":";
            // iso is always present, as null where there is no value or no text for it, so every
            // line has the same keys.
            if (const auto iso = c.value ? IsoText(*c.value, c.format.kind) : std::nullopt) AppendJsonString(o, *iso);
            else o += "null";
            o += ",\"text\":";
            AppendJsonString(o, c.text);
            o += ",\"formula\":";
            if (c.hasFormula) AppendJsonString(o, c.formula.text);
            else o += "null";
            o += ",\"format\":\"";
            o += FormatKindName(c.format.kind);
            o += "\",\"decimals\":";
            AppendJsonInteger(o, c.format.decimals);
            o += ",\"style\":";
            AppendJsonInteger(o, static_cast<int64_t>(styles_.IndexOf(c)));
            o += "}\n";
        }
        // One write a row; a row without content hands on an empty text.
        out_.Write(o);
        o.clear();
    }

private:
    OutputSink& out_;
    RenderOptions options_;
    std::string text_;
    CellStyleTable styles_;
};

}  // namespace

std::unique_ptr<StreamRenderer> MakeNdjsonRenderer(OutputSink& out, const RenderOptions& options) {
    return std::make_unique<NdjsonRenderer>(out, options);
}

}  // namespace vwks::doc
