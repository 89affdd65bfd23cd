// The Book: its special members, cell lookup, and its copy out of the
// document model.
#include <cctype>

#include "api/book_document.h"
#include "document/iso_date.h"
#include "document/range_text.h"
#include "document/render.h"
#include "vwks/error.h"

namespace vwks {

// Defaulted in this file because api/book_document.h makes Book::Document a complete type here.
Book::Book() = default;
Book::~Book() = default;
Book::Book(const Book&) = default;
Book::Book(Book&&) noexcept = default;
Book& Book::operator=(const Book&) = default;
Book& Book::operator=(Book&&) noexcept = default;

// The cast carries the number over unchanged, so it relies on both FormatKind enums giving a kind
// the same value; the assertions further down check this at Bar and Date.
const char* FormatKindName(FormatKind kind) { return doc::FormatKindName(static_cast<doc::FormatKind>(kind)); }

std::string ColourHex(const Colour& c) { return doc::ColourHex(doc::Colour{c.red, c.green, c.blue}); }

std::string ColumnLetters(uint32_t column) { return doc::ColumnName(column); }

// Takes letters in either case and throws a usage Error for malformed text, while a well-formed
// address that the page has no cell for gives nullptr. The pointer is into this page's own rows,
// so it lasts only as long as they stay unchanged.
const Cell* Page::FindCell(std::string_view address) const {
    // Letters, then digits: at most three letters and seven digits, more
    // than any sheet has, so the sums cannot overflow.
    size_t i = 0;
    uint64_t column = 0, row = 0;
    while (i < address.size() && i < 3 && std::isalpha(static_cast<unsigned char>(address[i]))) {
        // Base 26 with A as 1 and no zero digit, so that A and AA stay different: "AB" gives 1 *
        // 26 + 2 = 28, which becomes column 27 once counted from 0.
        column = column * 26 + static_cast<unsigned>(std::toupper(static_cast<unsigned char>(address[i])) - 'A' + 1);
        ++i;
    }
    const size_t letters = i;
    while (i < address.size() && i - letters < 7 && std::isdigit(static_cast<unsigned char>(address[i]))) {
        row = row * 10 + static_cast<unsigned>(address[i] - '0');
        ++i;
    }
    // Both loops stop at their limit instead of failing, so a fourth letter or an eighth digit is
    // caught here as text left over. Row 0 is refused because sheet rows count from 1.
    if (letters == 0 || i == letters || i != address.size() || row == 0) {
        throw Error(EXIT_USAGE, "not a cell address: \"" + std::string(address) + "\" (letters and a row, as B3)");
    }
    // Cell::column counts from 0 but Row::number from 1, so only the column is shifted.
    const uint64_t wantColumn = column - 1;
    for (const Row& r : rows) {
        if (r.number != row) continue;
        for (const Cell& c : r.cells) {
            if (c.column == wantColumn) return &c;
        }
        // The first row with this number settles the search; later rows are not tried.
        return nullptr;
    }
    return nullptr;
}

}  // namespace vwks

