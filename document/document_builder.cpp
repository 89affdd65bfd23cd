/*
 * Builds one Document from records taken in stream order. Each record is decoded into a reused
 * slot and dispatched by type to a Handle overload, which reads and moves a small cursor: the open
 * table, row and cell, the open header or footer section, and the font and colour last sent. A
 * text record does not say where it belongs, so the cursor alone decides, and records added out of
 * order would land in the wrong place. With a renderer, a row is handed over once the next row or
 * the table's end shows it is complete, and its storage then serves the next row. A record that
 * fits nowhere becomes an anomaly and the build goes on.
 */
#include "document/document_builder.h"

#include <cstring>
#include <variant>

#include "document/record_decoder.h"
#include "document/stream_renderer.h"
#include "document/text_units.h"

namespace vwks::doc {
namespace {

// Splits "Times New Roman bold italic" into family and style words.
Font MakeFont(const FontRecord& r) {
    Font f;
    f.face = r.face;
    f.size = r.size;
    std::string family = r.face;
    auto strip = [&family](const std::string& suffix) {
        // The name must be strictly longer than the suffix, so a face that is nothing but " bold"
        // keeps its name and the family does not become empty.
        if (family.size() > suffix.size() &&
            family.compare(family.size() - suffix.size(), suffix.size(), suffix) == 0) {
            family.resize(family.size() - suffix.size());
            return true;
        }
        return false;
    };
    // Italic goes first because it stands last: "Arial bold italic" loses " italic", then " bold",
    // and leaves "Arial". In the other order " bold" would not be at the end and would be missed.
    f.italic = strip(" italic");
    f.bold = strip(" bold");
    f.family = family;
    return f;
}

// The number block of a plain numeric cell: one number token whose value is
// the cell's own. Anything else in the value block is a formula.
bool IsPlainNumberBlock(const CellRecord& c) {
    const std::vector<uint8_t>& b = c.valueBlock;
    // Layout: the token byte, 8 bytes of double, a two-byte count, low byte first, then that many
    // bytes of number text. 11 is the size without the text.
    if (!c.value || b.size() < 11 || b[0] != TK_NUMBER) return false;
    size_t n = static_cast<size_t>(b[9] | (b[10] << 8));
    // The block must end with this one token: 1.5 written as "1.5" takes 11 + 3 = 14 bytes, and
    // further tokens after it, as in 1.5+2, make it a formula.
    if (b.size() != 11 + n) return false;
    double v;
    std::memcpy(&v, b.data() + 1, 8);
    // The byte comparison lets a NaN match itself, which == would deny; the == then lets 0 and -0
    // match although their bytes differ.
    return std::memcmp(&v, &*c.value, 8) == 0 || v == *c.value;
}

}  // namespace

class DocumentBuilder::Impl {
public:
    Impl(Document& doc, const BuildContext& ctx, StreamRenderer* renderer)
        : doc_(doc), ctx_(ctx), renderer_(renderer) {}

    void SetRenderer(StreamRenderer* renderer) { renderer_ = renderer; }

    void Begin() {
        // The caller, the first table and Finish may all come here, but only the first call
        // counts. The flag is set even without a renderer, so a renderer set after that gets no
        // BeginDocument.
        if (begun_) return;
        begun_ = true;
        if (renderer_) renderer_->BeginDocument(doc_);
    }

    // A record kept or seen in place: only its decoding is used past this
    // call, and the header of the record being handled is copied.
    template <class Written>
    void Add(const Written& record, size_t length) {
        // The index is the count before this record, so the first record is 0, as anomalies report
        // it.
        index_ = doc_.recordCount++;
        record_ = RecordHeader{true, record.kind, record.subkind, record.count, length};
        DecodedRecord& decoded = SlotFor(record.kind, record.subkind);
        DecodeRecordInto(record, decoded);
        std::visit([this](const auto& r) { this->Handle(r); }, decoded);
        // Anomalies raised later by Finish belong to no record, so they must not pick up this
        // one's kind and length.
        record_.present = false;
        // An estimate that only grows: 16 bytes for the record, more for cells, texts and rows.
        // Rows a renderer has taken stay counted. The cell pointer is null when a cell was refused
        // for want of a row.
        bytes_ += 16;
        if (std::holds_alternative<CellRecord>(decoded)) {
            const Cell* c = CurrentCell();
            bytes_ += sizeof(Cell) + (c ? c->formulaBytes.size() + 24 * c->formula.tokens.size() : 0);
        } else if (const auto* text = std::get_if<TextRecord>(&decoded)) {
            bytes_ += sizeof(TextRun) + 4 * text->units.size();
        } else if (std::holds_alternative<RowRecord>(decoded)) {
            bytes_ += sizeof(Row);
        }
    }

