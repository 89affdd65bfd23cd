// Every table as an aligned grid for a terminal, with row numbers and column
// letters as a worksheet shows them.
//
// A column grows to fit its widest text, which is known only at the table's
// end: the rows of a table wait in a spool on disk (the texts and places of
// their cells) and are laid out when the table ends.
#include <algorithm>
#include <cstring>

#include "document/stream_renderer.h"
#include "document/text_units.h"

namespace vwks::doc {
namespace {

// Brings text to width characters, as Utf8Length counts them. "abcdef" in 4 becomes three letters
// and an ellipsis; "ab" centred in 5 gets one space before it and two after, as the odd space goes
// right. Any alignment but right and centre puts the text left.
std::string Fit(const std::string& text, size_t width, uint8_t alignment) {
    size_t length = Utf8Length(text);
    if (length > width) {
        // Without this, width - 1 would wrap round to a huge number.
        if (width == 0) return "";
        return Utf8Prefix(text, width - 1) + "\u2026";
    }
    size_t pad = width - length;
    size_t left = 0;
    if (alignment == static_cast<uint8_t>(Alignment::Right)) left = pad;
    else if (alignment == static_cast<uint8_t>(Alignment::Centre)) left = pad / 2;
    return std::string(left, ' ') + text + std::string(pad - left, ' ');
}

// Empty sections keep their bars: with only the left one filled, as Report, the line is "header:
// Report |  |" once the trailing spaces are gone.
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

// A spooled cell: what the layout needs of it.
struct TextCell {
    uint16_t column = 0;
    uint8_t span = 1;
    uint8_t alignment = 0;
    std::string text;
};

// The bytes go out as they lie in memory, which is enough because the same process reads them
// back. Callers name T, since it fixes the size on disk, and Take must use the same types in the
// same order.
template <typename T>
void Put(OutputSink& sink, T value) {
    sink.Write(std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
}

template <typename T>
bool Take(Spool& spool, T& value) {
    return spool.Read(&value, sizeof value);
}

// BeginTable sets starting widths, AddRow widens them and spools the row, and EndTable reads the
// rows back once the widths are final. Spool, widths and row count serve one table at a time, so
// tables must not overlap.
class TextRenderer final : public StreamRenderer {
public:
    TextRenderer(OutputSink& out, const RenderOptions& options) : out_(out), options_(options) {}

    void BeginTable(const Document& doc, size_t index) override {
        if (!options_.pages.Selects(index)) return;
        const Table& table = doc.tables[index];
        const size_t n = table.columns.size();
        width_.assign(n, 1);
        for (size_t i = 0; i < n; ++i) {
            const Column& c = table.columns[i];
            // The 60 rounds to the nearest character: a width of 1256 gives 1260 / 120, so 10. At
            // 56 or less the subtraction would leave nothing, hence the 1.
            width_[i] = c.width > 56 ? (c.width - 56 + 60) / 120 : 1;
            // clamp needs its lower bound not above its upper one, so textMaxColumn must be at
            // least 1.
            width_[i] = std::clamp<size_t>(width_[i], 1, options_.textMaxColumn);
            size_t letters = ColumnName(static_cast<uint32_t>(doc.originCol + i)).size();
            width_[i] = std::max(width_[i], letters);
        }
        rows_ = 0;
        spool_.Clear();
    }

    void AddRow(const Document& doc, size_t index, const Row& row) override {
        if (!options_.pages.Selects(index)) return;
        const size_t n = doc.tables[index].columns.size();
        OutputSink& s = spool_.Sink();
        Put<uint32_t>(s, row.index);
        Put<uint8_t>(s, row.breakBefore ? 1 : 0);
        Put<uint32_t>(s, static_cast<uint32_t>(row.cells.size()));
        for (const Cell& cell : row.cells) {
            // A hidden cell is spooled without text, so it still takes up its columns.
            const std::string& text = cell.hidden ? kEmpty : cell.text;
            Put<uint16_t>(s, cell.column);
            Put<uint8_t>(s, cell.span);
            Put<uint8_t>(s, cell.alignment);
            Put<uint32_t>(s, static_cast<uint32_t>(text.size()));
            s.Write(text);
            // Text over several columns cannot be charged to one of them, so only single cells
            // widen. The test against n also guards the index.
            if (cell.span == 1 && cell.column < n && !cell.hidden)
                width_[cell.column] = std::max(width_[cell.column], std::min(Utf8Length(text), options_.textMaxColumn));
        }
        ++rows_;
        if (spool_.Failed()) out_.Fail(spool_.Error());
    }

    void EndTable(const Document& doc, size_t index) override {
        if (!options_.pages.Selects(index)) return;
        const Table& table = doc.tables[index];
        const size_t n = table.columns.size();
        auto visible = [&](size_t i) { return !table.columns[i].hidden; };
        // With originRow 95 and 10 rows the last label is 105, so three places.
        const size_t rowDigits = std::to_string(doc.originRow + rows_).size();

        std::string out;
        if (written_++) out += "\n";
        out += "Page " + std::to_string(index + 1);
        if (!table.pageName.empty()) out += ": " + table.pageName;
        out += "\n";
        HeaderLine(out, "header:", doc.header, index + 1, options_.today);

        std::string heading = std::string(rowDigits, ' ');
        std::string rule = std::string(rowDigits, '-');
        for (size_t i = 0; i < n; ++i) {
            if (!visible(i)) continue;
            heading += " | " + Fit(ColumnName(static_cast<uint32_t>(doc.originCol + i)), width_[i], 2);
            rule += "-+-" + std::string(width_[i], '-');
        }
        while (!heading.empty() && heading.back() == ' ') heading.pop_back();
        out += heading + "\n" + rule + "\n";
        out_.Write(out);
        out.clear();

        if (!spool_.Rewind()) {
            out_.Fail(spool_.Error());
            return;
        }
        for (size_t r = 0; r < rows_ && !out_.Failed(); ++r) {
            uint32_t rowIndex = 0, cellCount = 0;
            uint8_t breakBefore = 0;
            if (!Take(spool_, rowIndex) || !Take(spool_, breakBefore) || !Take(spool_, cellCount)) break;
            if (breakBefore) out += std::string(rowDigits, ' ') + " " + std::string(10, '~') + " page break\n";
            std::string line = Fit(std::to_string(static_cast<uint64_t>(doc.originRow) + rowIndex + 1), rowDigits, 3);
            size_t col = 0;
            // col is the next column still to be filled; pad fills those before the given one with
            // spaces, passing over hidden ones.
            auto pad = [&](size_t upTo) {
                for (; col < upTo && col < n; ++col) {
                    if (visible(col)) line += " | " + std::string(width_[col], ' ');
                }
            };
            bool complete = true;
            for (uint32_t k = 0; k < cellCount && complete; ++k) {
                TextCell cell;
                uint32_t length = 0;
                complete = Take(spool_, cell.column) && Take(spool_, cell.span) && Take(spool_, cell.alignment) &&
                           Take(spool_, length);
                if (!complete) break;
                cell.text.resize(length);
                complete = spool_.Read(cell.text.data(), length);
                if (!complete) break;
                // A cell under an earlier span or past the last column is dropped, but only after
                // its bytes were read, so the next cell starts at the right place.
                if (cell.column < col || cell.column >= n) continue;
                pad(cell.column);
                // A span of 0 counts as 1, or col would not move on.
                size_t span = std::max<size_t>(cell.span, 1);
                size_t total = 0;
                size_t shown = 0;
                for (size_t c = cell.column; c < cell.column + span && c < n; ++c) {
                    if (!visible(c)) continue;
                    // The 3 is the bar between columns that a span covers: widths 5 and 7 give 5 +
                    // 3 + 7 = 15.
                    total += width_[c] + (shown ? 3 : 0);
                    ++shown;
                }
                col = cell.column + span;
                if (shown == 0) continue;
                line += " | " + Fit(cell.text, total, cell.alignment);
            }
            if (!complete) break;
            pad(n);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + "\n";
            out_.Write(out);
            out.clear();
        }
        if (spool_.Failed()) out_.Fail(spool_.Error());
        HeaderLine(out, "footer:", doc.footer, index + 1, options_.today);
        out_.Write(out);
        spool_.Clear();
    }

    void EndDocument(const Document&) override {
        // Also printed when tables exist but none was selected, since written_ counts only tables
        // laid out.
        if (written_ == 0) out_.Write("(no table)\n");
    }

private:
    // A shared empty string lets AddRow bind a reference in either case without copying the cell's
    // text.
    inline static const std::string kEmpty;
    OutputSink& out_;
    RenderOptions options_;
    Spool spool_;
    std::vector<size_t> width_;
    size_t rows_ = 0;
    size_t written_ = 0;
};

}  // namespace

std::unique_ptr<StreamRenderer> MakeTextRenderer(OutputSink& out, const RenderOptions& options) {
    return std::make_unique<TextRenderer>(out, options);
}

}  // namespace vwks::doc
