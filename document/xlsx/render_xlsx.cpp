#include "document/xlsx/render_xlsx.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <unordered_map>

#include <xlsxwriter.h>

#include "document/render.h"
#include "document/text_units.h"
#include "document/xlsx/date_values.h"
#include "document/xlsx/live_formula.h"
#include "document/xlsx/names.h"
#include "document/xlsx/number_formats.h"

namespace vwks::doc::xlsx {
namespace {

constexpr const char* PRINT_RANGE_NAME = "<Print Range>";
constexpr size_t MAX_HEADER_FOOTER = 255;  // characters the workbook keeps
constexpr size_t MAX_BREAKS = 1023;        // row breaks a worksheet keeps
constexpr size_t CELLS_NAMED = 12;         // cells a warning line names
constexpr uint64_t MAX_COMMENT_ROW_SUM = uint64_t{1} << 22;  // rows the writer adds up to place comments
constexpr uint16_t LETTER_WIDTH = 10200, LETTER_HEIGHT = 13200;
constexpr uint8_t PAPER_LETTER = 1;

// What a formula may rely on in a cell it refers to: that the workbook holds
// the value the worksheet computes with.
enum class CellTrust : uint8_t {
    Unknown = 0,  // not come yet
    Same = 1,     // empty, or a number the workbook holds as it is
    Differs = 2,  // a label, a text, or a value the workbook holds otherwise
};

// The workbook's line for an edge.
uint8_t BorderOf(const Document& doc, const Edge& edge) {
    switch (static_cast<LineCode>(edge.line)) {
        case LineCode::None: return LXW_BORDER_NONE;
        // The grid rule is the worksheet's grid lines; a cell's own grid edge a hairline.
        case LineCode::Grid: return edge.fromAttributes ? LXW_BORDER_HAIR : LXW_BORDER_NONE;
        case LineCode::Border: return LXW_BORDER_THIN;
        case LineCode::Double: return LXW_BORDER_DOUBLE;
        case LineCode::Heavy: return LXW_BORDER_THICK;
    }
    // Another code: by its definition, if any.
    if (const LineStyle* s = doc.FindLineStyle(edge.line)) {
        if (s->widths.size() >= 2) return LXW_BORDER_DOUBLE;
        if (s->total >= 40) return LXW_BORDER_THICK;
        if (s->total >= 24) return LXW_BORDER_MEDIUM;
    }
    return LXW_BORDER_THIN;
}

lxw_color_t ColourOf(const Colour& c) {
    const lxw_color_t rgb = (static_cast<lxw_color_t>(c.red) << 16) | (static_cast<lxw_color_t>(c.green) << 8) | c.blue;
    return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

// Everything a cell format holds, as a key for the cache of formats.
struct Style {
    std::string numberFormat = "General";
    int font = -1;
    std::optional<Colour> colour, shading;
    std::array<uint8_t, 4> borders{};  // EdgeSide order
    uint8_t align = LXW_ALIGN_NONE;
    bool locked = true;
    bool hidden = false;

    std::string Key() const {
        std::string k = numberFormat;
        k += '\x1f' + std::to_string(font);
        auto colourKey = [&k](const std::optional<Colour>& c) {
            k += '\x1f';
            if (c) k += ColourHex(*c);
        };
        colourKey(colour);
        colourKey(shading);
        k += '\x1f';
        for (uint8_t b : borders) k += static_cast<char>('a' + b);
        k += static_cast<char>('a' + align);
        k += locked ? 'L' : 'U';
        k += hidden ? 'H' : 'V';
        return k;
    }
};

// What picks a cell's format, as a small key for the cell path: the inputs
// of its number format (the format word, the template the text shows, and
// what makes it the nearest or none) and of its style.
struct StyleKey {
    uint16_t word = 0;
    int8_t dateTemplate = -1;
    uint8_t numberBits = 0;  // NUMBER_* below
    int32_t font = -1;
    uint32_t colour = UINT32_MAX, shading = UINT32_MAX;  // RGB; UINT32_MAX: none
    std::array<uint8_t, 4> borders{};
    uint8_t align = 0;
    bool locked = true;
    bool operator==(const StyleKey&) const = default;
};
constexpr uint8_t NUMBER_VALUE = 1, NUMBER_HIDDEN = 2, NUMBER_BAR = 4, NUMBER_DAYLESS = 8, NUMBER_NO_DATE = 16;

struct StyleKeyHash {
    size_t operator()(const StyleKey& k) const {
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        mix(k.word);
        mix(static_cast<uint8_t>(k.dateTemplate));
        mix(k.numberBits);
        mix(static_cast<uint32_t>(k.font));
        mix(k.colour);
        mix(k.shading);
        for (uint8_t b : k.borders) mix(b);
        mix(k.align);
        mix(k.locked);
        return static_cast<size_t>(h);
    }
};

uint32_t RgbOf(const std::optional<Colour>& c) {
    if (!c) return UINT32_MAX;
    return (static_cast<uint32_t>(c->red) << 16) | (static_cast<uint32_t>(c->green) << 8) | c->blue;
}

std::string SheetCell(const std::string& sheet, uint32_t row, uint32_t col) {
    return sheet + "!" + CellName(col, row);
}

// "$A$1:$B$3" of a block of cells, or "$A$1" of one.
std::string AbsoluteArea(uint32_t firstRow, uint32_t firstCol, uint32_t lastRow, uint32_t lastCol) {
    auto one = [](uint32_t row, uint32_t col) {
        std::string a(1, '$');
        a += ColumnName(col);
        a += '$';
        a += std::to_string(row + 1ull);
        return a;
    };
    if (firstRow == lastRow && firstCol == lastCol) return one(firstRow, firstCol);
    return one(firstRow, firstCol) + ":" + one(lastRow, lastCol);
}

// Cells of one kind of warning, in the order met.
struct CellList {
    std::string what;
    size_t count = 0;
    std::vector<std::string> named;
    void Add(const std::string& cell) {
        ++count;
        if (named.size() < CELLS_NAMED) named.push_back(cell);
    }
    std::string Line() const {
        std::string line = std::to_string(count) + (count == 1 ? " cell " : " cells ") + what + ": ";
        for (size_t i = 0; i < named.size(); ++i) line += (i ? ", " : "") + named[i];
        if (count > named.size()) line += " and " + std::to_string(count - named.size()) + " more";
        return line;
    }
};

// Whether the writer keeps a number whole: it writes 16 significant digits,
// and some doubles need 17. The shortest text that reads back as the same
// double tells: a text of at most 16 digits is one the writer's rounding
// reaches as well.
bool KeptWhole(double v) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    int digits = 0;
    bool leading = true;
    for (const char* p = text; p < end && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (leading && *p == '0') continue;
        leading = false;
        ++digits;
    }
    return digits <= 16;
}

std::string TruncatedUtf8(const std::string& text, size_t characters) {
    return Utf8Length(text) <= characters ? text : Utf8Prefix(text, characters);
}

}  // namespace

double ColumnWidthOf(uint16_t units) {
    const double pixels = std::round(units * 96.0 / HOST_UNITS_PER_INCH);
    if (pixels <= 12) return pixels / 12.0;
    return (pixels - 5) / 7.0;
}

double PointsOf(uint16_t units) { return units * 72.0 / HOST_UNITS_PER_INCH; }

std::string HeaderFooterCode(const HeaderFooter& hf) {
    static const char* kSection[3] = {"&L", "&C", "&R"};
    std::string code;
    for (size_t s = 0; s < 3; ++s) {
        if (hf.sections[s].empty()) continue;
        code += kSection[s];
        for (const HeaderPiece& p : hf.sections[s]) {
            switch (p.kind) {
                case FieldKind::Text:
                    for (char c : p.text) {
                        code += c;
                        if (c == '&') code += '&';
                    }
                    break;
                case FieldKind::PageNumber: code += "&P"; break;
                case FieldKind::Date: code += "&D"; break;
            }
        }
    }
    return code;
}

class XlsxWriter::Impl {
public:
    explicit Impl(const XlsxOptions& options) : options_(options) {
        lxw_workbook_options o{};
        o.constant_memory = LXW_TRUE;
        o.tmpdir = options_.tmpdir.empty() ? nullptr : options_.tmpdir.data();
        o.use_zip64 = LXW_FALSE;
        workbook_ = workbook_new_opt(options_.path.c_str(), &o);
        if (!workbook_) Fail("cannot create the workbook");
        nearest_.what = "written with the nearest number format";
        noDate_.what = "written as plain numbers (the workbook cannot show their date or time)";
        notNumber_.what = "written as their text (their value is not a number)";
        rounded_.what = "with a number of 17 significant digits, kept to 16";
        moved_.what = "with a time moved by less than a second to the second the worksheet shows";
    }