namespace vwks::api {
namespace {

// MakeBook and FormatKindName cast between the two enums by value. If Bar or Date moves in one
// enum alone, the build stops here instead of cells being given the wrong kind.
static_assert(static_cast<int>(doc::FormatKind::Bar) == static_cast<int>(FormatKind::Bar));
static_assert(static_cast<int>(doc::FormatKind::Date) == static_cast<int>(FormatKind::Date));

std::optional<Colour> CopyColour(const std::optional<doc::Colour>& c) {
    if (!c) return std::nullopt;
    return Colour{c->red, c->green, c->blue};
}

Line LineOf(uint16_t code) {
    switch (code) {
        case 0: return Line::None;
        case 1: return Line::Grid;
        case 2: return Line::Border;
        case 3: return Line::Double;
        case 4: return Line::Heavy;
        default: return Line::Other;
    }
}

// Code 1 has no case of its own and becomes Other, as does a code above 3.
Alignment AlignmentOf(uint8_t a) {
    switch (a) {
        case 0: return Alignment::Left;
        case 2: return Alignment::Centre;
        case 3: return Alignment::Right;
        default: return Alignment::Other;
    }
}

Style StyleOf(const doc::Document& d, const doc::Cell& c) {
    Style s;
    // The font is an index into the document's table. A negative index or one past the end leaves
    // s.font as Style sets it by default.
    if (c.font >= 0 && static_cast<size_t>(c.font) < d.fonts.size()) {
        const doc::Font& f = d.fonts[static_cast<size_t>(c.font)];
        s.font = Font{f.face, f.family, f.bold, f.italic, f.Points()};
    }
    s.colour = CopyColour(c.colour);
    s.shading = CopyColour(c.shading);
    s.alignment = AlignmentOf(c.alignment);
    for (size_t e = 0; e < 4; ++e) s.edges[e] = LineOf(c.edges[e].line);
    s.isProtected = c.isProtected;
    s.hidden = c.hidden;
    return s;
}

HeaderFooter CopyHeaderFooter(const doc::HeaderFooter& from) {
    HeaderFooter to;
    to.present = from.present;
    for (size_t s = 0; s < 3; ++s) {
        for (const doc::HeaderPiece& p : from.sections[s]) {
            HeaderPiece piece;
            // A kind other than PageNumber or Date becomes Text; the piece's text is copied
            // whatever the kind.
            piece.kind = p.kind == doc::FieldKind::PageNumber ? HeaderPiece::Kind::PageNumber
                         : p.kind == doc::FieldKind::Date     ? HeaderPiece::Kind::Date
                                                              : HeaderPiece::Kind::Text;
            piece.text = p.text;
            to.sections[s].push_back(std::move(piece));
        }
    }
    return to;
}

}  // namespace

// Copies from the model while it is still whole, then moves it into the Book. Positions in the
// model are relative to the converted range, so the origins are added to get positions on the
// sheet.
Book MakeBook(doc::Document document, std::vector<std::string> warnings) {
    Book book;
    const doc::Document& d = document;
    book.source = d.source;
    book.version = d.version;
    book.formatId = d.formatId;
    book.codePage = d.codePage;
    book.formulas = d.formulas;
    // Built once and copied into each page, since the document has one page setup for all its
    // tables.
    PageSetup setup;
    setup.landscape = d.page.landscape;
    setup.width = d.page.width;
    setup.height = d.page.height;
    // Without horizontal margins in the model, marginLeft and textRight keep the defaults of
    // PageSetup.
    if (d.page.horizontal) {
        setup.marginLeft = d.page.horizontal->left;
        setup.textRight = d.page.horizontal->rightEdge;
    }
    setup.marginTop = d.page.top;
    setup.marginBottom = d.page.bottom;
    setup.header = CopyHeaderFooter(d.header);
    setup.footer = CopyHeaderFooter(d.footer);

    book.pages.reserve(d.tables.size());
    for (size_t t = 0; t < d.tables.size(); ++t) {
        const doc::Table& table = d.tables[t];
        Page page;
        page.index = t;
        // index counts the converted pages from 0, sheetPage the pages of the sheet: with
        // originPage 2, the second table has index 1 and sheetPage 3.
        page.sheetPage = static_cast<uint32_t>(d.originPage + t);
        page.name = table.pageName;
        page.setup = setup;
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const doc::Column& c = table.columns[i];
            const doc::DisplayFormat f = doc::DescribeFormat(c.defaultFormat);
            const auto index = static_cast<uint32_t>(d.originCol + i);
            page.columns.push_back(Column{doc::ColumnName(index), index, c.width, c.hidden,
                                          static_cast<FormatKind>(f.kind), f.decimals});
        }
        page.rows.reserve(table.rows.size());
        for (const doc::Row& r : table.rows) {
            Row row;
            // The added 1 turns a row counted from 0 into the number shown on the sheet: originRow
            // 4 and index 2 give row 7.
            row.number = static_cast<uint32_t>(d.originRow + r.index + 1);
            row.height = r.height;
            row.ownHeight = r.ownHeight;
            row.breakBefore = r.breakBefore;
            row.cells.reserve(r.cells.size());
            for (const doc::Cell& c : r.cells) {
                Cell cell;
                cell.column = static_cast<uint32_t>(d.originCol + c.column);
                cell.row = row.number;
                // CellName is given the row counted from 0, so the 1 added to row.number is taken
                // off again.
                cell.address = doc::CellName(cell.column, row.number - 1);
                cell.span = c.span;
                cell.value = c.value;
                cell.text = c.text;
                // The value is dereferenced here, so a cell without one must skip this and keep
                // iso at its default.
                if (c.value) cell.iso = doc::IsoText(*c.value, c.format.kind);
                if (c.hasFormula) cell.formula = c.formula.text;
                cell.format = static_cast<FormatKind>(c.format.kind);
                cell.decimals = c.format.decimals;
                cell.style = StyleOf(d, c);
                row.cells.push_back(std::move(cell));
            }
            page.rows.push_back(std::move(row));
        }
        book.pages.push_back(std::move(page));
    }

    for (const doc::DocumentRange& r : d.ranges) {
        NamedRange n;
        n.index = r.index;
        n.name = r.name;
        n.a1 = doc::CellsText(r.range.firstCol, r.range.firstRow, r.range.lastCol, r.range.lastRow);
        n.range = doc::RangeText(r.range, d.version == 2);
        // Rows become sheet numbers from 1 while columns stay counted from 0, as in Row and Cell:
        // a firstRow of 4 is stored as 5.
        n.firstRow = r.range.firstRow + 1u;
        n.lastRow = r.range.lastRow + 1u;
        n.firstColumn = r.range.firstCol;
        n.lastColumn = r.range.lastCol;
        // Keeps the low nine bits of the first page, so 0x0203 becomes 3; the last page is taken
        // as it is.
        n.firstPage = r.range.firstPage & 0x01FFu;
        n.lastPage = r.range.lastPage;
        n.converted = r.converted;
        book.namedRanges.push_back(std::move(n));
    }
    for (const doc::Anomaly& a : d.anomalies) book.anomalies.push_back(Anomaly{a.record, a.reason});
    book.warnings = std::move(warnings);
    // The move has to come last: d refers to document, so whatever is read through d must be
    // copied before this point.
    auto kept = std::make_shared<Book::Document>();
    kept->model = std::move(document);
    book.document = std::move(kept);
    return book;
}

}  // namespace vwks::api
