// The document model as JSON (docs/json-schema.md), written while the
// records arrive: the document's head, then each table and each row as it
// completes (one row a line), then what is only known at the end (page
// setup, fonts, line styles, the table of cell styles, anomalies). Keys keep
// the order in which they are written here, so equal documents give equal
// text. Each cell names its style by index; each distinct style is written
// once, in the order of first use.
#include "document/cell_style.h"
#include "document/iso_date.h"
#include "document/json_text.h"
#include "document/range_text.h"
#include "document/record_decoder.h"
#include "document/stream_renderer.h"

namespace vwks::doc {
namespace {



void OptionalNumber(std::string& out, const std::optional<uint16_t>& v) {
    if (v) AppendJsonInteger(out, *v);
    else out += "null";
}


// Pieces keep their order, and an empty section gives []. The comma is written before the kind is
// looked at, so a new FieldKind needs a case of its own here: without one the array could hold a
// comma with no element.
void PiecesJson(std::string& out, const std::vector<HeaderPiece>& pieces) {
    out += '[';
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i) out += ',';
        switch (pieces[i].kind) {
            case FieldKind::Text:
                out += "{\"text\":";
                AppendJsonString(out, pieces[i].text);
                out += '}';
                break;
            // Page number and date are written as markers, not values: this renderer passes on no
            // page or day, where the text renderer hands both to SectionText.
            case FieldKind::PageNumber: out += "{\"field\":\"page_number\"}"; break;
            case FieldKind::Date: out += "{\"field\":\"date\"}"; break;
        }
    }
    out += ']';
}

// A header that is not present gives null, while one that is present but empty gives an object
// with three empty arrays, so a reader can tell the two apart. The sections are held in the order
// left, centre, right.
void HeaderFooterJson(std::string& out, const HeaderFooter& hf) {
    if (!hf.present) {
        out += "null";
        return;
    }
    out += "{\"left\":";
    PiecesJson(out, hf.sections[0]);
    out += ",\"centre\":";
    PiecesJson(out, hf.sections[1]);
    out += ",\"right\":";
    PiecesJson(out, hf.sections[2]);
    out += '}';
}

// The cell's name shows which parts are absolute ("$B3") and whether it is
// on the sheet ("#REF!"), so those are not repeated.
void AddressJson(std::string& out, const FormulaAddress& a) {
    out += "{\"cell\":";
    AppendJsonString(out, a.Name());
    out += ",\"row\":";
    AppendJsonInteger(out, a.row);
    out += ",\"column\":";
    AppendJsonInteger(out, a.col);
    out += '}';
}

// Code, role and text are common to all tokens, and the role decides what follows. Each case
// writes its own leading comma, so a role without a case still ends as a valid object. The role
// name goes out between quotes without escaping, so TokenRoleName must return plain characters.
void TokenJson(std::string& out, const FormulaToken& t) {
    out += "{\"code\":";
    AppendJsonInteger(out, t.code);
    out += ",\"role\":\"";
    out += TokenRoleName(t.role);
    out += "\",\"text\":";
    AppendJsonString(out, t.text);
    switch (t.role) {
        case TokenRole::Number:
            out += ",\"value\":";
            if (t.number) AppendJsonNumber(out, *t.number);
            else out += "null";
            out += ",\"number_text\":";
            AppendJsonString(out, t.numberText);
            break;
        case TokenRole::String:
        case TokenRole::NamedRange:
            out += ",\"name\":";
            AppendJsonString(out, t.name);
            break;
        case TokenRole::Cell:
        case TokenRole::Range:
            out += ",\"addresses\":[";
            for (size_t i = 0; i < t.addresses.size(); ++i) {
                if (i) out += ',';
                AddressJson(out, t.addresses[i]);
            }
            out += ']';
            break;
        case TokenRole::Call:
            // A negative id means that there is none. The key is then left out, unlike an absent
            // number above, which is written as null.
            if (t.callId >= 0) {
                out += ",\"id\":";
                AppendJsonInteger(out, t.callId);
            }
            break;
        case TokenRole::Compare:
            out += ",\"operand\":";
            AppendJsonInteger(out, t.compare);
            break;
        case TokenRole::Other:
            out += ",\"operands\":[";
            for (size_t i = 0; i < t.operands.size(); ++i) {
                if (i) out += ',';
                AppendJsonInteger(out, t.operands[i]);
            }
            out += ']';
            break;
        default: break;
    }
    out += '}';
}