    uint64_t Bytes() const { return bytes_; }

    void Finish() {
        // A stream without a table has not begun the document yet, and the renderer needs
        // BeginDocument before EndDocument.
        Begin();
        // One past the last record, the place of anomalies found only at the end of the stream.
        index_ = doc_.recordCount;
        if (headerOpen_) Anomaly(std::string(footerOpen_ ? "footer" : "header") + " not closed");
        if (table_ && !table_->ended) {
            Anomaly("table " + std::to_string(doc_.tables.size()) + " not ended");
            EndTable();
        }
        if (renderer_) renderer_->EndDocument(doc_);
    }

private:
    void Anomaly(std::string reason) {
        // Inside the class the plain name means this method, so the struct needs its namespace.
        doc::Anomaly a;
        a.record = index_;
        if (record_.present) {
            a.kind = record_.kind;
            a.subkind = record_.subkind;
            a.count = record_.count;
            a.length = record_.length;
        }
        a.reason = std::move(reason);
        // Counted before the limit is checked, so the count stays right when the details are no
        // longer kept.
        ++doc_.anomalyCount;
        if (doc_.anomalies.size() < MAX_ANOMALIES_KEPT) doc_.anomalies.push_back(std::move(a));
    }

    // Where a record of this kind is decoded: the cell, text and font
    // records, which alternate all through a table, each into the storage of
    // the last of their own kind; the rest into one more.
    DecodedRecord& SlotFor(uint8_t kind, uint8_t subkind) {
        if (kind == KIND_TEXT) return decodedText_;
        if (kind == KIND_TABLE_ITEM && subkind == VWKS_SUB_TABLE_CELL) return decodedCell_;
        if (kind == KIND_FONT && subkind == VWKS_SUB_FONT) return decodedFont_;
        return decodedOther_;
    }

    // Null before the first table, after a table's end record and before a table's first row. The
    // pointer holds only until another row or table is added, so handlers ask for it anew.
    Row* CurrentRow() { return table_ && !table_->ended && !table_->rows.empty() ? &table_->rows.back() : nullptr; }
    Cell* CurrentCell() {
        Row* row = CurrentRow();
        return row && cellOpen_ && !row->cells.empty() ? &row->cells.back() : nullptr;
    }

    void Handle(const UnknownRecord& r) { Anomaly(r.reason); }

    void Handle(const TextRecord& r) {
        std::string text = "";
        // An open header or footer takes the text before any cell is considered.
        if (headerOpen_) {
            HeaderFooter& hf = footerOpen_ ? doc_.footer : doc_.header;
            size_t start = 0;
            // Runs one step past the last unit so that the text after the last page number is
            // written too. "Page " followed by the mark has 6 units: at 5 it gives the text and a
            // page number, at 6 nothing is left. The end is tested first, so no unit past it is
            // read.
            for (size_t i = 0; i <= r.units.size(); ++i) {
                if (i == r.units.size() || r.units[i] == PAGE_NUMBER_CHAR) {
                    if (i > start) {
                        hf.sections[section_].push_back(
                            HeaderPiece{FieldKind::Text, UnitsToUtf8(r.units.data() + start, i - start)});
                    }
                    if (i < r.units.size()) hf.sections[section_].push_back(HeaderPiece{FieldKind::PageNumber, ""});
                    start = i + 1;
                }
            }
            return;
        }
        Cell* cell = CurrentCell();
        if (!cell) {
            // An empty text out of place loses nothing and is passed over silently.
            if (!r.units.empty()) Anomaly("text outside a cell or header");
            return;
        }
        // The first text record, even an empty one, fixes the cell's font, so this stands before
        // the return for empty text. Later font changes show only in the runs.
        if (!cellHasText_) {
            cell->font = font_;
            cellHasText_ = true;
        }
        if (r.units.empty()) return;
        TextRun run{UnitsToUtf8(r.units.data(), r.units.size()), font_, colour_};
        // Must come before the run is moved into the list below, which takes its text away.
        cell->text += run.text;
        if (!cell->runs.empty() && cell->runs.back().font == run.font && cell->runs.back().colour == run.colour) {
            cell->runs.back().text += run.text;  // a text split in pieces by length
        } else {
            cell->runs.push_back(std::move(run));
        }
    }

