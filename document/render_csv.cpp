// Tables as CSV (RFC 4180), written row by row: every column of the row,
// the cells' display texts; CRLF line ends.
#include "document/stream_renderer.h"

namespace vwks::doc {
namespace {

void AppendField(std::string& out, const std::string& text, bool guard) {
    bool quote = false;
    for (char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') quote = true;
    }
    if (!quote && !guard) {
        out += text;
        return;
    }
    if (quote) out += '"';
    if (guard) out += '\'';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    if (quote) out += '"';
}

class CsvRenderer final : public StreamRenderer {
public:
    CsvRenderer(OutputSink& out, const RenderOptions& options) : out_(out), options_(options) {}

    void BeginTable(const Document& doc, size_t index) override {
        columns_ = doc.tables[index].columns.size();
    }

    void AddRow(const Document&, size_t index, const Row& row) override {
        if (!options_.pages.Selects(index)) return;
        // The last cell of a column wins, as the table shows it.
        fields_.assign(columns_, nullptr);
        for (const Cell& cell : row.cells) {
            if (cell.column >= columns_ || cell.hidden) continue;
            fields_[cell.column] = &cell;
        }
        for (size_t i = 0; i < columns_; ++i) {
            if (i) line_ += ',';
            if (const Cell* cell = fields_[i]) {
                const bool guard = options_.csvGuard && !IsNumericCell(*cell) && NeedsCsvGuard(cell->text);
                AppendField(line_, cell->text, guard);
            }
        }
        line_ += "\r\n";
        out_.Write(line_);
        line_.clear();
    }

private:
    OutputSink& out_;
    RenderOptions options_;
    size_t columns_ = 0;
    std::vector<const Cell*> fields_;
    std::string line_;
};

}  // namespace

std::unique_ptr<StreamRenderer> MakeCsvRenderer(OutputSink& out, const RenderOptions& options) {
    return std::make_unique<CsvRenderer>(out, options);
}

}  // namespace vwks::doc