    ~Impl() {
        // A writer given up before Finish leaves no file behind.
        if (workbook_) {
            workbook_close(workbook_);
            std::remove(options_.path.c_str());
        }
    }

    void Begin(const Document& doc) {
        for (const DocumentRange& r : doc.ranges) {
            if (r.index == 0 || r.name.empty() || r.name == PRINT_RANGE_NAME) continue;
            if (definedNames_.count(r.name)) continue;
            definedNames_.emplace(r.name, Defined{definedNamer_.Name(r.name), r.range});
        }
    }

    void BeginTable(const Document& doc, size_t index) {
        if (!workbook_) return;
        const Table& table = doc.tables[index];
        Sheet sheet;
        sheet.page = static_cast<size_t>(doc.originPage) + index;
        sheet.name = sheetNamer_.Name(table.pageName, sheet.page + 1);
        sheet.worksheet = workbook_add_worksheet(workbook_, sheet.name.c_str());
        if (!sheet.worksheet) return Fail("cannot add the worksheet " + sheet.name);
        sheet.quoted = QuotedSheetName(sheet.name);
        sheet.table = index;
        sheets_.push_back(std::move(sheet));
        Sheet& s = sheets_.back();
        s.firstCol = doc.originCol;
        for (size_t c = 0; c < table.columns.size(); ++c) {
            const Column& column = table.columns[c];
            s.columns.push_back(SheetColumn{column.hidden ? LXW_DEF_COL_WIDTH : ColumnWidthOf(column.width), column.hidden});
            SetColumn(s, c, nullptr);
        }
        worksheet_gridlines(s.worksheet, table.gridLine != 0 ? LXW_SHOW_ALL_GRIDLINES : LXW_HIDE_ALL_GRIDLINES);
        trust_.clear();
        columns_ = std::max<size_t>(table.columns.size(), 1);
        bounds_ = SheetBounds{doc.originRow, doc.originCol,
                              std::max<int64_t>(table.declaredRows, 0), static_cast<int64_t>(table.columns.size())};
    }