    void Handle(const SectionMarkRecord& r) {
        if (!headerOpen_) return Anomaly("section mark outside a header or footer");
        // Each code names its section outright, so a repeated mark does not move further. An
        // unknown code leaves the section as it was.
        if (r.code == SECTION_MARK_FIRST) section_ = 1;
        else if (r.code == SECTION_MARK_NEXT) section_ = 2;
        else Anomaly("section mark code " + std::to_string(r.code));
    }

    void Handle(const FieldRecord& r) {
        if (!headerOpen_) return Anomaly("field outside a header or footer");
        if (!r.date) return Anomaly("field code that is not the date");
        (footerOpen_ ? doc_.footer : doc_.header).sections[section_].push_back(HeaderPiece{FieldKind::Date, ""});
    }

    void Handle(const HeaderFooterRecord& r) {
        if (r.open) {
            if (headerOpen_) Anomaly("header or footer opened inside another");
            headerOpen_ = true;
            footerOpen_ = r.footer;
            // Text before any section mark goes to the left section.
            section_ = 0;
            HeaderFooter& hf = r.footer ? doc_.footer : doc_.header;
            // A header opened a second time starts empty, so the last one in the stream replaces
            // those before it.
            hf = HeaderFooter{};
            hf.present = true;
        } else {
            if (!headerOpen_ || footerOpen_ != r.footer) Anomaly("header or footer closed that was not open");
            // Closes even on a mismatch; otherwise the texts of the following cells would run on
            // into the header.
            headerOpen_ = false;
        }
    }

    void Handle(const MarginsRecord& r) { doc_.page.horizontal = Margins{r.left, r.rightEdge}; }
    void Handle(const VerticalMarginsRecord& r) {
        doc_.page.top = r.top;
        doc_.page.bottom = r.bottom;
    }
    void Handle(const PageSizeRecord& r) {
        doc_.page.width = r.width;
        doc_.page.height = r.height;
        doc_.page.landscape = r.landscape;
    }

    void Handle(const ColourRecord& r) {
        colour_ = r.colour;
        if (Cell* cell = CurrentCell()) {
            // A colour sent between the cell record and its first text is still the cell's own.
            // After that it colours only the runs that follow.
            if (!cellHasText_) cell->colour = colour_;
        }
    }

    // A font is known by its face and size (the rest of a Font follows from
    // the face), so a face seen before is found without making its Font.
    void Handle(const FontRecord& r) {
        for (size_t i = 0; i < doc_.fonts.size(); ++i) {
            if (doc_.fonts[i].size == r.size && doc_.fonts[i].face == r.face) {
                font_ = static_cast<int>(i);
                return;
            }
        }
        doc_.fonts.push_back(MakeFont(r));
        font_ = static_cast<int>(doc_.fonts.size() - 1);
    }

    void Handle(const LineStyleRecord& r) {
        for (LineStyle& s : doc_.lineStyles) {
            // Each code has one entry: a later definition replaces the earlier in place, also for
            // tables that already name the code.
            if (s.code == r.style.code) {
                s = r.style;
                return;
            }
        }
        doc_.lineStyles.push_back(r.style);
    }

    void Handle(const TableRecord& r) {
        if (table_ && !table_->ended) {
            Anomaly("table begun before the last one ended");
            // Must run while table_ still points at the old table, so that its last row reaches
            // the renderer before the new table begins.
            EndTable();
        }
        CloseCell();
        doc_.tables.emplace_back();
        rowCount_ = 0;
        // Adding a table may move all the others in memory, so the pointer is taken again after
        // each one.
        table_ = &doc_.tables.back();
        table_->declaredRows = r.rowCount;
        table_->titleRows = r.titleRows;
        for (size_t i = 0; i < r.columnCount; ++i) {
            Column c;
            c.width = r.widths[i];
            c.hidden = r.widths[i] == 1;
            c.defaultFormat = r.defaultFormats[i];
            table_->columns.push_back(c);
        }
        if (r.hasPageName) table_->pageName = UnitsToUtf8(r.pageName.data(), r.pageName.size());
        table_->gridLine = r.edgeLines[0];
        table_->borderLine = r.edgeLines[2];
        table_->font = font_;
        // The renderer hears of the document before its first table. The table's columns and lines
        // are already filled in here, its rows are not.
        Begin();
        if (renderer_) renderer_->BeginTable(doc_, doc_.tables.size() - 1);
    }

