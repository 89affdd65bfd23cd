// The record decoder and the document builder on hand-built record streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "document/document_builder.h"
#include "document/record_decoder.h"
#include "document/record_json.h"
#include "document/render.h"
#include "tool/record_makers.h"

namespace vwks::doc {
namespace {

namespace rec = test::rec;

TEST(RecordDecoder, EveryKindTheFilterWritesDecodesToItsOwnType) {
    struct Case {
        host::Record record;
        // The position of the expected type in the DecodedRecord variant, so reordering the
        // variant's types changes these numbers. A plain row and a break row share 12 and differ
        // in the name of their subkind.
        size_t alternative;
        const char* kindName;
        const char* subkindName;
    };
    const Case cases[] = {
        {rec::Text("ab"), 1, "OUT_TEXT", "text"},
        {rec::SectionMark(0xE0), 2, "OUT_SECTION_MARK", "section_mark"},
        {rec::Margins(480, 9120), 3, "OUT_PAGE", "margins"},
        {rec::VerticalMargins(400, 600), 4, "OUT_PAGE", "vertical_margins"},
        {rec::PageSize(true), 5, "OUT_PAGE", "page_size"},
        {rec::Colour(127, 63, 0), 6, "OUT_FONT", "colour"},
        {rec::Font("Courier", 500), 7, "OUT_FONT", "font"},
        {rec::Table({9, 9}, 3), 8, "OUT_TABLE", "table"},
        {rec::HeaderFooter(true, true), 9, "OUT_HEADER_FOOTER", "footer"},
        {rec::DateField(), 10, "OUT_FIELD", "field"},
        {rec::Cell({}), 11, "OUT_TABLE_ITEM", "cell"},
        {rec::Row(), 12, "OUT_TABLE_ITEM", "row"},
        {rec::Row(200, true), 12, "OUT_BREAK_ROW", "break_row"},
        {rec::TableEnd(), 13, "OUT_TABLE_ITEM", "table_end"},
        {rec::Hidden(true), 14, "OUT_ATTRIBUTE", "hidden_text"},
        {rec::LineStyle(3, {16, 16}, {16, 0}, 2), 15, "OUT_ATTRIBUTE", "line_style"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subkindName);
        DecodedRecord d = DecodeRecord(c.record);
        EXPECT_EQ(d.index(), c.alternative);
        EXPECT_EQ(KindName(c.record.kind), c.kindName);
        EXPECT_EQ(SubkindName(c.record.kind, c.record.subkind), c.subkindName);
    }
}

TEST(RecordDecoder, FieldsAreReadAtTheirOffsets) {
    // Three columns of different widths, so that a list read at the wrong offset or with the wrong
    // step gives other numbers.
    auto table = std::get<TableRecord>(DecodeRecord(rec::Table({9, 12, 0}, 7, u"Q1", false, 2, 0x8202)));
    EXPECT_EQ(table.columnCount, 3);
    // The widths follow 120 a unit plus 56: 9 gives 1080 + 56 = 1136 and 12 gives 1440 + 56 =
    // 1496. A width of 0 gives 1, not 56, and the builder's test below expects such a column to be
    // hidden.
    EXPECT_EQ(table.widths, (std::vector<uint16_t>{1136, 1496, 1}));
    EXPECT_EQ(table.defaultFormats[1], 0x8202);
    EXPECT_EQ(table.rowCount, 7);
    EXPECT_EQ(table.titleRows, 2);
    EXPECT_TRUE(table.hasPageName);
    // The name is kept as 16-bit units here; the document builder turns it into a string.
    EXPECT_EQ(table.pageName, (std::vector<uint16_t>{'Q', '1'}));
    EXPECT_EQ(table.edgeLines[0], 0);
    EXPECT_EQ(table.edgeLines[5], 2);

    // Nearly every field gets a value different from its neighbours, so a field read from another
    // one's place fails its check.
    rec::CellFields s;
    s.column = 4;
    s.span = 2;
    s.alignment = 3;
    s.isProtected = true;
    s.hasValue = true;
    s.value = 36525;
    s.formatWord = 0x0804;
    s.shaded = true;
    s.shade[0] = 255;
    s.lines[0] = 2;
    s.lines[3] = 4;
    // This bit comes back as CELL_FLAG_BOTTOM below. SampleStream uses 0x40 in the same field for
    // the top edge.
    s.ownEdges = 0x80;
    auto cell = std::get<CellRecord>(DecodeRecord(rec::Cell(s)));
    EXPECT_EQ(cell.column, 4);
    EXPECT_EQ(cell.span, 2);
    EXPECT_EQ(cell.alignment, 3);
    EXPECT_EQ(cell.kind, 0x43);
    ASSERT_TRUE(cell.value);
    EXPECT_EQ(*cell.value, 36525);
    EXPECT_EQ(cell.formatWord, 0x0804);
    ASSERT_TRUE(cell.shading);
    EXPECT_EQ(*cell.shading, (Colour{255, 0, 0}));
    // The maker's lines are in the order of the EDGE constants: index 0 is the left edge and index
    // 3 the bottom one.
    EXPECT_EQ(cell.lines[EDGE_LEFT], 2);
    EXPECT_EQ(cell.lines[EDGE_BOTTOM], 4);
    // Masked, so that other flags the record may carry do not matter to this check.
    EXPECT_EQ(cell.flags & CELL_FLAG_BOTTOM, CELL_FLAG_BOTTOM);

    auto style = std::get<LineStyleRecord>(DecodeRecord(rec::LineStyle(3, {16, 16}, {16, 0}, 2))).style;
    EXPECT_EQ(style.widths, (std::vector<uint16_t>{16, 16}));
    EXPECT_EQ(style.gaps, (std::vector<uint16_t>{16, 0}));
    // The total is the lines and the gaps together: 16 + 16 + 16 + 0 = 48.
    EXPECT_EQ(style.total, 48);
    EXPECT_EQ(style.kind, 2);
}

// A face ends at its first 0 or at the end of its field, whatever follows,
// and shows any byte outside printable ASCII as '?'; decoded into the
// storage of a longer face, it keeps nothing of that one.
TEST(RecordDecoder, FontFacesEndAtTheirZeroOrTheirField) {
    // Fills the face field to its last byte, which leaves no room for a closing 0, so the decoder
    // has to stop at the field's length.
    const std::string full(VWKS_FONT_FACE_BYTES, 'x');
    // The bytes given to the maker beside the face expected back. The third case passes its
    // length, 6, and has its literal in pieces, since a hex escape would otherwise take in the B
    // or the C after it. Its bytes 01, C8 and 7F each become one question mark.
    const struct {
        std::string bytes;
        std::string face;
    } cases[] = {
        {"Courier", "Courier"},
        {full + "yz", full},
        {std::string("A\x01" "B\xC8\x7F" "C", 6), "A?B??C"},
        {"", ""},
    };
    // Starts with the longest face there can be, so the first case, Courier, already has to
    // shorten what the storage holds.
    DecodedRecord reused = DecodeRecord(rec::Font(full, 500));
    for (const auto& c : cases) {
        host::Record r = rec::Font(c.bytes, 700);
        // A mark in the first byte after the field: a decoder that reads on past a full face would
        // bring the Z along.
        r.data[VWKS_FONT_FACE + VWKS_FONT_FACE_BYTES] = 'Z';
        EXPECT_EQ(std::get<FontRecord>(DecodeRecord(r)).face, c.face);
        DecodeRecordInto(r, reused);
        EXPECT_EQ(std::get<FontRecord>(reused).face, c.face);
        // The storage began with size 500, so 700 shows that the size was renewed together with
        // the face.
        EXPECT_EQ(std::get<FontRecord>(reused).size, 700);
    }
}

TEST(RecordDecoder, UnknownKindsWrongLengthsAndOverrunsAreReportedNotGuessed) {
    struct Case {
        host::Record record;
        const char* reasonPart;
    };
    // A cell record has 1090 bytes; cut to 1000 it is refused whole, although its first fields are
    // still there.
    host::Record shortCell = rec::Cell({});
    shortCell.data.resize(1000);
    // Three characters take 6 bytes at two bytes a unit, while a count of 5 asks for 10. Count and
    // length have to agree, or neither is believed.
    host::Record textCount = rec::Text("abc");
    textCount.count = 5;
    // The 16-bit field at 1034 now claims 2000, more than the 1090 bytes of the whole record,
    // though the record's own length is right. The check has to look inside the record.
    host::Record overrun = rec::Cell({});
    rec::Put16(overrun, 1034, 2000);
    // The column count is at offset 1. The record keeps its proper length, so it is the number 200
    // itself that gets it refused.
    host::Record wide = rec::Table({9}, 1);
    rec::Put16(wide, 1, 200);
    // A row record carries no counted data, so a count other than 0 is a sign of a wrong record.
    host::Record counted = rec::Row();
    counted.count = 1;
    const Case cases[] = {
        {rec::Make(0xAB, 0, 3), "not one the filter writes"},
        {rec::Make(0xDC, 9, 8), "not one the filter writes"},
        {shortCell, "1000 bytes (1090 expected)"},
        {textCount, "6 bytes (10 expected)"},
        {overrun, "overruns"},
        {wide, "200 columns"},
        {counted, "count 1"},
    };
    for (const Case& c : cases) {
        DecodedRecord d = DecodeRecord(c.record);
        ASSERT_TRUE(std::holds_alternative<UnknownRecord>(d)) << c.reasonPart;
        // Only a part of the reason is compared, which leaves the rest of its wording free to
        // change.
        EXPECT_NE(std::get<UnknownRecord>(d).reason.find(c.reasonPart), std::string::npos)
            << std::get<UnknownRecord>(d).reason;
    }
}

// One stream with every part the builder has to place: page setup, a header in three sections,
// fonts, line styles, and a table with a normal row and a break row. The order matters, because a
// record acts on what is open or selected when it arrives. The test below checks the result part
// by part, and the test of records seen in place uses the stream again, so a change here touches
// both.
host::RecordStream SampleStream() {
    // The cell with the most attributes: a number with its own format, colour and shading, and a
    // line on its top edge, set by index 2 of lines together with 0x40 in ownEdges.
    rec::CellFields number;
    number.column = 1;
    number.hasValue = true;
    number.value = 1234.5;
    number.numberText = "1234.5";
    number.formatWord = 0x8202;
    number.alignment = 3;
    number.shaded = true;
    number.shade[0] = 255;
    number.shade[1] = 255;
    number.lines[2] = 3;
    number.ownEdges = 0x40;

    // The label starts at column 0 and spans 2, so it reaches over column 1, where the number cell
    // starts. The builder is expected to keep both cells.
    rec::CellFields label;
    label.span = 2;

    // This cell stands in the column of width 0, and its text comes between the two hidden-text
    // records.
    rec::CellFields hidden;
    hidden.column = 2;

    return {
        rec::Margins(480, 9120),
        rec::VerticalMargins(400, 600),
        rec::PageSize(true),
        rec::HeaderFooter(false, true),
        rec::Text(u"Page \xFF02"),
        rec::SectionMark(0xE0),
        rec::Text("Budget"),
        rec::SectionMark(0x68),
        rec::DateField(),
        rec::Text(""),
        rec::HeaderFooter(false, false),
        rec::Font("Times New Roman bold italic", 600),
        rec::LineStyle(2, {16}, {0}, 5),
        rec::LineStyle(1, {4}, {0}, 1),
        rec::Table({9, 12, 0}, 2, u"Sheet <1>"),
        rec::Row(),
        rec::Cell(label),
        rec::Font("Courier", 500),
        rec::Text("A long label"),
        rec::Font("Times New Roman bold italic", 600),
        rec::Cell(number),
        rec::Colour(0, 0, 255),
        rec::Text("1,234.50"),
        rec::Row(200, true),
        rec::Cell({}),
        rec::Cell([] { rec::CellFields s; s.column = 1; return s; }()),
        rec::Cell(hidden),
        rec::Hidden(true),
        rec::Text("secret"),
        rec::Hidden(false),
        rec::TableEnd(),
        rec::Colour(0, 0, 0),
    };
}

TEST(DocumentBuilder, BuildsPageSetupHeaderTablesRowsAndCells) {
    // The message reads the first anomaly, which is there whenever the expectation fails.
    Document doc = BuildDocument(SampleStream(), BuildContext{});
    EXPECT_TRUE(doc.anomalies.empty()) << doc.anomalies[0].reason;

    // The margins are optional in the model, so their presence is asserted before they are read.
    ASSERT_TRUE(doc.page.horizontal);
    EXPECT_EQ(doc.page.horizontal->left, 480);
    EXPECT_EQ(doc.page.horizontal->rightEdge, 9120);
    EXPECT_EQ(doc.page.top, 400);
    EXPECT_EQ(doc.page.bottom, 600);
    EXPECT_TRUE(doc.page.landscape);

    ASSERT_TRUE(doc.header.present);
    EXPECT_FALSE(doc.footer.present);
    // The sections are left, centre and right, and a section mark moves on from one to the next.
    // The stream's first text is split in two: the letters become a text run and the unit FF02
    // after them a page number field.
    const auto& left = doc.header.sections[0];
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].text, "Page ");
    EXPECT_EQ(left[1].kind, FieldKind::PageNumber);
    ASSERT_EQ(doc.header.sections[1].size(), 1u);
    EXPECT_EQ(doc.header.sections[1][0].text, "Budget");
    ASSERT_EQ(doc.header.sections[2].size(), 1u);
    EXPECT_EQ(doc.header.sections[2][0].kind, FieldKind::Date);

