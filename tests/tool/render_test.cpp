// The renderers on a document built from hand-made records.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "document/document_builder.h"
#include "document/render.h"
#include "host/sha256.h"
#include "tool/record_makers.h"

namespace vwks::doc {
namespace {

namespace rec = test::rec;

// Renders one awkward document as HTML, CSV, text and JSON and checks how each format escapes,
// aligns or orders it. The document is made from hand-built records through BuildDocument, anew
// for each call, so no test can disturb another. Its cells start from a default cell placed in a
// column and then change the fields that matter. The last test checks the SHA-256 and Base64
// helpers that the HTML policy test relies on.
rec::CellFields At(uint8_t column) {
    rec::CellFields s;
    s.column = column;
    return s;
}

// Labels, names and page names holding markup; a formula; a hidden cell; a
// shaded, spanned and protected cell; numbers that begin with a minus.
Document Hostile() {
    rec::CellFields number = At(1);
    number.hasValue = true;
    number.value = -5;
    // Repeats the value as text for the number block, which would otherwise say "0".
    number.numberText = "-5";
    number.alignment = 3;
    rec::CellFields formula = At(2);
    formula.hasValue = true;
    formula.value = 3;
    // Given as raw bytes because the default block holds a plain number. The HTML and JSON tests
    // expect it to read back as $A$1+2.
    formula.valueBlock = {0x43, 0, 0, 0, 0, 0x01, 0x1E, 0, 0, 0, 0, 0, 0, 0, 0x40, 1, 0, '2'};
    rec::CellFields spanned = At(0);
    // Covers columns A and B, so the next cell in that row is placed in column 2.
    spanned.span = 2;
    spanned.shaded = true;
    spanned.shade[1] = 127;
    spanned.isProtected = true;
    spanned.alignment = 2;
    // Order carries the meaning: a text belongs to the cell or header opened before it, and the
    // Hidden pair encloses the text it hides. The four Row records match the 4 announced by Table.
    host::RecordStream s = {
        rec::HeaderFooter(false, true),
        rec::Text("<b>&head</b>"),
        rec::Text(""),
        rec::HeaderFooter(false, false),
        rec::Table({9, 9, 9}, 4, u"<i>'P'&</i>"),
        rec::Row(),
        rec::Cell(At(0)),
        rec::Text("<script>alert(\"x\")</script> & co"),
        rec::Cell(number),
        rec::Text("-5"),
        rec::Cell(formula),
        rec::Text("3"),
        rec::Row(),
        rec::Cell(At(0)),
        rec::Text("=HYPERLINK(\"http://x\")"),
        rec::Cell(At(1)),
        rec::Text("+1"),
        rec::Cell(At(2)),
        rec::Text("a,\"b\""),
        rec::Row(),
        rec::Cell(At(0)),
        rec::Text("-minus"),
        rec::Cell(At(1)),
        rec::Text("@sum"),
        rec::Cell(At(2)),
        rec::Hidden(true),
        rec::Text("secret"),
        rec::Hidden(false),
        rec::Row(),
        rec::Cell(spanned),
        rec::Text("Centred title"),
        rec::Cell(At(2)),
        rec::TableEnd(),
    };
    Document doc = BuildDocument(s, BuildContext{});
    doc.source = "evil<\"name\">.wks";
    return doc;
}

TEST(HtmlRenderer, EveryTextFromTheFileIsEscaped) {
    const std::string html = RenderHtml(Hostile(), RenderOptions{});
    // Searched without the closing bracket, so a script tag with attributes would be caught too.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co"), std::string::npos);
    EXPECT_NE(html.find("<caption>&lt;i&gt;&#39;P&#39;&amp;&lt;/i&gt;</caption>"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;&amp;head&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(html.find("<title>evil&lt;&quot;name&quot;&gt;.wks</title>"), std::string::npos);
    EXPECT_NE(html.find("title=\"=$A$1+2\""), std::string::npos);
    EXPECT_EQ(html.find("secret"), std::string::npos) << "a hidden cell's content is not written";
}

TEST(HtmlRenderer, ThePolicyAllowsExactlyThePagesOwnStyleSheet) {
    const std::string html = RenderHtml(Hostile(), RenderOptions{});
    const size_t open = html.find("<style>");
    const size_t close = html.find("</style>");
    ASSERT_NE(open, std::string::npos);
    // Skips the seven characters of "<style>" and stops before the closing tag. A browser hashes
    // exactly this text, so one extra space or newline would make it refuse the sheet.
    const std::string style = html.substr(open + 7, close - open - 7);
    const auto digest = Sha256(style);
    // The policy takes Base64 of the raw digest bytes, not of their hex form.
    const std::string policy = "default-src 'none'; style-src 'sha256-" + Base64(digest.data(), digest.size()) + "'";
    EXPECT_NE(html.find("http-equiv=\"Content-Security-Policy\" content=\"" + policy), std::string::npos);
    // The hash admits the style element but not style attributes, so the looks of a cell must come
    // from the sheet.
    EXPECT_EQ(html.find(" style="), std::string::npos) << "no style attributes";
    EXPECT_EQ(html.find("http"), html.find("http-equiv")) << "nothing external";
    EXPECT_NE(html.find("colspan=\"2\""), std::string::npos);
    // The shade's middle byte, 127, is 7F in hex.
    EXPECT_NE(html.find("background-color:#007F00"), std::string::npos);
}

TEST(CsvRenderer, LabelsThatWouldRunAsFormulasGetAnApostrophe) {
    // The apostrophe goes inside the quotes, and inner quotes are doubled. The label -minus is
    // guarded while the number -5 is not, and the formula gives its value, 3. The spanned title
    // leaves an empty field for column B, so each line keeps three fields.
    const std::string csv = RenderCsv(Hostile(), RenderOptions{});
    EXPECT_EQ(csv,
              "\"<script>alert(\"\"x\"\")</script> & co\",-5,3\r\n"
              "\"'=HYPERLINK(\"\"http://x\"\")\",'+1,\"a,\"\"b\"\"\"\r\n"
              "'-minus,'@sum,secret\r\n"
              "Centred title,,\r\n");
    // The values are data, a hidden cell's included; the worksheet's view
    // shows the hidden cell as nothing.
    RenderOptions shown;
    shown.csvValues = CsvValues::Shown;
    EXPECT_NE(RenderCsv(Hostile(), shown).find("\r\n'-minus,'@sum,\r\n"), std::string::npos);
}

TEST(CsvRenderer, TheGuardCanBeTurnedOffAndPagesChosen) {
    RenderOptions options;
    options.csvGuard = false;
    const std::string csv = RenderCsv(Hostile(), options);
    EXPECT_NE(csv.find("\"=HYPERLINK(\"\"http://x\"\")\",+1,"), std::string::npos);
    EXPECT_NE(csv.find("-minus,@sum,"), std::string::npos);
    // The document has one page, so asking for page 2 gives an empty result, without even a line
    // end.
    options.pages.ranges = {{2, 2}};
    EXPECT_EQ(RenderCsv(Hostile(), options), "");
}

TEST(CsvGuard, TriggersAtTheFirstCharacterOnly) {
    for (const char* t : {"=1", "+1", "-1", "@x", "\tx", "\rx"}) EXPECT_TRUE(NeedsCsvGuard(t)) << t;
    // A space or an apostrophe in front is enough to need no guard. The function sees text alone,
    // so sparing numbers such as -5 is left to the renderer.
    for (const char* t : {"", "a=1", " =1", "'=1", "1-2"}) EXPECT_FALSE(NeedsCsvGuard(t)) << t;
}

TEST(TextRenderer, AlignsCellsUnderTheirColumns) {
    const std::string text = RenderText(Hostile(), RenderOptions{});
    EXPECT_NE(text.find("Page 1: <i>'P'&</i>\n"), std::string::npos);
    EXPECT_NE(text.find("header: <b>&head</b> |  |"), std::string::npos);
    // Column B is 9 wide, right aligned; the spanned title is centred over A and B.
    EXPECT_NE(text.find("|        -5 |"), std::string::npos) << text;
    // The newline in front ties the match to the row number at the start of a line, not to a 4
    // inside a cell.
    const size_t row4 = text.find("\n4 | ");
    ASSERT_NE(row4, std::string::npos) << text;
    const std::string line = text.substr(row4 + 1, text.find('\n', row4 + 1) - row4 - 1);
    // Text aligned to the left would start at 4, right after "4 | ", so a start beyond 14 shows
    // the padding.
    EXPECT_GT(line.find("Centred title"), 4u + 10u) << "centred over the two columns: " << line;
    EXPECT_EQ(text.find("secret"), std::string::npos);
}

TEST(JsonRenderer, KeysComeInTheDocumentedOrder) {
    const std::string text = RenderJson(Hostile(), RenderOptions{});
    // ordered_json keeps the keys as written; the plain json type sorts them and would hide a
    // change of order.
    const auto j = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"schema", "source", "version", "format_id", "code_page",
                                              "formulas", "origin", "named_ranges", "tables", "page_setup",
                                              "header", "footer", "fonts", "line_styles", "styles",
                                              "anomalies", "anomaly_count", "record_count"}));
    const auto& cell = j["tables"][0]["rows"][0]["cells"][2];
    EXPECT_EQ(cell["address"], "C1");
    // The JSON text has no leading equals sign, while the HTML title puts one in front.
    EXPECT_EQ(cell["formula"]["text"], "$A$1+2");
    EXPECT_EQ(cell["formula"]["tokens"][0]["role"], "cell");
    // A cell stores an index into the document's list of styles, not the style itself.
    auto styleOf = [&j](const nlohmann::ordered_json& c) { return j["styles"][c["style"].get<size_t>()]; };
    EXPECT_EQ(styleOf(j["tables"][0]["rows"][3]["cells"][0])["shading"], "#007F00");
    EXPECT_EQ(styleOf(j["tables"][0]["rows"][2]["cells"][2])["hidden"], true);
    EXPECT_EQ(styleOf(j["tables"][0]["rows"][0]["cells"][0])["hidden"], false);
    EXPECT_EQ(RenderJson(Hostile(), RenderOptions{}), text) << "the same document gives the same text";
}

TEST(Sha256, KnownDigests) {
    auto hex = [](std::string_view s) {
        auto d = Sha256(s);
        std::string out;
        for (uint8_t b : d) {
            static const char* h = "0123456789abcdef";
            out += h[b >> 4];
            out += h[b & 15];
        }
        return out;
    };
    EXPECT_EQ(hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes leave no room in a 64-byte block for the padding byte and the eight-byte
    // length, so a second block is needed. The 1000 bytes below fill 15 blocks and leave 40 over.
    EXPECT_EQ(hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hex(std::string(1000, 'a')), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    const uint8_t bytes[] = {'M', 'a', 'n'};
    // Three bytes fill four characters exactly; two need one "=" and one needs two.
    EXPECT_EQ(Base64(bytes, 3), "TWFu");
    EXPECT_EQ(Base64(bytes, 2), "TWE=");
    EXPECT_EQ(Base64(bytes, 1), "TQ==");
}

}  // namespace
}  // namespace vwks::doc