// A cell that holds nothing but its look: a row lists these as runs.
bool IsBlank(const Cell& c) {
    // A cell with a formula but no result is not blank, and neither is an empty cell that spans
    // two columns: an entry in the blanks list has room for columns and a style only, so the span
    // would be lost.
    return !c.value && c.text.empty() && !c.hasFormula && c.span == 1 && c.runs.empty();
}

// Runs are written only when they say more than the cell's text, font and
// colour already do.
bool RunsNeeded(const Cell& c) {
    if (c.runs.size() > 1) return true;
    // A single run in font 3 on a cell of font 3 with the same colour adds nothing and is dropped.
    // In font 4 it is kept, because the cell's own font does not tell of it.
    return c.runs.size() == 1 && (c.runs[0].font != c.font || c.runs[0].colour != c.colour);
}

// The calls must come in the order BeginDocument, then for each table BeginTable, its rows and
// EndTable, and last EndDocument: each leaves brackets open that a later one closes. All of them
// build their text in text_ and hand it on with Send. styles_ fills as cells are written, and
// EndDocument writes it out, which is why the styles follow the tables.
class JsonRenderer final : public StreamRenderer {
public:
    JsonRenderer(OutputSink& out, const RenderOptions& options) : out_(out), options_(options) {}

    void BeginDocument(const Document& doc) override {
        std::string& o = text_;
        o += "{\"schema\":\"vwks-document/2\",\"source\":";
        AppendJsonString(o, doc.source);
        o += ",\"version\":";
        AppendJsonInteger(o, doc.version);
        o += ",\"format_id\":";
        AppendJsonInteger(o, doc.formatId);
        o += ",\"code_page\":";
        AppendJsonInteger(o, doc.codePage);
        o += ",\"formulas\":";
        AppendJsonBool(o, doc.formulas);
        o += ",\"origin\":{\"row\":";
        AppendJsonInteger(o, doc.originRow);
        o += ",\"column\":";
        AppendJsonInteger(o, doc.originCol);
        o += ",\"page\":";
        AppendJsonInteger(o, doc.originPage);
        o += ",\"cell\":";
        AppendJsonString(o, CellName(doc.originCol, doc.originRow));
        o += "},\n\"named_ranges\":[";
        for (size_t i = 0; i < doc.ranges.size(); ++i) {
            const DocumentRange& r = doc.ranges[i];
            o += i ? ",\n" : "\n";
            o += "{\"index\":";
            AppendJsonInteger(o, static_cast<int64_t>(r.index));
            o += ",\"name\":";
            AppendJsonString(o, r.name);
            o += ",\"first\":{\"row\":";
            AppendJsonInteger(o, r.range.firstRow);
            o += ",\"column\":";
            AppendJsonInteger(o, r.range.firstCol);
            o += ",\"page\":";
            AppendJsonInteger(o, r.range.firstPage);
            o += "},\"last\":{\"row\":";
            AppendJsonInteger(o, r.range.lastRow);
            o += ",\"column\":";
            AppendJsonInteger(o, r.range.lastCol);
            o += ",\"page\":";
            AppendJsonInteger(o, r.range.lastPage);
            o += "},\"a1\":";
            AppendJsonString(o, CellsText(r.range.firstCol, r.range.firstRow, r.range.lastCol, r.range.lastRow));
            o += ",\"range\":";
            AppendJsonString(o, RangeText(r.range, doc.version == 2));
            o += ",\"converted\":";
            AppendJsonBool(o, r.converted);
            o += '}';
        }
        // The array stays open for BeginTable; EndDocument closes it, also when no table was
        // written.
        o += "],\n\"tables\":[";
        Send();
    }