    ASSERT_EQ(doc.fonts.size(), 2u);
    EXPECT_EQ(doc.fonts[0].family, "Times New Roman");
    EXPECT_TRUE(doc.fonts[0].bold);
    EXPECT_TRUE(doc.fonts[0].italic);
    // A font size is in fiftieths of a point: 600 / 50 = 12. The family and the two style flags
    // come from the words of the face name.
    EXPECT_EQ(doc.fonts[0].Points(), 12);
    EXPECT_EQ(doc.fonts[1].family, "Courier");
    EXPECT_FALSE(doc.fonts[1].bold);
    ASSERT_EQ(doc.lineStyles.size(), 2u);

    ASSERT_EQ(doc.tables.size(), 1u);
    // From here on the table is checked from the outside in: its name, columns and lines, then its
    // rows, then the cells of each row.
    const Table& t = doc.tables[0];
    EXPECT_TRUE(t.ended);
    EXPECT_EQ(t.pageName, "Sheet <1>");
    ASSERT_EQ(t.columns.size(), 3u);
    EXPECT_EQ(t.columns[0].width, 1136);
    EXPECT_TRUE(t.columns[2].hidden);
    EXPECT_EQ(t.gridLine, 1);
    EXPECT_EQ(t.borderLine, 2);
    // An index into doc.fonts. Times New Roman was the font selected when the table record came,
    // and it was also the first one seen.
    EXPECT_EQ(t.font, 0);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_FALSE(t.rows[0].breakBefore);
    EXPECT_EQ(t.rows[0].height, 216);
    EXPECT_TRUE(t.rows[1].breakBefore);
    // The break row brings a height of its own, and the flag sets it apart from the first row,
    // which has the default.
    EXPECT_TRUE(t.rows[1].ownHeight);
    EXPECT_EQ(t.rows[1].height, 296);

