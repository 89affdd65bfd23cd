// The document model as JSON (docs/json-schema.md). Keys keep the order in
// which they are written here, so equal documents give equal text.
#include <cmath>

#include <nlohmann/json.hpp>

#include "document/json_number.h"
#include "document/range_text.h"
#include "document/record_decoder.h"
#include "document/render.h"

namespace vwks::doc {
namespace {

using Json = nlohmann::ordered_json;

Json ColourJson(const std::optional<Colour>& c) { return c ? Json(ColourHex(*c)) : Json(nullptr); }

const char* AlignmentName(uint8_t a) {
    switch (a) {
        case 0: return "left";
        case 2: return "centre";
        case 3: return "right";
        default: return "other";
    }
}

Json FormatJson(const DisplayFormat& f) {
    Json j;
    j["word"] = f.word;
    j["kind"] = FormatKindName(f.kind);
    j["decimals"] = f.decimals;
    return j;
}

Json Pieces(const std::vector<HeaderPiece>& pieces) {
    Json a = Json::array();
    for (const HeaderPiece& p : pieces) {
        Json j;
        switch (p.kind) {
            case FieldKind::Text: j["text"] = p.text; break;
            case FieldKind::PageNumber: j["field"] = "page_number"; break;
            case FieldKind::Date: j["field"] = "date"; break;
        }
        a.push_back(std::move(j));
    }
    return a;
}

Json HeaderFooterJson(const HeaderFooter& hf) {
    if (!hf.present) return nullptr;
    Json j;
    j["left"] = Pieces(hf.sections[0]);
    j["centre"] = Pieces(hf.sections[1]);
    j["right"] = Pieces(hf.sections[2]);
    return j;
}

Json AddressJson(const FormulaAddress& a) {
    Json j;
    j["cell"] = a.Name();
    j["row"] = a.row;
    j["column"] = a.col;
    j["row_absolute"] = a.rowAbsolute;
    j["column_absolute"] = a.colAbsolute;
    j["valid"] = a.valid;
    return j;
}

Json TokenJson(const FormulaToken& t) {
    Json j;
    j["code"] = t.code;
    j["role"] = TokenRoleName(t.role);
    j["text"] = t.text;
    switch (t.role) {
        case TokenRole::Number:
            j["value"] = JsonNumber(*t.number);
            j["number_text"] = t.numberText;
            break;
        case TokenRole::String:
        case TokenRole::NamedRange: j["name"] = t.name; break;
        case TokenRole::Cell:
        case TokenRole::Range: {
            Json a = Json::array();
            for (const FormulaAddress& x : t.addresses) a.push_back(AddressJson(x));
            j["addresses"] = std::move(a);
            break;
        }
        case TokenRole::Call:
            if (t.callId >= 0) j["id"] = t.callId;
            break;
        case TokenRole::Compare: j["operand"] = t.compare; break;
        case TokenRole::Other: j["operands"] = t.operands; break;
        default: break;
    }
    return j;
}

Json CellJson(const Document& doc, const Row& row, const Cell& c) {
    Json j;
    j["column"] = c.column;
    j["address"] = CellName(static_cast<uint32_t>(doc.originCol + c.column),
                            static_cast<uint32_t>(doc.originRow + row.index));
    j["span"] = c.span;
    j["alignment"] = AlignmentName(c.alignment);
    j["protected"] = c.isProtected;
    j["hidden"] = c.hidden;
    Json edges;
    static const char* sides[4] = {"left", "right", "top", "bottom"};
    for (size_t s = 0; s < 4; ++s) {
        Json e;
        e["line"] = c.edges[s].line;
        e["style"] = LineCodeName(c.edges[s].line);
        e["own"] = c.edges[s].fromAttributes;
        edges[sides[s]] = std::move(e);
    }
    j["edges"] = std::move(edges);
    j["shading"] = ColourJson(c.shading);
    j["format"] = FormatJson(c.format);
    j["value"] = c.value ? JsonNumber(*c.value) : Json(nullptr);
    j["text"] = c.text;
    j["font"] = c.font;
    j["colour"] = ColourJson(c.colour);
    Json runs = Json::array();
    for (const TextRun& r : c.runs) {
        Json rj;
        rj["text"] = r.text;
        rj["font"] = r.font;
        rj["colour"] = ColourJson(r.colour);
        runs.push_back(std::move(rj));
    }
    j["runs"] = std::move(runs);
    if (c.hasFormula) {
        Json f;
        f["text"] = c.formula.text;
        f["complete"] = c.formula.complete;
        if (!c.formula.complete) f["error"] = c.formula.error;
        Json tokens = Json::array();
        for (const FormulaToken& t : c.formula.tokens) tokens.push_back(TokenJson(t));
        f["tokens"] = std::move(tokens);
        j["formula"] = std::move(f);
    } else {
        j["formula"] = nullptr;
    }
    return j;
}

Json RangeJson(const DocumentRange& r, bool withPages) {
    Json j;
    j["index"] = r.index;
    j["name"] = r.name;
    Json first, last;
    first["row"] = r.range.firstRow;
    first["column"] = r.range.firstCol;
    first["page"] = r.range.firstPage;
    last["row"] = r.range.lastRow;
    last["column"] = r.range.lastCol;
    last["page"] = r.range.lastPage;
    j["first"] = std::move(first);
    j["last"] = std::move(last);
    j["a1"] = CellsText(r.range.firstCol, r.range.firstRow, r.range.lastCol, r.range.lastRow);
    j["range"] = RangeText(r.range, withPages);
    j["converted"] = r.converted;
    return j;
}

}  // namespace

std::string RenderJson(const Document& doc, const RenderOptions&) {
    Json j;
    j["schema"] = "vwks-document/1";
    j["source"] = doc.source;
    j["version"] = doc.version;
    j["format_id"] = doc.formatId;
    j["code_page"] = doc.codePage;
    j["formulas"] = doc.formulas;
    Json origin;
    origin["row"] = doc.originRow;
    origin["column"] = doc.originCol;
    origin["page"] = doc.originPage;
    origin["cell"] = CellName(doc.originCol, doc.originRow);
    j["origin"] = std::move(origin);

    Json page;
    page["orientation"] = doc.page.landscape ? "landscape" : "portrait";
    page["width"] = doc.page.width ? Json(*doc.page.width) : Json(nullptr);
    page["height"] = doc.page.height ? Json(*doc.page.height) : Json(nullptr);
    Json margins;
    margins["left"] = doc.page.horizontal ? Json(doc.page.horizontal->left) : Json(nullptr);
    margins["right_edge"] = doc.page.horizontal ? Json(doc.page.horizontal->rightEdge) : Json(nullptr);
    margins["top"] = doc.page.top ? Json(*doc.page.top) : Json(nullptr);
    margins["bottom"] = doc.page.bottom ? Json(*doc.page.bottom) : Json(nullptr);
    page["margins"] = std::move(margins);
    j["page_setup"] = std::move(page);
    j["header"] = HeaderFooterJson(doc.header);
    j["footer"] = HeaderFooterJson(doc.footer);

    Json fonts = Json::array();
    for (const Font& f : doc.fonts) {
        Json fj;
        fj["face"] = f.face;
        fj["family"] = f.family;
        fj["bold"] = f.bold;
        fj["italic"] = f.italic;
        fj["size"] = f.size;
        fj["points"] = f.Points();
        fonts.push_back(std::move(fj));
    }
    j["fonts"] = std::move(fonts);

    Json styles = Json::array();
    for (const LineStyle& s : doc.lineStyles) {
        Json sj;
        sj["code"] = s.code;
        sj["name"] = LineCodeName(s.code);
        sj["kind"] = s.kind;
        sj["widths"] = s.widths;
        sj["gaps"] = s.gaps;
        sj["total"] = s.total;
        styles.push_back(std::move(sj));
    }
    j["line_styles"] = std::move(styles);

    Json ranges = Json::array();
    for (const DocumentRange& r : doc.ranges) ranges.push_back(RangeJson(r, doc.version == 2));
    j["named_ranges"] = std::move(ranges);

    Json tables = Json::array();
    for (size_t t = 0; t < doc.tables.size(); ++t) {
        const Table& table = doc.tables[t];
        Json tj;
        tj["index"] = t;
        tj["name"] = table.pageName;
        tj["declared_rows"] = table.declaredRows;
        tj["title_rows"] = table.titleRows;
        tj["grid_line"] = table.gridLine;
        tj["border_line"] = table.borderLine;
        tj["font"] = table.font;
        tj["ended"] = table.ended;
        Json columns = Json::array();
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const Column& c = table.columns[i];
            Json cj;
            cj["index"] = i;
            cj["letter"] = ColumnName(static_cast<uint32_t>(doc.originCol + i));
            cj["width"] = c.width;
            cj["hidden"] = c.hidden;
            cj["default_format"] = FormatJson(DescribeFormat(c.defaultFormat));
            columns.push_back(std::move(cj));
        }
        tj["columns"] = std::move(columns);
        Json rows = Json::array();
        for (const Row& row : table.rows) {
            Json rj;
            rj["index"] = row.index;
            rj["sheet_row"] = static_cast<uint64_t>(doc.originRow) + row.index + 1;
            rj["height"] = row.height;
            rj["own_height"] = row.ownHeight;
            rj["break_before"] = row.breakBefore;
            Json cells = Json::array();
            for (const Cell& c : row.cells) cells.push_back(CellJson(doc, row, c));
            rj["cells"] = std::move(cells);
            rows.push_back(std::move(rj));
        }
        tj["rows"] = std::move(rows);
        tables.push_back(std::move(tj));
    }
    j["tables"] = std::move(tables);

    Json anomalies = Json::array();
    for (const Anomaly& a : doc.anomalies) {
        Json aj;
        if (a.loss.empty()) {
            aj["record"] = a.record;
            aj["kind"] = KindName(a.kind);
            aj["subkind"] = a.subkind;
            aj["count"] = a.count;
            aj["length"] = a.length;
            aj["cell"] = nullptr;
        } else {
            aj["record"] = nullptr;
            aj["kind"] = a.loss;
            aj["subkind"] = 0;
            aj["count"] = a.lost;
            aj["length"] = 0;
            aj["cell"] = a.cell.empty() ? Json() : Json(a.cell);
        }
        aj["reason"] = a.reason;
        anomalies.push_back(std::move(aj));
    }
    j["anomalies"] = std::move(anomalies);
    j["record_count"] = doc.recordCount;
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace vwks::doc