    void AddRow(const Document& doc, const Row& row) {
        if (!workbook_ || sheets_.empty()) return;
        Sheet& s = sheets_.back();
        const Table& table = doc.tables[s.table];
        const lxw_row_t sheetRow = static_cast<lxw_row_t>(doc.originRow + row.index);
        bounds_.rowCount = std::max<int64_t>(bounds_.rowCount, static_cast<int64_t>(row.index) + 1);
        // Every row carries its height, so that a reader sees it on the row;
        // the first row's height becomes the sheet's default at the end.
        if (!s.defaultHeight) s.defaultHeight = row.height;
        if (PointsOf(row.height) == LXW_DEF_ROW_HEIGHT) s.rowAtLibraryHeight = true;
        Check(worksheet_set_row(s.worksheet, sheetRow, PointsOf(row.height), nullptr));
        if (row.breakBefore && sheetRow > 0) s.breaks.push_back(sheetRow);

        // What formulas of this row may rely on: the cells of this row and
        // of the rows before it.
        const size_t base = static_cast<size_t>(row.index) * columns_;
        if (trust_.size() < base + columns_) trust_.resize(base + columns_, CellTrust::Unknown);
        for (size_t c = 0; c < columns_; ++c) trust_[base + c] = CellTrust::Same;
        plans_.resize(row.cells.size());
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const Cell& cell = row.cells[i];
            plans_[i] = PlanOf(cell);
            if (cell.column < columns_ && plans_[i].trust == CellTrust::Differs) trust_[base + cell.column] = CellTrust::Differs;
        }

        for (size_t i = 0; i < row.cells.size(); ++i) {
            const Cell& cell = row.cells[i];
            const size_t nextColumn = i + 1 < row.cells.size() ? row.cells[i + 1].column : SIZE_MAX;
            WriteCell(doc, table, s, row, cell, plans_[i], nextColumn);
        }
    }

    void EndTable(const Document&) {}

    XlsxReport Finish(const Document& doc) {
        if (workbook_) {
            for (Sheet& s : sheets_) PageSetup(doc, s);
            DefineNames();
            Properties(doc);
            const lxw_error e = workbook_close(workbook_);
            workbook_ = nullptr;
            if (e != LXW_NO_ERROR && !report_.error) report_.error = std::string("cannot write the workbook: ") + lxw_strerror(e);
            if (report_.error) std::remove(options_.path.c_str());
        }
        for (const CellList* list : {&nearest_, &noDate_, &notNumber_, &rounded_, &moved_}) {
            if (list->count) report_.warnings.push_back(list->Line());
        }
        if (report_.formulasKept) {
            report_.warnings.push_back(std::to_string(report_.formulasKept) +
                                       (report_.formulasKept == 1 ? " formula was" : " formulas were") +
                                       " kept as values, the formula text in a comment: " + KeptNames());
        }
        if (sheets_.empty()) report_.warnings.push_back("the conversion produced no table: the workbook has one empty sheet");
        report_.warnings.insert(report_.warnings.end(), otherWarnings_.begin(), otherWarnings_.end());
        return std::move(report_);
    }

private:
    struct SheetColumn {
        double width = 0;
        bool hidden = false;
    };
    struct Sheet {
        std::string name, quoted;
        size_t page = 0;     // page number from 0
        size_t table = 0;
        lxw_worksheet* worksheet = nullptr;
        std::vector<lxw_row_t> breaks;
        bool protectedCells = false;
        std::optional<uint16_t> defaultHeight;  // host units, from the first row
        bool rowAtLibraryHeight = false;        // a row the writer leaves without its height
        uint64_t commentRowSum = 0;             // the rows of the comments, added up
        uint16_t firstCol = 0;                  // sheet column of the table's first
        std::vector<SheetColumn> columns;
    };
    struct Defined {
        std::string name;
        RangeRef range;
    };

    void Fail(const std::string& message) {
        if (!report_.error) report_.error = message;
    }
    void Check(lxw_error e) {
        if (e != LXW_NO_ERROR) Fail(std::string("cannot write the workbook: ") + lxw_strerror(e));
    }