    const auto& r0 = t.rows[0].cells;
    ASSERT_EQ(r0.size(), 2u);
    EXPECT_EQ(r0[0].span, 2);
    // The text comes after the cell record, with a font record between them; it still belongs to
    // the cell that is open.
    EXPECT_EQ(r0[0].text, "A long label");
    EXPECT_EQ(r0[0].font, 1);  // the font selected after the cell record, before its text
    EXPECT_FALSE(r0[0].value);
    const Cell& n = r0[1];
    EXPECT_EQ(n.text, "1,234.50");
    ASSERT_TRUE(n.value);
    EXPECT_EQ(*n.value, 1234.5);
    EXPECT_FALSE(n.hasFormula);  // the number block is no formula
    // The cell's format word 0x8202 is described in the same way as in the
    // FormatWordsDescribeTheirKind test: fixed, with 2 decimals.
    EXPECT_EQ(n.format.kind, FormatKind::Fixed);
    EXPECT_EQ(n.format.decimals, 2);
    EXPECT_EQ(n.alignment, 3);
    ASSERT_TRUE(n.shading);
    EXPECT_EQ(*n.shading, (Colour{255, 255, 0}));
    EXPECT_EQ(n.edges[EDGE_TOP].line, 3);
    // An edge counts as coming from attributes where the cell's ownEdges bit is set. The cell set
    // that bit for the top and not for the left.
    EXPECT_TRUE(n.edges[EDGE_TOP].fromAttributes);
    EXPECT_FALSE(n.edges[EDGE_LEFT].fromAttributes);
    ASSERT_TRUE(n.colour);
    // The blue record stands between the cell record and its text, so it colours this cell and its
    // one run. The black one at the end of the stream comes after the table and changes nothing
    // here.
    EXPECT_EQ(*n.colour, (Colour{0, 0, 255}));
    ASSERT_EQ(n.runs.size(), 1u);
    EXPECT_EQ(n.runs[0].colour, n.colour);

