// Tables as CSV (RFC 4180), written row by row: every column of the row,
// hidden ones included unless asked otherwise; each field the cell's value
// as data or its display text; CRLF line ends.
#include "document/stream_renderer.h"
#include "document/value_text.h"

namespace vwks::doc {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

class CsvRenderer final : public StreamRenderer {
public:
    CsvRenderer(OutputSink& out, const RenderOptions& options) : out_(out), options_(options) {}

    void BeginTable(const Document& doc, size_t index) override {
        const Table& table = doc.tables[index];
        columns_ = table.columns.size();
        kept_.clear();
        hiddenColumn_.assign(columns_, false);
        for (size_t i = 0; i < columns_; ++i) {
            hiddenColumn_[i] = table.columns[i].hidden;
            if (!(options_.skipHidden && table.columns[i].hidden)) kept_.push_back(i);
        }
        if (options_.csvBom && !wroteBom_ && options_.pages.Selects(index)) {
            out_.Write(kByteOrderMark);
            wroteBom_ = true;
        }
    }

    void AddRow(const Document&, size_t index, const Row& row) override {
        if (!options_.pages.Selects(index)) return;
        // The last cell of a column wins, as the table shows it.
        fields_.assign(columns_, nullptr);
        for (const Cell& cell : row.cells) {
            if (cell.column < columns_) fields_[cell.column] = &cell;
        }
        for (size_t k = 0; k < kept_.size(); ++k) {
            if (k) line_ += options_.csvDelimiter;
            const size_t i = kept_[k];
            if (const Cell* cell = fields_[i]) AppendField(FieldText(*cell, hiddenColumn_[i]), cell->value.has_value());
        }
        line_ += "\r\n";
        out_.Write(line_);
        line_.clear();
    }

private:
    // Raw: the value as data, whatever the worksheet shows. Shown: the
    // display text; a cell whose format hides it shows nothing, but a cell
    // of a hidden column keeps its text.
    std::string FieldText(const Cell& cell, bool inHiddenColumn) const {
        if (options_.csvValues == CsvValues::Raw) return RawValueText(cell);
        if (cell.hidden && !inHiddenColumn) return {};
        return cell.text;
    }

    void AppendField(std::string text, bool ofNumber) {
        if (options_.csvGuard) text = FormulaGuarded(std::move(text), ofNumber);
        bool quote = false;
        for (char c : text) {
            if (c == options_.csvDelimiter || c == '"' || c == '\r' || c == '\n') quote = true;
        }
        if (!quote) {
            line_ += text;
            return;
        }
        line_ += '"';
        for (char c : text) {
            if (c == '"') line_ += '"';
            line_ += c;
        }
        line_ += '"';
    }

    OutputSink& out_;
    RenderOptions options_;
    size_t columns_ = 0;
    std::vector<size_t> kept_;
    std::vector<bool> hiddenColumn_;
    std::vector<const Cell*> fields_;
    std::string line_;
    bool wroteBom_ = false;
};

}  // namespace

std::unique_ptr<StreamRenderer> MakeCsvRenderer(OutputSink& out, const RenderOptions& options) {
    return std::make_unique<CsvRenderer>(out, options);
}

}  // namespace vwks::doc