    std::string KeptNames() const {
        std::string out;
        for (size_t i = 0; i < kept_.named.size(); ++i) out += (i ? ", " : "") + kept_.named[i];
        if (kept_.count > kept_.named.size()) out += " and " + std::to_string(kept_.count - kept_.named.size()) + " more";
        return out;
    }

    // How a cell's value goes into the workbook, and whether the workbook
    // then holds the value the worksheet computes with.
    struct CellPlan {
        std::optional<double> number;        // what the workbook holds
        std::optional<double> computedWith;  // what the worksheet computes with
        std::optional<DateTemplate> date;
        bool noDate = false;                 // a date or time the workbook cannot show
        bool notNumber = false;              // a value that is not a number
        bool cut = false;                    // a number the writer keeps to 16 digits
        bool moved = false;                  // a time moved to the second the worksheet shows
        CellTrust trust = CellTrust::Same;
    };

    CellPlan PlanOf(const Cell& cell) const {
        CellPlan plan;
        if (!cell.value) {
            plan.trust = cell.text.empty() && !cell.hasFormula ? CellTrust::Same : CellTrust::Differs;
            return plan;
        }
        if (!std::isfinite(*cell.value)) {
            plan.notNumber = true;
            plan.trust = CellTrust::Differs;
            return plan;
        }
        plan.number = plan.computedWith = *cell.value;
        plan.date = FindDateTemplate(cell.format.word, cell.text);
        if (plan.date) {
            plan.computedWith = WorksheetValue(*cell.value, *plan.date);
            plan.number = SerialOfValue(*cell.value, *plan.date);
            if (!plan.number) {
                plan.number = plan.computedWith;
                plan.noDate = true;
            } else {
                // The same time of day, unless it was moved to the shown second
                // (a microsecond and more apart: not the rounding of a sum).
                auto fraction = [](double v) { return v - std::floor(v); };
                const double apart = std::fabs(fraction(*plan.number) - fraction(*plan.computedWith));
                plan.moved = apart > 1e-11 && apart < 1 - 1e-11;
            }
        }
        plan.cut = !KeptWhole(*plan.number);
        if (plan.cut || *plan.number != *plan.computedWith) plan.trust = CellTrust::Differs;
        return plan;
    }

    // The value a worksheet formula computes with: a date template's cell
    // record holds the day number, one less than the worksheet's value.
    static double WorksheetValue(double recordValue, DateTemplate t) {
        return IsTimeTemplate(t) ? recordValue : recordValue + 1;
    }