    const auto& r1 = t.rows[1].cells;
    ASSERT_EQ(r1.size(), 3u);
    // A cell record with no text after it still makes a cell, so the row keeps its three places.
    EXPECT_TRUE(r1[0].Empty());
    EXPECT_TRUE(r1[2].hidden);
    EXPECT_EQ(r1[2].text, "secret");  // the model keeps it; renderers hide it
}

TEST(DocumentBuilder, FontsAndColoursGoToTheCellTheyBelongTo) {
    // A blank's font record stands before its cell record; a content cell's
    // font stands after its cell record, before its text; the colour record
    // follows the cell record in both cases.
    host::RecordStream s = {
        rec::Font("Courier", 500),
        rec::Table({9, 9, 9}, 1),
        rec::Row(),
        rec::Font("Arial bold", 500),
        rec::Cell({}),
        rec::Colour(255, 0, 0),
        rec::Font("Roman", 500),
        rec::Cell([] { rec::CellFields c; c.column = 1; return c; }()),
        rec::Font("Univers", 700),
        rec::Text("x"),
        rec::Font("Roman", 500),
        rec::Cell([] { rec::CellFields c; c.column = 2; return c; }()),
        rec::TableEnd(),
    };
    // The trace: Arial is selected when the blank cell comes, and the red record follows that
    // cell. Roman is selected when the second cell comes, but Univers replaces it before the x.
    // The third cell is blank and takes Roman, selected just before it.
    Document doc = BuildDocument(s, BuildContext{});
    // at() throws when a table or row is missing, so the test fails cleanly instead of reading
    // past the end of a vector.
    const auto& cells = doc.tables.at(0).rows.at(0).cells;
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(doc.fonts[cells[0].font].family, "Arial");
    EXPECT_EQ(*cells[0].colour, (Colour{255, 0, 0}));
    EXPECT_EQ(doc.fonts[cells[1].font].family, "Univers");
    EXPECT_EQ(doc.fonts[cells[1].font].size, 700);
    EXPECT_EQ(doc.fonts[cells[2].font].family, "Roman");
}

