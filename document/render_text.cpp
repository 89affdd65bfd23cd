// Every table as an aligned grid for a terminal, with row numbers and column
// letters as a worksheet shows them.
#include <algorithm>

#include "document/render.h"
#include "document/text_units.h"

namespace vwks::doc {
namespace {

std::string Fit(const std::string& text, size_t width, uint8_t alignment) {
    size_t length = Utf8Length(text);
    if (length > width) {
        if (width == 0) return "";
        return Utf8Prefix(text, width - 1) + "\u2026";
    }
    size_t pad = width - length;
    size_t left = 0;
    if (alignment == static_cast<uint8_t>(Alignment::Right)) left = pad;
    else if (alignment == static_cast<uint8_t>(Alignment::Centre)) left = pad / 2;
    return std::string(left, ' ') + text + std::string(pad - left, ' ');
}

void HeaderLine(std::string& out, const char* label, const HeaderFooter& hf, size_t page,
                const std::string& today) {
    if (!hf.present || hf.Empty()) return;
    out += label;
    for (size_t s = 0; s < 3; ++s) {
        out += s == 0 ? " " : " | ";
        out += SectionText(hf.sections[s], page, today);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "\n";
}

void RenderTable(std::string& out, const Document& doc, size_t t, const RenderOptions& options) {
    const Table& table = doc.tables[t];
    const size_t n = table.columns.size();
    std::vector<size_t> width(n, 1);
    for (size_t i = 0; i < n; ++i) {
        const Column& c = table.columns[i];
        width[i] = c.width > 56 ? (c.width - 56 + 60) / 120 : 1;
        width[i] = std::clamp<size_t>(width[i], 1, options.textMaxColumn);
        size_t letters = ColumnName(static_cast<uint32_t>(doc.originCol + i)).size();
        width[i] = std::max(width[i], letters);
    }
    for (const Row& row : table.rows) {
        for (const Cell& cell : row.cells) {
            if (cell.span == 1 && cell.column < n && !cell.hidden)
                width[cell.column] = std::max(width[cell.column], std::min(Utf8Length(cell.text), options.textMaxColumn));
        }
    }
    auto visible = [&](size_t i) { return !table.columns[i].hidden; };
    size_t lastRow = doc.originRow + table.rows.size();
    size_t rowDigits = std::to_string(lastRow).size();

    out += "Page " + std::to_string(t + 1);
    if (!table.pageName.empty()) out += ": " + table.pageName;
    out += "\n";
    HeaderLine(out, "header:", doc.header, t + 1, options.today);

    std::string heading = std::string(rowDigits, ' ');
    std::string rule = std::string(rowDigits, '-');
    for (size_t i = 0; i < n; ++i) {
        if (!visible(i)) continue;
        heading += " | " + Fit(ColumnName(static_cast<uint32_t>(doc.originCol + i)), width[i], 2);
        rule += "-+-" + std::string(width[i], '-');
    }
    while (!heading.empty() && heading.back() == ' ') heading.pop_back();
    out += heading + "\n" + rule + "\n";

    for (const Row& row : table.rows) {
        if (row.breakBefore) out += std::string(rowDigits, ' ') + " " + std::string(10, '~') + " page break\n";
        std::string line = Fit(std::to_string(static_cast<uint64_t>(doc.originRow) + row.index + 1), rowDigits, 3);
        size_t col = 0;
        auto pad = [&](size_t upTo) {
            for (; col < upTo && col < n; ++col) {
                if (visible(col)) line += " | " + std::string(width[col], ' ');
            }
        };
        for (const Cell& cell : row.cells) {
            if (cell.column < col || cell.column >= n) continue;
            pad(cell.column);
            size_t span = std::max<size_t>(cell.span, 1);
            size_t total = 0;
            size_t shown = 0;
            for (size_t k = cell.column; k < cell.column + span && k < n; ++k) {
                if (!visible(k)) continue;
                total += width[k] + (shown ? 3 : 0);
                ++shown;
            }
            col = cell.column + span;
            if (shown == 0) continue;
            line += " | " + Fit(cell.hidden ? "" : cell.text, total, cell.alignment);
        }
        pad(n);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    HeaderLine(out, "footer:", doc.footer, t + 1, options.today);
}

}  // namespace

std::string RenderText(const Document& doc, const RenderOptions& options) {
    std::string out;
    for (size_t t = 0; t < doc.tables.size(); ++t) {
        if (t) out += "\n";
        RenderTable(out, doc, t, options);
    }
    if (doc.tables.empty()) out += "(no table)\n";
    return out;
}

}  // namespace vwks::doc