    void BeginTable(const Document& doc, size_t index) override {
        // BeginTable, AddRow and EndTable make the same test, so a table left out writes nothing
        // at all. If one of them differed, the brackets would no longer match.
        if (!options_.pages.Selects(index)) return;
        const Table& table = doc.tables[index];
        std::string& o = text_;
        // The comma depends on the tables written, not on index. When only the table with index 2
        // is selected it is the first one written, so it gets no comma but still carries index 2.
        o += tables_++ ? ",\n" : "\n";
        o += "{\"index\":";
        AppendJsonInteger(o, static_cast<int64_t>(index));
        o += ",\"name\":";
        AppendJsonString(o, table.pageName);
        o += ",\"declared_rows\":";
        AppendJsonInteger(o, table.declaredRows);
        o += ",\"title_rows\":";
        AppendJsonInteger(o, table.titleRows);
        o += ",\"grid_line\":";
        AppendJsonInteger(o, table.gridLine);
        o += ",\"border_line\":";
        AppendJsonInteger(o, table.borderLine);
        o += ",\"font\":";
        AppendJsonInteger(o, table.font);
        o += ",\"columns\":[";
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const Column& c = table.columns[i];
            if (i) o += ',';
            o += "{\"index\":";
            AppendJsonInteger(o, static_cast<int64_t>(i));
            o += ",\"letter\":\"";
            // Letters follow the column's place on the sheet, index its place in the table: with
            // originCol 2, ColumnName is given 3 for the column of index 1.
            o += ColumnName(static_cast<uint32_t>(doc.originCol + i));
            o += "\",\"width\":";
            AppendJsonInteger(o, c.width);
            o += ",\"hidden\":";
            AppendJsonBool(o, c.hidden);
            o += ",\"default_format\":";
            AppendFormatJson(o, DescribeFormat(c.defaultFormat));
            o += '}';
        }
        o += "],\n\"rows\":[";
        rows_ = 0;
        Send();
    }

    void AddRow(const Document& doc, size_t index, const Row& row) override {
        if (!options_.pages.Selects(index)) return;
        std::string& o = text_;
        o += rows_++ ? ",\n" : "\n";
        o += "{\"index\":";
        AppendJsonInteger(o, row.index);
        o += ",\"sheet_row\":";
        // index is the row's place in the table and sheet_row its number on the sheet: originRow 4
        // and index 0 give 5. The cast comes first so that the sum is made in 64 bits.
        AppendJsonInteger(o, static_cast<int64_t>(doc.originRow) + row.index + 1);
        o += ",\"height\":";
        AppendJsonInteger(o, row.height);
        o += ",\"own_height\":";
        AppendJsonBool(o, row.ownHeight);
        o += ",\"break_before\":";
        AppendJsonBool(o, row.breakBefore);
        o += ",\"cells\":[";
        const std::string rowNumber = std::to_string(static_cast<uint64_t>(doc.originRow) + row.index + 1);
        blanks_.clear();
        // Counts the cells written in full, which i does not, since blanks are passed over. With
        // i, a row that starts with a blank would open its array with a comma.
        size_t written = 0;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const Cell& c = row.cells[i];
            if (IsBlank(c)) {
                const size_t style = styles_.IndexOf(c);
                // A run grows only while style and column both continue. Blanks in columns 2, 3
                // and 4 with style 1 and in column 5 with style 0 give [2,4,1] and [5,5,0]. A cell
                // with content in between ends the run as well, because its column leaves a gap.
                if (!blanks_.empty() && blanks_.back().style == style && blanks_.back().last + 1 == c.column) {
                    blanks_.back().last = c.column;
                } else {
                    blanks_.push_back(Blanks{c.column, c.column, style});
                }
                continue;
            }
            if (written++) o += ',';
            o += "{\"column\":";
            AppendJsonInteger(o, c.column);
            o += ",\"address\":\"";
            o += ColumnName(static_cast<uint32_t>(doc.originCol + c.column));
            o += rowNumber;
            o += "\",\"style\":";
            // A style met for the first time gets its index here, and blanks take theirs in the
            // same way above, so both share the one table that EndDocument writes.
            AppendJsonInteger(o, static_cast<int64_t>(styles_.IndexOf(c)));
            o += ",\"span\":";
            AppendJsonInteger(o, c.span);
            o += ",\"value\":";
            if (c.value) AppendJsonNumber(o, *c.value);
            else o += "null";
            // iso is left out unless the cell has a value and IsoText gives a text for it under
            // the cell's format.
            if (c.value) {
                if (const auto iso = IsoText(*c.value, c.format.kind)) {
                    o += ",\"iso\":";
                    AppendJsonString(o, *iso);
                }
            }
            o += ",\"text\":";
            AppendJsonString(o, c.text);
            if (RunsNeeded(c)) {
                o += ",\"runs\":[";
                for (size_t r = 0; r < c.runs.size(); ++r) {
                    if (r) o += ',';
                    o += "{\"text\":";
                    AppendJsonString(o, c.runs[r].text);
                    o += ",\"font\":";
                    AppendJsonInteger(o, c.runs[r].font);
                    o += ",\"colour\":";
                    AppendColourJson(o, c.runs[r].colour);
                    o += '}';
                }
                o += ']';
            }
            if (c.hasFormula) {
                o += ",\"formula\":{\"text\":";
                AppendJsonString(o, c.formula.text);
                o += ",\"complete\":";
                AppendJsonBool(o, c.formula.complete);
                if (!c.formula.complete) {
                    o += ",\"error\":";
                    AppendJsonString(o, c.formula.error);
                }
                o += ",\"tokens\":[";
                for (size_t t = 0; t < c.formula.tokens.size(); ++t) {
                    if (t) o += ',';
                    TokenJson(o, c.formula.tokens[t]);
                }
                o += "]}";
            } else {
                o += ",\"formula\":null";
            }
            o += '}';
        }
        // Each entry is first column, last column and style index. They come after the cells, so a
        // reader merges the two lists by column to get the row in order.
        o += "],\"blanks\":[";
        for (size_t i = 0; i < blanks_.size(); ++i) {
            if (i) o += ',';
            o += '[';
            AppendJsonInteger(o, blanks_[i].first);
            o += ',';
            AppendJsonInteger(o, blanks_[i].last);
            o += ',';
            AppendJsonInteger(o, static_cast<int64_t>(blanks_[i].style));
            o += ']';
        }
        o += "]}";
        // Sending once a row keeps the buffer at the size of about one row, however long the
        // table.
        Send();
    }

    void EndTable(const Document& doc, size_t index) override {
        if (!options_.pages.Selects(index)) return;
        text_ += "],\n\"ended\":";
        AppendJsonBool(text_, doc.tables[index].ended);
        text_ += '}';
        Send();
    }

    // Must come after the last row: from here on no style is added, so the loop over styles_ sees
    // them all. It closes the tables array first.
    void EndDocument(const Document& doc) override {
        std::string& o = text_;
        o += "],\n\"page_setup\":{\"orientation\":";
        o += doc.page.landscape ? "\"landscape\"" : "\"portrait\"";
        o += ",\"width\":";
        OptionalNumber(o, doc.page.width);
        o += ",\"height\":";
        OptionalNumber(o, doc.page.height);
        o += ",\"margins\":{\"left\":";
        // Both horizontal margins sit in one optional, so they are null together or numbers
        // together. The explicit type is needed because a uint16_t and nullopt have no common type
        // for the conditional.
        OptionalNumber(o, doc.page.horizontal ? std::optional<uint16_t>(doc.page.horizontal->left) : std::nullopt);
        o += ",\"right_edge\":";
        OptionalNumber(o, doc.page.horizontal ? std::optional<uint16_t>(doc.page.horizontal->rightEdge)
                                              : std::nullopt);
        o += ",\"top\":";
        OptionalNumber(o, doc.page.top);
        o += ",\"bottom\":";
        OptionalNumber(o, doc.page.bottom);
        o += "}},\n\"header\":";
        HeaderFooterJson(o, doc.header);
        o += ",\n\"footer\":";
        HeaderFooterJson(o, doc.footer);
        o += ",\n\"fonts\":[";
        for (size_t i = 0; i < doc.fonts.size(); ++i) {
            const Font& f = doc.fonts[i];
            o += i ? ",\n" : "\n";
            o += "{\"face\":";
            AppendJsonString(o, f.face);
            o += ",\"family\":";
            AppendJsonString(o, f.family);
            o += ",\"bold\":";
            AppendJsonBool(o, f.bold);
            o += ",\"italic\":";
            AppendJsonBool(o, f.italic);
            o += ",\"size\":";
            AppendJsonInteger(o, f.size);
            o += ",\"points\":";
            AppendJsonNumber(o, f.Points());
            o += '}';
        }
        o += "],\n\"line_styles\":[";
        for (size_t i = 0; i < doc.lineStyles.size(); ++i) {
            const LineStyle& s = doc.lineStyles[i];
            o += i ? ",\n" : "\n";
            o += "{\"code\":";
            AppendJsonInteger(o, s.code);
            o += ",\"name\":\"";
            o += LineCodeName(s.code);
            o += "\",\"kind\":";
            AppendJsonInteger(o, s.kind);
            o += ",\"widths\":[";
            for (size_t k = 0; k < s.widths.size(); ++k) {
                if (k) o += ',';
                AppendJsonInteger(o, s.widths[k]);
            }
            o += "],\"gaps\":[";
            for (size_t k = 0; k < s.gaps.size(); ++k) {
                if (k) o += ',';
                AppendJsonInteger(o, s.gaps[k]);
            }
            o += "],\"total\":";
            AppendJsonInteger(o, s.total);
            o += '}';
        }
        o += "],\n\"styles\":[";
        for (size_t i = 0; i < styles_.Size(); ++i) {
            o += i ? ",\n" : "\n";
            styles_.AppendJson(o, i);
            // The array may go out in pieces, since text_ is only a stretch of the output and no
            // later step looks back at what was sent.
            if (o.size() > kSendAt) Send();
        }
        o += "],\n\"anomalies\":[";
        for (size_t i = 0; i < doc.anomalies.size(); ++i) {
            const Anomaly& a = doc.anomalies[i];
            o += i ? ",\n" : "\n";
            // Both branches write the same keys in the same order, so a reader needs one shape
            // only. A loss has no record, so its record is null and its subkind and length are 0;
            // its count is the number lost and its kind the text of the loss.
            if (a.loss.empty()) {
                o += "{\"record\":";
                AppendJsonInteger(o, static_cast<int64_t>(a.record));
                o += ",\"kind\":";
                AppendJsonString(o, KindName(a.kind));
                o += ",\"subkind\":";
                AppendJsonInteger(o, a.subkind);
                o += ",\"count\":";
                AppendJsonInteger(o, a.count);
                o += ",\"length\":";
                AppendJsonInteger(o, static_cast<int64_t>(a.length));
                o += ",\"cell\":null";
            } else {
                // A loss the command found by its own reading of the file.
                o += "{\"record\":null,\"kind\":";
                AppendJsonString(o, a.loss);
                o += ",\"subkind\":0,\"count\":";
                AppendJsonInteger(o, static_cast<int64_t>(a.lost));
                o += ",\"length\":0,\"cell\":";
                if (a.cell.empty()) o += "null";
                else AppendJsonString(o, a.cell);
            }
            o += ",\"reason\":";
            AppendJsonString(o, a.reason);
            o += '}';
            if (o.size() > kSendAt) Send();
        }
        o += "],\n\"anomaly_count\":";
        AppendJsonInteger(o, static_cast<int64_t>(doc.anomalyCount));
        o += ",\"record_count\":";
        AppendJsonInteger(o, static_cast<int64_t>(doc.recordCount));
        o += "}\n";
        Send();
    }

private:
    // This is 65536 bytes. The test comes after an entry is added, so the buffer can pass the
    // limit by up to one entry. Only the loops over styles and anomalies use it.
    static constexpr size_t kSendAt = 1 << 16;

    void Send() {
        out_.Write(text_);
        text_.clear();
    }

    // A run of blank cells of one style in neighbouring columns.
    struct Blanks {
        // Both ends are inclusive: a lone blank in column 7 has first and last 7.
        uint16_t first, last;
        size_t style;
    };

    // Held by reference, so the sink must outlive the renderer; the options are copied.
    OutputSink& out_;
    RenderOptions options_;
    std::string text_;
    std::vector<Blanks> blanks_;
    size_t tables_ = 0;
    size_t rows_ = 0;
    // One table for the whole document, so equal styles in different tables share an index.
    CellStyleTable styles_;
};

}  // namespace

std::unique_ptr<StreamRenderer> MakeJsonRenderer(OutputSink& out, const RenderOptions& options) {
    return std::make_unique<JsonRenderer>(out, options);
}

}  // namespace vwks::doc