// Each face and size is one entry of the document's fonts, found again when
// it comes back; a shorter face after a longer one is not left with its tail.
TEST(DocumentBuilder, EachFaceAndSizeIsOneFontFoundAgainWhenItReturns) {
    // Each cell record goes into the stream right after its font and has no text, so it takes the
    // font that stands before it.
    auto cellAt = [](uint8_t column) {
        rec::CellFields c;
        c.column = column;
        return rec::Cell(c);
    };
    host::RecordStream s = {rec::Table({9, 9, 9, 9, 9}, 1), rec::Row()};
    // Five records with three different pairs of face and size: the last two repeat the second and
    // the first. The third has the first one's face at another size and must become an entry of
    // its own.
    const std::pair<const char*, uint16_t> fonts[] = {
        {"Times New Roman bold", 500}, {"Roman", 500}, {"Times New Roman bold", 600},
        {"Roman", 500}, {"Times New Roman bold", 500},
    };
    for (uint8_t i = 0; i < std::size(fonts); ++i) {
        s.push_back(rec::Font(fonts[i].first, fonts[i].second));
        s.push_back(cellAt(i));
    }
    s.push_back(rec::TableEnd());
    Document doc = BuildDocument(s, BuildContext{});
    ASSERT_EQ(doc.fonts.size(), 3u);
    EXPECT_EQ(doc.fonts[0].face, "Times New Roman bold");
    EXPECT_EQ(doc.fonts[0].family, "Times New Roman");
    EXPECT_TRUE(doc.fonts[0].bold);
    EXPECT_EQ(doc.fonts[1].face, "Roman");
    EXPECT_FALSE(doc.fonts[1].bold);
    EXPECT_EQ(doc.fonts[2].size, 600);
    std::vector<int> used;
    // The cells hold indexes into doc.fonts. A font that returns gives its old index, so the
    // numbers go 0, 1, 2 and back through 1 to 0.
    for (const Cell& c : doc.tables.at(0).rows.at(0).cells) used.push_back(c.font);
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 1, 0}));
}

TEST(DocumentBuilder, TextSplitInPiecesJoinsAndHeaderSectionsFollowTheMarks) {
    // 600 letters, cut at 545 into pieces of 545 and 55, which arrive as two text records for one
    // cell.
    std::string longText(600, 'x');
    host::RecordStream s = {
        rec::HeaderFooter(true, true),
        rec::Text("left"),
        rec::SectionMark(0x68),  // a double bar: straight to the right section
        rec::Text("right"),
        rec::Text(""),
        rec::HeaderFooter(true, false),
        rec::Table({9}, 1),
        rec::Row(),
        rec::Cell({}),
        rec::Text(longText.substr(0, 545)),
        rec::Text(longText.substr(545)),
        rec::TableEnd(),
    };
    Document doc = BuildDocument(s, BuildContext{});
    EXPECT_TRUE(doc.anomalies.empty());
    EXPECT_EQ(doc.footer.sections[0][0].text, "left");
    // The 0x68 mark came while the left section was open and passed over the centre, which
    // therefore stays empty.
    EXPECT_TRUE(doc.footer.sections[1].empty());
    EXPECT_EQ(doc.footer.sections[2][0].text, "right");
    const Cell& c = doc.tables[0].rows[0].cells[0];
    EXPECT_EQ(c.text, longText);
    // Font and colour do not change between the two pieces, so they join in one run, not two.
    EXPECT_EQ(c.runs.size(), 1u);
}