    lxw_format* FormatFor(const Document& doc, const Style& style) {
        const std::string key = style.Key();
        auto found = formats_.find(key);
        if (found != formats_.end()) return found->second;
        lxw_format* f = workbook_add_format(workbook_);
        if (!f) {
            Fail("cannot add a cell format");
            return nullptr;
        }
        if (style.numberFormat != "General") format_set_num_format(f, style.numberFormat.c_str());
        ApplyFont(doc, f, style.font, style.colour);
        if (style.shading) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, ColourOf(*style.shading));
        }
        if (style.borders[EDGE_LEFT]) format_set_left(f, style.borders[EDGE_LEFT]);
        if (style.borders[EDGE_RIGHT]) format_set_right(f, style.borders[EDGE_RIGHT]);
        if (style.borders[EDGE_TOP]) format_set_top(f, style.borders[EDGE_TOP]);
        if (style.borders[EDGE_BOTTOM]) format_set_bottom(f, style.borders[EDGE_BOTTOM]);
        if (style.align != LXW_ALIGN_NONE) format_set_align(f, style.align);
        if (!style.locked) format_set_unlocked(f);
        if (style.hidden) format_set_hidden(f);
        formats_.emplace(key, f);
        return f;
    }

    void ApplyFont(const Document& doc, lxw_format* f, int font, const std::optional<Colour>& colour) {
        if (font >= 0 && static_cast<size_t>(font) < doc.fonts.size()) {
            const Font& ft = doc.fonts[font];
            if (!ft.family.empty()) format_set_font_name(f, ft.family.c_str());
            if (ft.size != 0) format_set_font_size(f, ft.Points());
            if (ft.bold) format_set_bold(f);
            if (ft.italic) format_set_italic(f);
        }
        if (colour) format_set_font_color(f, ColourOf(*colour));
    }

    // The format of a run of a rich text: its font and colour only.
    lxw_format* RunFormat(const Document& doc, const TextRun& run) {
        Style style;
        style.font = run.font;
        style.colour = run.colour;
        const std::string key = "run\x1f" + style.Key();
        auto found = formats_.find(key);
        if (found != formats_.end()) return found->second;
        lxw_format* f = workbook_add_format(workbook_);
        if (!f) return nullptr;
        ApplyFont(doc, f, run.font, run.colour);
        formats_.emplace(key, f);
        return f;
    }

    Style StyleOf(const Document& doc, const Table& table, const Cell& cell) {
        Style style;
        style.font = cell.font >= 0 ? cell.font : table.font;
        style.colour = cell.colour;
        style.shading = cell.shading;
        for (size_t side = 0; side < 4; ++side) style.borders[side] = BorderOf(doc, cell.edges[side]);
        switch (cell.alignment) {
            case static_cast<uint8_t>(Alignment::Left): style.align = LXW_ALIGN_LEFT; break;
            case static_cast<uint8_t>(Alignment::Right): style.align = LXW_ALIGN_RIGHT; break;
            case static_cast<uint8_t>(Alignment::Centre):
                style.align = cell.span > 1 ? LXW_ALIGN_CENTER_ACROSS : LXW_ALIGN_CENTER;
                break;
            default: break;
        }
        style.locked = cell.isProtected;
        style.hidden = cell.hidden;
        return style;
    }

    std::optional<std::string> DefinedNameFor(const std::string& rangeName, size_t page) const {
        auto found = definedNames_.find(rangeName);
        if (found == definedNames_.end()) return std::nullopt;
        const RangeRef& r = found->second.range;
        // Only a named cell on this very page: a block of cells in an
        // expression depends on where the formula stands in the workbook.
        if (r.firstPage != page || r.lastPage != page || r.firstRow != r.lastRow || r.firstCol != r.lastCol)
            return std::nullopt;
        if (!bounds_.Contains(r.firstRow, r.firstCol)) return std::nullopt;
        return found->second.name;
    }

    // Whether every cell a formula refers to holds in the workbook the value
    // the worksheet computed with. Only one cell may stand for a range.
    bool ReferencesTrusted(const FormulaDecoding& formula, size_t page) const {
        auto trusted = [this](int64_t row, int64_t col) {
            if (!bounds_.Contains(row, col)) return false;
            const size_t at = static_cast<size_t>(row - bounds_.firstRow) * columns_ + static_cast<size_t>(col - bounds_.firstCol);
            return at < trust_.size() && trust_[at] == CellTrust::Same;
        };
        for (const FormulaToken& t : formula.tokens) {
            if (t.role == TokenRole::Cell || t.role == TokenRole::Range) {
                if (t.addresses.empty()) return false;
                const FormulaAddress& a = t.addresses.front();
                const FormulaAddress& b = t.addresses.back();
                if (a.row != b.row || a.col != b.col) return false;
                if (!trusted(a.row, a.col)) return false;
            } else if (t.role == TokenRole::NamedRange) {
                auto found = definedNames_.find(t.name);
                if (found == definedNames_.end() || !DefinedNameFor(t.name, page)) return false;
                if (!trusted(found->second.range.firstRow, found->second.range.firstCol)) return false;
            } else if (t.role == TokenRole::String && formula.tokens.size() > 1) {
                // A string in an expression: the workbook turns it into a
                // number where the worksheet may not. Only a lone string.
                bool lone = true;
                for (const FormulaToken& u : formula.tokens) lone = lone && (u.role == TokenRole::String || u.role == TokenRole::Open || u.role == TokenRole::Close);
                if (!lone) return false;
            }
        }
        return true;
    }

    StyleKey KeyOf(const Table& table, const Cell& cell, const CellPlan& plan) const {
        StyleKey k;
        k.word = cell.format.word;
        if (plan.date) k.dateTemplate = static_cast<int8_t>(*plan.date);
        if (cell.hidden) k.numberBits |= NUMBER_HIDDEN;
        if (cell.value) {
            k.numberBits |= NUMBER_VALUE;
            if (IsBarText(cell.text)) k.numberBits |= NUMBER_BAR;
            if (*cell.value >= 0 && *cell.value < 1) k.numberBits |= NUMBER_DAYLESS;
            if (plan.noDate) k.numberBits |= NUMBER_NO_DATE;
        }
        k.font = cell.font >= 0 ? cell.font : table.font;
        k.colour = RgbOf(cell.colour);
        k.shading = RgbOf(cell.shading);
        for (size_t side = 0; side < 4; ++side) k.borders[side] = static_cast<uint8_t>(cell.edges[side].line | (cell.edges[side].fromAttributes ? 0x80 : 0));
        k.align = static_cast<uint8_t>(cell.alignment | (cell.span > 1 ? 0x80 : 0));
        k.locked = cell.isProtected;
        return k;
    }

    void WriteCell(const Document& doc, const Table& table, Sheet& s, const Row& row, const Cell& cell,
                   const CellPlan& plan, size_t nextColumn) {
        const lxw_row_t r = static_cast<lxw_row_t>(doc.originRow + row.index);
        const lxw_col_t c = static_cast<lxw_col_t>(doc.originCol + cell.column);
        auto where = [&s, r, c]() { return SheetCell(s.quoted, r, c); };
        if (cell.isProtected) s.protectedCells = true;

        // The format, from the cache of the keys met so far.
        const StyleKey key = KeyOf(table, cell, plan);
        auto found = styleCache_.find(key);
        if (found == styleCache_.end()) {
            CachedStyle entry;
            entry.style = StyleOf(doc, table, cell);
            if (cell.value) {
                entry.number = NumberFormatFor(cell);
                if (plan.noDate) entry.number = NumberFormat{"General", true, ""};
                entry.style.numberFormat = entry.number.code;
            } else if (cell.hidden) {
                entry.style.numberFormat = ";;;";  // hides a text as well
            }
            entry.spanBorders = entry.style.borders;
            if (entry.style.align == LXW_ALIGN_CENTER_ACROSS) entry.style.borders[EDGE_RIGHT] = LXW_BORDER_NONE;
            entry.format = FormatFor(doc, entry.style);
            found = styleCache_.emplace(key, std::move(entry)).first;
        }
        const CachedStyle& cached = found->second;
        lxw_format* format = cached.format;

        if (plan.notNumber) notNumber_.Add(where());
        if (plan.noDate) noDate_.Add(where());
        if (plan.number && !cached.number.exact) nearest_.Add(where() + " (" + cached.number.nearestWhy + ")");
        if (plan.cut) rounded_.Add(where());
        if (plan.moved) moved_.Add(where());
        const std::optional<double>& number = plan.number;
        const bool centredSpan = cached.style.align == LXW_ALIGN_CENTER_ACROSS;

        if (cell.hasFormula) {
            WriteFormula(doc, s, cell, r, c, number && number == plan.computedWith ? number : std::nullopt, number,
                         format, where());
        } else if (number) {
            Check(worksheet_write_number(s.worksheet, r, c, *number, format));
        } else if (!cell.text.empty()) {
            WriteText(doc, s, cell, r, c, format);
        } else {
            // An empty cell keeps its style as a cell of its own, so that
            // every reader sees it there.
            Check(worksheet_write_blank(s.worksheet, r, c, format));
        }

        // The columns a centred label covers take the same format, so that
        // the label centres over all of them; they stay cells of their own.
        if (centredSpan) {
            const size_t last = std::min<size_t>({static_cast<size_t>(cell.column) + cell.span, nextColumn,
                                                  table.columns.size()});
            const std::array<uint8_t, 4>& spanBorders = cached.spanBorders;
            Style covered = cached.style;
            covered.borders[EDGE_LEFT] = LXW_BORDER_NONE;
            for (size_t k = static_cast<size_t>(cell.column) + 1; k < last; ++k) {
                if (k + 1 == last) covered.borders[EDGE_RIGHT] = spanBorders[EDGE_RIGHT];
                Check(worksheet_write_blank(s.worksheet, r, static_cast<lxw_col_t>(doc.originCol + k),
                                            FormatFor(doc, covered)));
            }
        }
    }

    void SetColumn(Sheet& s, size_t index, lxw_format* format) {
        const SheetColumn& column = s.columns[index];
        const lxw_col_t col = static_cast<lxw_col_t>(s.firstCol + index);
        lxw_row_col_options options{};
        options.hidden = column.hidden ? 1 : 0;
        Check(worksheet_set_column_opt(s.worksheet, col, col, column.width, format, &options));
    }

    void WriteText(const Document& doc, Sheet& s, const Cell& cell, lxw_row_t r, lxw_col_t c, lxw_format* format) {
        bool rich = false;
        for (const TextRun& run : cell.runs) rich = rich || run.font != cell.runs.front().font || run.colour != cell.runs.front().colour;
        if (rich && cell.runs.size() > 1) {
            std::vector<std::string> texts;
            std::vector<lxw_rich_string_tuple> tuples;
            texts.reserve(cell.runs.size());
            for (const TextRun& run : cell.runs) {
                if (run.text.empty()) continue;
                texts.push_back(run.text);
            }
            size_t k = 0;
            for (const TextRun& run : cell.runs) {
                if (run.text.empty()) continue;
                tuples.push_back(lxw_rich_string_tuple{RunFormat(doc, run), texts[k++].data()});
            }
            std::vector<lxw_rich_string_tuple*> list;
            for (auto& t : tuples) list.push_back(&t);
            list.push_back(nullptr);
            if (worksheet_write_rich_string(s.worksheet, r, c, list.data(), format) == LXW_NO_ERROR) return;
        }
        Check(worksheet_write_string(s.worksheet, r, c, cell.text.c_str(), format));
    }

    // result: the number the workbook holds when it is the one the worksheet
    // computed, so that a live formula gives it again; number: what the cell holds.
    void WriteFormula(const Document& doc, Sheet& s, const Cell& cell, lxw_row_t r, lxw_col_t c,
                      const std::optional<double>& result, const std::optional<double>& number, lxw_format* format,
                      const std::string& where) {
        LiveFormulaContext context;
        context.bounds = bounds_;
        const size_t page = s.page;
        context.definedName = [this, page](const std::string& name) { return DefinedNameFor(name, page); };
        std::optional<std::string> live;
        if (cell.formula.complete) live = LiveFormula(cell.formula, context);
        if (live && !ReferencesTrusted(cell.formula, page)) live.reset();
        // The cached result must be the worksheet's: a number as it is, or
        // the text of a string result.
        if (live && cell.value && !(result && KeptWhole(*result))) live.reset();
        if (live && result) {
            ++report_.formulasLive;
            Check(worksheet_write_formula_num(s.worksheet, r, c, live->c_str(), format, *result));
            return;
        }
        if (live && !cell.value && !cell.text.empty()) {
            ++report_.formulasLive;
            Check(worksheet_write_formula_str(s.worksheet, r, c, live->c_str(), format, cell.text.c_str()));
            return;
        }
        ++report_.formulasKept;
        kept_.Add(where);
        if (number) {
            Check(worksheet_write_number(s.worksheet, r, c, *number, format));
        } else if (!cell.text.empty()) {
            WriteText(doc, s, cell, r, c, format);
        } else {
            Check(worksheet_write_blank(s.worksheet, r, c, format));
        }
        std::string comment = "=" + cell.formula.text;
        if (!cell.formula.complete) comment += "\n(not decoded: " + cell.formula.error + ")";
        Check(worksheet_write_comment(s.worksheet, r, c, comment.c_str()));
        s.commentRowSum += r;
    }

    void PageSetup(const Document& doc, Sheet& s) {
        const Table& table = doc.tables[s.table];
        lxw_worksheet* ws = s.worksheet;
        worksheet_set_paper(ws, PAPER_LETTER);
        if (doc.page.landscape) worksheet_set_landscape(ws);
        else worksheet_set_portrait(ws);
        const uint16_t width = doc.page.width && doc.page.height
                                   ? (doc.page.landscape ? std::max(*doc.page.width, *doc.page.height)
                                                         : std::min(*doc.page.width, *doc.page.height))
                                   : (doc.page.landscape ? LETTER_HEIGHT : LETTER_WIDTH);
        double left = -1, right = -1, top = -1, bottom = -1;
        if (doc.page.horizontal) {
            left = doc.page.horizontal->left / HOST_UNITS_PER_INCH;
            right = std::max(0, static_cast<int>(width) - static_cast<int>(doc.page.horizontal->rightEdge)) /
                    HOST_UNITS_PER_INCH;
        }
        if (doc.page.top) top = *doc.page.top / HOST_UNITS_PER_INCH;
        if (doc.page.bottom) bottom = *doc.page.bottom / HOST_UNITS_PER_INCH;
        worksheet_set_margins(ws, left, right, top, bottom);
        DefaultRowHeight(s);
        SetHeaderFooter(s, doc.header, true);
        SetHeaderFooter(s, doc.footer, false);

        if (table.titleRows > 0)
            Check(worksheet_repeat_rows(ws, doc.originRow, static_cast<lxw_row_t>(doc.originRow + table.titleRows - 1)));
        for (const DocumentRange& r : doc.ranges) {
            if (r.name != PRINT_RANGE_NAME || r.range.firstPage > s.page || r.range.lastPage < s.page) continue;
            Check(worksheet_print_area(ws, r.range.firstRow, r.range.firstCol, r.range.lastRow, r.range.lastCol));
        }
        if (!s.breaks.empty()) {
            std::vector<lxw_row_t> breaks(s.breaks.begin(), s.breaks.begin() + std::min(s.breaks.size(), MAX_BREAKS));
            if (s.breaks.size() > MAX_BREAKS)
                otherWarnings_.push_back(s.name + ": only the first " + std::to_string(MAX_BREAKS) + " of " +
                                         std::to_string(s.breaks.size()) + " page breaks are kept");
            breaks.push_back(0);
            Check(worksheet_set_h_pagebreaks(ws, breaks.data()));
        }
        if (s.protectedCells) worksheet_protect(ws, nullptr, nullptr);
    }

    // The first row's height as the sheet's default, for the rows past the
    // table. The writer gives no height to a row of its own default height
    // (15 points), which would then take this one: not where such a row was
    // written. A default of its own also makes the writer place each comment
    // by adding up the heights of every row above it; past a bound on that
    // work (a sheet of many thousand comments) the rows past the table keep
    // the writer's default, while every row of the table still carries its
    // own height.
    void DefaultRowHeight(const Sheet& s) {
        if (!s.defaultHeight || s.rowAtLibraryHeight || s.commentRowSum > MAX_COMMENT_ROW_SUM) return;
        worksheet_set_default_row(s.worksheet, PointsOf(*s.defaultHeight), LXW_FALSE);
    }

    void SetHeaderFooter(Sheet& s, const HeaderFooter& hf, bool header) {
        if (!hf.present || hf.Empty()) return;
        std::string code = HeaderFooterCode(hf);
        if (Utf8Length(code) > MAX_HEADER_FOOTER) {
            otherWarnings_.push_back(s.name + ": the " + (header ? "header" : "footer") + " is cut to " +
                                     std::to_string(MAX_HEADER_FOOTER) + " characters");
            code = TruncatedUtf8(code, MAX_HEADER_FOOTER);
            // A field cut in half would be read as another one.
            if (!code.empty() && code.back() == '&') code.pop_back();
        }
        Check(header ? worksheet_set_header(s.worksheet, code.c_str()) : worksheet_set_footer(s.worksheet, code.c_str()));
    }

    // The worksheet of a page, or none when the page was not written.
    const Sheet* SheetOfPage(size_t page) const {
        for (const Sheet& s : sheets_) {
            if (s.page == page) return &s;
        }
        return nullptr;
    }

    // A range over several pages becomes a reference across their
    // worksheets ('First:Last'!$A$1), which holds while every page between
    // is a worksheet of its own, in order.
    void DefineNames() {
        std::vector<std::string> undefined;
        for (const auto& [rangeName, defined] : definedNames_) {
            const RangeRef& r = defined.range;
            const Sheet* first = SheetOfPage(r.firstPage);
            const Sheet* last = SheetOfPage(r.lastPage);
            bool whole = first != nullptr && last != nullptr && r.firstPage <= r.lastPage;
            for (size_t page = r.firstPage; whole && page <= r.lastPage; ++page) {
                const Sheet* s = SheetOfPage(page);
                whole = s != nullptr && s - first == static_cast<ptrdiff_t>(page - r.firstPage);
            }
            if (!whole) {
                undefined.push_back(rangeName);
                continue;
            }
            const std::string sheets = first == last ? first->quoted : QuotedSheetName(first->name + ":" + last->name);
            const std::string formula = "=" + sheets + "!" + AbsoluteArea(r.firstRow, r.firstCol, r.lastRow, r.lastCol);
            Check(workbook_define_name(workbook_, defined.name.c_str(), formula.c_str()));
        }
        if (!undefined.empty()) {
            std::string line = std::to_string(undefined.size()) +
                               (undefined.size() == 1 ? " named range is" : " named ranges are") +
                               " not defined in the workbook (their pages were not converted): ";
            for (size_t i = 0; i < undefined.size(); ++i) line += (i ? ", " : "") + undefined[i];
            otherWarnings_.push_back(line);
        }
    }

    void Properties(const Document& doc) {
        title_ = doc.source.empty() ? "worksheet" : doc.source;
        comments_ = "Converted by " + options_.generator + " from " + title_;
        lxw_doc_properties p{};
        p.title = title_.data();
        p.comments = comments_.data();
        p.created = options_.created ? static_cast<time_t>(*options_.created) : std::time(nullptr);
        Check(workbook_set_properties(workbook_, &p));
        Check(workbook_set_custom_property_string(workbook_, "Source file", title_.c_str()));
    }

    XlsxOptions options_;
    lxw_workbook* workbook_ = nullptr;
    XlsxReport report_;
    std::vector<Sheet> sheets_;
    std::map<std::string, lxw_format*> formats_;
    struct CachedStyle {
        Style style;                       // as the cell's format holds it
        NumberFormat number;
        std::array<uint8_t, 4> spanBorders{};  // a centred span's edges, its right one included
        lxw_format* format = nullptr;
    };
    std::unordered_map<StyleKey, CachedStyle, StyleKeyHash> styleCache_;
    std::vector<CellPlan> plans_;
    std::map<std::string, Defined> definedNames_;  // by the range's own name
    SheetNamer sheetNamer_;
    DefinedNamer definedNamer_;
    size_t columns_ = 1;
    SheetBounds bounds_;
    std::vector<CellTrust> trust_;
    CellList kept_, nearest_, noDate_, notNumber_, rounded_, moved_;
    std::vector<std::string> otherWarnings_;
    std::string title_, comments_;
};

XlsxWriter::XlsxWriter(const XlsxOptions& options) : impl_(std::make_unique<Impl>(options)) {}
XlsxWriter::~XlsxWriter() = default;
void XlsxWriter::Begin(const Document& doc) { impl_->Begin(doc); }
void XlsxWriter::BeginTable(const Document& doc, size_t index) { impl_->BeginTable(doc, index); }
void XlsxWriter::AddRow(const Document& doc, const Row& row) { impl_->AddRow(doc, row); }
void XlsxWriter::EndTable(const Document& doc) { impl_->EndTable(doc); }
XlsxReport XlsxWriter::Finish(const Document& doc) { return impl_->Finish(doc); }

XlsxReport RenderXlsx(const Document& doc, const XlsxOptions& options) {
    XlsxWriter writer(options);
    writer.Begin(doc);
    for (size_t t = 0; t < doc.tables.size(); ++t) {
        writer.BeginTable(doc, t);
        for (const Row& row : doc.tables[t].rows) writer.AddRow(doc, row);
        writer.EndTable(doc);
    }
    return writer.Finish(doc);
}

}  // namespace vwks::doc::xlsx
