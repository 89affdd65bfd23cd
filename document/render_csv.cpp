// One table as CSV (RFC 4180): every row of the table, every column of the
// row, the cells' display texts; CRLF line ends.
#include "document/render.h"

namespace vwks::doc {
namespace {

std::string Field(const std::string& text) {
    bool quote = false;
    for (char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') quote = true;
    }
    if (!quote) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace

std::string RenderCsv(const Document& doc, const RenderOptions& options) {
    std::string out;
    if (options.page >= doc.tables.size()) return out;
    const Table& table = doc.tables[options.page];
    const size_t columns = table.columns.size();
    for (const Row& row : table.rows) {
        std::vector<std::string> fields(columns);
        for (const Cell& cell : row.cells) {
            if (cell.column >= columns || cell.hidden) continue;
            std::string text = cell.text;
            if (options.csvGuard && !IsNumericCell(cell) && NeedsCsvGuard(text)) text = "'" + text;
            fields[cell.column] = std::move(text);
        }
        for (size_t i = 0; i < columns; ++i) {
            if (i) out += ',';
            out += Field(fields[i]);
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace vwks::doc