    void Handle(const RowRecord& r) {
        if (!table_ || table_->ended) return Anomaly("row outside a table");
        CloseCell();
        // The next row record is what shows that the row before it is complete.
        HandOverRow();
        // A renderer's rows reuse one row and its cells' storage.
        if (renderer_ && spare_) {
            table_->rows.push_back(std::move(*spare_));
            spare_.reset();
        } else {
            table_->rows.emplace_back();
            table_->rows.back().cells.reserve(table_->columns.size());
        }
        Row& row = table_->rows.back();
        // Empties the cells but keeps their storage. A reused row still holds the last row's
        // values, so each field of Row has to be set here; one added to the struct and left out
        // would carry over.
        row.cells.clear();
        // Counted apart from the rows list, which holds one row at most when a renderer takes
        // them.
        row.index = rowCount_++;
        row.breakBefore = r.breakBefore;
        row.ownHeight = r.heightKind == 1;
        row.height = r.height;
    }

    void Handle(const CellRecord& r) {
        Row* row = CurrentRow();
        if (!row) return Anomaly("cell outside a row");
        CloseCell();
        // Reported but kept with the column as written, so a reader of the cells has to check it
        // before indexing the table's columns.
        if (r.column >= table_->columns.size()) {
            Anomaly("cell in column " + std::to_string(r.column) + " of a table of " +
                    std::to_string(table_->columns.size()));
        }
        Cell c;
        c.column = r.column;
        c.span = r.span;
        c.alignment = r.alignment;
        c.kindByte = r.kind;
        c.flags = r.flags;
        c.isProtected = (r.kind & CELL_KIND_PROTECTED) != 0;
        // In EdgeSide order, which the edges and the record's lines share.
        constexpr uint8_t sideFlags[4] = {CELL_FLAG_LEFT, CELL_FLAG_RIGHT, CELL_FLAG_TOP, CELL_FLAG_BOTTOM};
        for (size_t s = 0; s < 4; ++s) c.edges[s] = Edge{r.lines[s], (r.flags & sideFlags[s]) != 0};
        c.shading = r.shading;
        c.format = DescribeFormat(r.formatWord);
        c.value = r.value;
        // A typed 1.5 also carries a value block, but a plain one; only other blocks, such as that
        // of 1.5+2, count as formulas.
        if (!r.valueBlock.empty() && !IsPlainNumberBlock(r)) {
            c.hasFormula = true;
            c.formulaBytes = r.valueBlock;
            FormulaPlace place;
            // The origin comes from the document, not the context, because SetOrigin changes only
            // the document. With originRow 4, the cell in table row 2 is on sheet row 6, counted
            // from 0.
            place.cellRow = static_cast<int64_t>(doc_.originRow) + row->index;
            place.cellCol = static_cast<int64_t>(doc_.originCol) + r.column;
            place.originRow = doc_.originRow;
            place.originCol = doc_.originCol;
            place.codePage = ctx_.codePage;
            place.convertCharacter = ctx_.convertCharacter;
            c.formula = DecodeFormula(c.formulaBytes.data(), c.formulaBytes.size(), place);
            // The cell stays a formula, with its bytes and the tokens read before the error.
            if (!c.formula.complete) Anomaly("formula not decoded: " + c.formula.error);
        }
        // The font in force now, for a cell that gets no text; the first text record sets it
        // again.
        c.font = font_;
        c.colour = colour_;
        row->cells.push_back(std::move(c));
        cellOpen_ = true;
        cellHasText_ = false;
    }

    void Handle(const TableEndRecord&) {
        if (!table_ || table_->ended) return Anomaly("table end outside a table");
        CloseCell();
        table_->ended = true;
        EndTable();
    }