TEST(DocumentBuilder, RecordsThatCannotBePlacedAreKeptAsAnomalies) {
    host::RecordStream s = {
        rec::Text("stray"),                  // 0: text before any cell
        rec::Make(0xAB, 1, 4),               // 1: unknown kind
        rec::Row(),                          // 2: row outside a table
        rec::SectionMark(0xE0),              // 3: mark outside a header
        rec::Table({9}, 1),                  // 4
        rec::Cell({}),                       // 5: cell before any row
        rec::Row(),                          // 6
        rec::Cell([] { rec::CellFields c; c.column = 5; return c; }()),  // 7: past the columns
        rec::Hidden(false),                  // 8: fine
    };
    Document doc = BuildDocument(s, BuildContext{});
    std::vector<size_t> records;
    for (const Anomaly& a : doc.anomalies) records.push_back(a.record);
    // Records 4, 6 and 8 are placed and give no anomaly. The last entry, 9, is no record: it is
    // the number of records in the stream, used for the table that is still open at its end.
    EXPECT_EQ(records, (std::vector<size_t>{0, 1, 2, 3, 5, 7, 9}));
    EXPECT_EQ(doc.anomalies[1].kind, 0xAB);
    // For an unknown record the anomaly keeps the kind and the length, so that a reader can find
    // it again in the stream.
    EXPECT_EQ(doc.anomalies[1].length, 4u);
    EXPECT_NE(doc.anomalies.back().reason.find("not ended"), std::string::npos);
}

TEST(DocumentBuilder, FormulaCellsAreDecodedAgainstTheirOwnPlace) {
    // A cell at table row 1, column 2 of a range starting at sheet C5; its
    // formula refers to the cell one row up and one column left (relative),
    // and to the range's first cell (absolute).
    std::vector<uint8_t> f = {0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x43, 0, 0, 0, 0};
    // The row is not a field of the cell: the two row records in the stream below put the cell in
    // table row 1.
    rec::CellFields s;
    s.column = 2;
    s.hasValue = true;
    s.value = 3;
    s.valueBlock = f;
    host::RecordStream stream = {rec::Table({9, 9, 9}, 2), rec::Row(), rec::Row(), rec::Cell(s), rec::TableEnd()};
    BuildContext ctx;
    // Zero-based, so row 4 and column 2 are C5. Table row 1 and column 2 then make the cell E6 on
    // the sheet: one row up and one column left of that is D5, and the range's first cell is $C$5.
    ctx.originRow = 4;
    ctx.originCol = 2;
    Document doc = BuildDocument(stream, ctx);
    const Cell& c = doc.tables[0].rows[1].cells[0];
    ASSERT_TRUE(c.hasFormula);
    // complete is checked beside the text, as a formula decoded in part could still have some
    // text.
    EXPECT_TRUE(c.formula.complete);
    EXPECT_EQ(c.formula.text, "D5+$C$5");
}

TEST(DisplayFormats, FormatWordsDescribeTheirKind) {
    struct Case {
        uint16_t word;
        FormatKind kind;
        uint8_t decimals;
    };
    // For the number kinds the low four bits are the decimals: 0x8202 has 2, and 0xA452 also has
    // 2, whatever its 5 says. Dates, times and texts report 0 even where these bits are set:
    // 0x0804 is a date and 0x0806 a time, with no decimals. The blank format keeps its 3.
    const Case cases[] = {
        {0x0000, FormatKind::General, 0},   {0x8100, FormatKind::Fixed, 0},
        {0x8202, FormatKind::Fixed, 2},     {0x4702, FormatKind::Scientific, 2},
        {0xA452, FormatKind::Currency, 2},  {0x8302, FormatKind::Percent, 2},
        {0x8652, FormatKind::Comma, 2},     {0x0804, FormatKind::Date, 0},
        {0x080B, FormatKind::Date, 0},      {0x0806, FormatKind::Time, 0},
        {0x080C, FormatKind::Time, 0},      {0x1900, FormatKind::Text, 0},
        {0x0003, FormatKind::Blank, 3},     {0x0D00, FormatKind::Bar, 0},
    };
    for (const Case& c : cases) {
        DisplayFormat f = DescribeFormat(c.word);
        EXPECT_EQ(f.kind, c.kind) << std::hex << c.word;
        EXPECT_EQ(f.decimals, c.decimals) << std::hex << c.word;
    }
}

TEST(CellNames, ColumnsRunFromAToZThenAA) {
    EXPECT_EQ(ColumnName(0), "A");
    EXPECT_EQ(ColumnName(25), "Z");
    EXPECT_EQ(ColumnName(26), "AA");
    EXPECT_EQ(ColumnName(255), "IV");
    // The column comes first and both numbers are zero-based: column 1 is B and row 2 is shown as
    // 3.
    EXPECT_EQ(CellName(1, 2), "B3");
}

}  // namespace
}  // namespace vwks::doc