    // A row is complete when the next row, the table's end or another table
    // comes; a renderer takes it and it is dropped.
    void HandOverRow() {
        // Looks at the rows directly, because CurrentRow gives null once the table has ended and
        // the last row would be lost.
        if (!renderer_ || !table_ || table_->rows.empty()) return;
        renderer_->AddRow(doc_, doc_.tables.size() - 1, table_->rows.back());
        spare_ = std::move(table_->rows.back());
        // Leaves nothing behind, so a second call cannot hand over the same row twice.
        table_->rows.clear();
    }

    // Leaves the ended flag alone: it stays false for a table closed by another table or by Finish
    // instead of its own end record.
    void EndTable() {
        CloseCell();
        HandOverRow();
        if (renderer_) renderer_->EndTable(doc_, doc_.tables.size() - 1);
    }

    void Handle(const HiddenTextRecord& r) {
        // Marks the whole cell, and no later record takes the mark back. The value 0x80 is
        // accepted without effect; others are anomalies.
        if (r.Hidden()) {
            Cell* cell = CurrentCell();
            if (!cell) return Anomaly("hidden text outside a cell");
            cell->hidden = true;
        } else if (r.value != 0x80) {
            Anomaly("hidden-text value " + std::to_string(r.value));
        }
    }

    void CloseCell() {
        cellOpen_ = false;
        cellHasText_ = false;
    }

    // This and the context refer to members of the owning builder, which therefore must not be
    // copied or moved.
    Document& doc_;
    const BuildContext& ctx_;
    StreamRenderer* renderer_;
    bool begun_ = false;
    uint32_t rowCount_ = 0;
    std::optional<Row> spare_;
    // The last record of each slot, its storage reused.
    DecodedRecord decodedCell_, decodedText_, decodedFont_, decodedOther_;
    uint64_t bytes_ = 0;
    size_t index_ = 0;
    // The record being handled, for the anomalies it raises.
    struct RecordHeader {
        bool present = false;
        uint8_t kind = 0, subkind = 0;
        uint16_t count = 0;
        size_t length = 0;
    };
    RecordHeader record_;
    Table* table_ = nullptr;
    bool cellOpen_ = false;
    bool cellHasText_ = false;
    // Set for a header and a footer alike; footerOpen_ tells which, and means something only while
    // this is true.
    bool headerOpen_ = false;
    bool footerOpen_ = false;
    size_t section_ = 0;
    // An index, since the font list may move as it grows. Font and colour are not reset by a new
    // cell, row or table: they hold until the next record of their kind.
    int font_ = -1;
    std::optional<Colour> colour_;
};

DocumentBuilder::DocumentBuilder(const BuildContext& context, StreamRenderer* renderer) : context_(context) {
    doc_.codePage = context.codePage;
    doc_.originRow = context.originRow;
    doc_.originCol = context.originCol;
    doc_.originPage = context.originPage;
    // Made last, and from the members, not the parameter, because Impl keeps references to both.
    impl_ = std::make_unique<Impl>(doc_, context_, renderer);
}

// Defined here, where Impl is complete, as unique_ptr needs in order to delete it.
DocumentBuilder::~DocumentBuilder() = default;

// Formulas are decoded as their cells arrive, so those already added keep addresses worked out
// from the old origin.
void DocumentBuilder::SetOrigin(uint16_t row, uint16_t column, uint16_t page) {
    doc_.originRow = row;
    doc_.originCol = column;
    doc_.originPage = page;
}

void DocumentBuilder::Add(const host::Record& record) { impl_->Add(record, record.data.size()); }

void DocumentBuilder::Add(const host::RecordView& view) { impl_->Add(view, view.length); }

void DocumentBuilder::Begin() { impl_->Begin(); }

void DocumentBuilder::SetRenderer(StreamRenderer* renderer) { impl_->SetRenderer(renderer); }

uint64_t DocumentBuilder::ApproximateBytes() const { return impl_->Bytes() + sizeof(Document); }

Document DocumentBuilder::Finish() {
    impl_->Finish();
    // The document is moved out, which makes this the last call on the builder.
    return std::move(doc_);
}

Document BuildDocument(const host::RecordStream& records, const BuildContext& context) {
    DocumentBuilder builder(context);
    for (const host::Record& r : records) builder.Add(r);
    return builder.Finish();
}

}  // namespace vwks::doc