namespace vwks::doc {
namespace {

// Records of every kind with random bytes, random lengths and random
// counts, in random order.
class ArbitraryStreams {
public:
    // A xorshift generator: three shifts, each mixed back into the state. It has no outside source
    // of chance, so each run of the tests sees the same streams and a failure can be repeated. The
    // state must not be 0, because 0 would stay 0.
    uint64_t Next() {
        seed_ ^= seed_ << 13;
        seed_ ^= seed_ >> 7;
        seed_ ^= seed_ << 17;
        return seed_;
    }

    // Goes on from the state the last call left, so calls on one object give different streams.
    // Whoever draws another number in between, as the tests do for the origins, shifts the streams
    // that follow.
    host::RecordStream Stream() {
        // The lengths are held in bytes, so those above 255 do not fit here. The three records
        // concerned have 0 in the table and get 453, 878 or 1090 in the loop; text gets a length
        // from its count.
        const uint8_t kinds[][3] = {  // kind, subkind, length
            {0x00, 0, 0},   {0xC1, 0, 5},   {0xD0, 1, 9},   {0xD0, 5, 4},    {0xD0, 11, 113}, {0xD1, 0, 3},
            {0xD1, 1, 0},   {0xD2, 11, 0},  {0xD5, 0, 8},   {0xD5, 2, 8},    {0xD8, 0, 128},  {0xDC, 0, 0},
            {0xDC, 1, 8},   {0xDC, 2, 0},   {0xDD, 3, 8},   {0xFD, 4, 1},    {0xFD, 22, 159}, {0x7E, 3, 7},
        };
        auto next = [this]() { return Next(); };
        host::RecordStream stream;
        for (int i = 0; i < 300; ++i) {
            const auto& k = kinds[next() % std::size(kinds)];
            size_t length = k[2];
            if (k[0] == 0xD1 && k[1] == 1) length = 453;
            if (k[0] == 0xD2) length = 878;
            if (k[0] == 0xDC && k[1] == 0) length = 1090;
            uint16_t count = 0;
            if (k[0] == 0x00) {
                count = static_cast<uint16_t>(next() % 700);
                // Two bytes a character keep count and length in agreement, up to 699 characters
                // and 1398 bytes.
                length = 2u * count;
            }
            // About one record in sixteen gets a length between 0 and 1199 while its count stays
            // as it was, which sends it down the decoder's paths for wrong lengths.
            if (next() % 16 == 0) length = next() % 1200;  // a wrong length now and then
            host::Record r = test::rec::Make(k[0], k[1], length, count);
            for (uint8_t& b : r.data) b = static_cast<uint8_t>(next());
            // Keep table and cell records mostly sane, so rows and cells form.
            if (k[0] == 0xD2 && length == 878 && next() % 4 != 0) test::rec::Put16(r, 1, static_cast<uint16_t>(next() % 65));
            // Random bytes alone would make the value length at 1034 and the column at byte 1 too
            // large in nearly all cells. In three of four they are cut to below 60 and below 8;
            // the rest stay random and test the refusals.
            if (k[0] == 0xDC && k[1] == 0 && length == 1090 && next() % 4 != 0) {
                test::rec::Put16(r, 1034, static_cast<uint16_t>(next() % 60));
                r.data[1] = static_cast<uint8_t>(next() % 8);
            }
            stream.push_back(std::move(r));
        }
        return stream;
    }

private:
    // Must not be 0, for the reason given at Next.
    uint64_t seed_ = 0x9E3779B97F4A7C15ull;
};

// The model places what it can, keeps the rest as anomalies, and the
// renderers write every document they are given.
TEST(DocumentBuilder, ArbitraryRecordsNeverBreakTheModelOrTheRenderers) {
    ArbitraryStreams streams;
    size_t cells = 0, formulas = 0;
    for (int round = 0; round < 40; ++round) {
        const host::RecordStream stream = streams.Stream();
        BuildContext ctx;
        // Any 16-bit origin may come up, so relative references in the random formulas are worked
        // out near both ends of the number range too.
        ctx.originRow = static_cast<uint16_t>(streams.Next());
        ctx.originCol = static_cast<uint16_t>(streams.Next());
        Document doc = BuildDocument(stream, ctx);
        // Records that cannot be placed count too, so none drops out unseen.
        EXPECT_EQ(doc.recordCount, stream.size());
        for (const Table& t : doc.tables)
            for (const Row& row : t.rows)
                for (const Cell& c : row.cells) {
                    ++cells;
                    formulas += c.hasFormula ? 1 : 0;
                }
        RenderOptions options;
        EXPECT_FALSE(RenderHtml(doc, options).empty());
        EXPECT_FALSE(RenderJson(doc, options).empty());
        // The result is not looked at; the point is that the call returns for whatever the
        // document holds.
        RenderCsv(doc, options);
        EXPECT_FALSE(RenderText(doc, options).empty());
    }
    // The checks above would also pass if the random streams built no cells. These floors show
    // that the cell and formula code was reached.
    EXPECT_GT(cells, 100u);
    EXPECT_GT(formulas, 50u);
}

// A record seen in place holds only during its sink call: each view here
// is shown bytes that are overwritten and freed as soon as Add returns, as
// the host's buffer is zeroed and refilled. The document must be the one
// the same records give when kept.
TEST(DocumentBuilder, RecordsSeenInPlaceBuildWhatKeptRecordsBuild) {
    ArbitraryStreams streams;
    // The sample covers the well-formed path, and the eight random streams cover records that are
    // refused or kept as anomalies.
    std::vector<host::RecordStream> cases = {SampleStream()};
    for (int round = 0; round < 8; ++round) cases.push_back(streams.Stream());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const host::RecordStream& stream = cases[i];
        BuildContext ctx;
        ctx.originRow = static_cast<uint16_t>(streams.Next());
        ctx.originCol = static_cast<uint16_t>(streams.Next());
        DocumentBuilder builder(ctx);
        for (const host::Record& r : stream) {
            // A buffer of its own for each record, with one byte more than the data, so an empty
            // record has memory behind it too.
            auto bytes = std::make_unique<uint8_t[]>(r.data.size() + 1);
            std::copy(r.data.begin(), r.data.end(), bytes.get());
            host::RecordView view;
            view.kind = r.kind;
            view.subkind = r.subkind;
            view.count = r.count;
            view.length = static_cast<uint16_t>(r.data.size());
            view.data = bytes.get();
            builder.Add(view);
            // Overwritten before the buffer is freed, so that a pointer kept by the builder shows
            // up as a wrong document even where reading freed memory would go unnoticed.
            std::fill_n(bytes.get(), r.data.size() + 1, uint8_t{0xA5});
        }
        // Called after the last Add: the builder hands over the finished document here.
        const Document seen = builder.Finish();
        const Document kept = BuildDocument(stream, ctx);
        // Two empty documents would be equal too, so at least one record must have been counted.
        EXPECT_GT(seen.recordCount, 0u);
        // The documents are compared by what they render to. Both come from the same records and
        // the same origin, so a difference points to the way the records were passed in.
        EXPECT_EQ(RenderJson(seen, RenderOptions{}), RenderJson(kept, RenderOptions{}));
        EXPECT_EQ(RenderHtml(seen, RenderOptions{}), RenderHtml(kept, RenderOptions{}));
    }
}

TEST(RecordJson, ARecordSeenInPlaceIsWrittenWithItsFieldsOrItsBytes) {
    rec::CellFields number;
    number.hasValue = true;
    number.value = 2.5;
    number.numberText = "2.5";
    host::Record cell = rec::Cell(number);
    host::Record unknown = rec::Make(0xAB, 1, 3);
    // Replaces the three bytes by known ones; the number of bytes stays what Make was asked for.
    unknown.data = {0x01, 0xFE, 0x7F};
    // The view borrows the record's bytes, so the record has to live until the line is written.
    // Both records here are locals of the test.
    auto viewOf = [](const host::Record& r) {
        host::RecordView v;
        v.kind = r.kind;
        v.subkind = r.subkind;
        v.count = r.count;
        v.length = static_cast<uint16_t>(r.data.size());
        v.data = r.data.data();
        return v;
    };
    // The index is the caller's number, written as it is given. A record that decodes is shown by
    // its fields, and the raw bytes under data are then left out.
    const std::string cellLine = RecordJsonLine(4, viewOf(cell));
    EXPECT_NE(cellLine.find("\"index\":4,\"kind\":\"OUT_TABLE_ITEM\",\"subkind\":\"cell\",\"count\":0,\"length\":1090"),
              std::string::npos) << cellLine;
    EXPECT_NE(cellLine.find("\"value\":2.5"), std::string::npos) << cellLine;
    EXPECT_EQ(cellLine.find("\"data\""), std::string::npos) << cellLine;
    const std::string unknownLine = RecordJsonLine(0, viewOf(unknown));
    EXPECT_NE(unknownLine.find("\"length\":3"), std::string::npos) << unknownLine;
    // A record of unknown kind has no fields to show, so its bytes are written as two lower-case
    // hex digits each: 01, FE and 7F become 01fe7f.
    EXPECT_NE(unknownLine.find("\"data\":\"01fe7f\""), std::string::npos) << unknownLine;
}

}  // namespace
}  // namespace vwks::doc
