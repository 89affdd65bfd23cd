// The HTML pages in a real browser: tables, cells, spans, colours and widths
// are what the document says, the page's own style sheet passes its policy,
// and markup from the file shows as text. Screenshots are kept in
// test-artifacts/ beside the test program.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "support/worksheet_builder.h"
#include "tool/browser.h"
#include "tool/program.h"

namespace vwks::test {
namespace {

using Json = nlohmann::json;

// Checks converted worksheets in a live Chromium. The on-screen tests take a sample or build a
// worksheet, convert it with the command-line tool to HTML and to JSON, open the HTML, and compare
// what the page's elements and computed styles report with the JSON or with the values put in. The
// InBrowser fixture shares one browser and one scratch directory among the tests, and
// OpenConverted loads a new page for each worksheet. The print test instead runs a separate
// Chromium per worksheet to make a PDF, then reads it with pdfinfo and pdftotext.
const std::string kFilterEnv = std::string("VWKS_FILTER=") + VWKS_FILTER_PATH;

ProgramResult Convert(const std::string& in, const std::string& out) {
    return RunProgram({VWKS_TOOL_PATH, "convert", in, "-o", out}, {kFilterEnv, "SOURCE_DATE_EPOCH=1700000000"});
}

// Cells a table shows: those that cover at least one visible column, the
// runs of blank cells included.
size_t VisibleCells(const Json& table) {
    size_t n = 0;
    auto visible = [&table](size_t column) {
        return column < table["columns"].size() && !table["columns"][column]["hidden"].get<bool>();
    };
    for (const Json& row : table["rows"]) {
        for (const Json& cell : row["cells"]) {
            size_t first = cell["column"], span = std::max<size_t>(cell["span"].get<size_t>(), 1);
            // A cell counts once however many columns it spans, hence the break; a span of 0 was
            // raised to 1 above. With column 4 hidden, a cell at column 3 spanning 2 adds one, and
            // a cell at column 4 spanning 1 adds none.
            for (size_t c = first; c < first + span; ++c) {
                if (visible(c)) {
                    ++n;
                    break;
                }
            }
        }
        for (const Json& run : row["blanks"]) {
            // A run holds its first and last column, both included, and each visible column in it
            // is a cell of its own: 2 to 4 with column 4 hidden adds two.
            for (size_t c = run[0].get<size_t>(); c <= run[1].get<size_t>(); ++c) n += visible(c) ? 1 : 0;
        }
    }
    return n;
}

// A unit is 1/1200 inch and a CSS pixel 1/96 inch, so 600 units make 48 pixels.
double Px(double units) { return units * 96.0 / 1200.0; }

// Turns "#1A2B3C" into "rgb(26, 43, 60)", the form getComputedStyle reports; offsets 1, 3 and 5
// step over the #.
std::string Rgb(const std::string& hex) {
    auto part = [&](size_t at) { return std::to_string(std::stoi(hex.substr(at, 2), nullptr, 16)); };
    return "rgb(" + part(1) + ", " + part(3) + ", " + part(5) + ")";
}

// The browser is started once for the suite and held in static members, since gtest makes a new
// fixture object for each test.
class InBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string path = Browser::Find();
        if (path.empty()) return;
        scratch_ = new ScratchDir();
        browser_ = new Browser(path);
        if (!browser_->Start(*scratch_ / "profile")) {
            // The null pointer is how SetUp learns of the failed start; deleting also ends any
            // child through the destructor.
            delete browser_;
            browser_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        // The browser goes first because its profile lies in the scratch directory.
        delete browser_;
        browser_ = nullptr;
        delete scratch_;
        scratch_ = nullptr;
    }
    void SetUp() override {
        if (Browser::Find().empty()) GTEST_SKIP() << "chromium is not installed";
        // A browser that is installed but does not start is a failure, not a skip. The fatal
        // assertion also keeps the test body from using the null pointer.
        ASSERT_NE(browser_, nullptr) << "chromium did not start";
    }

    // Converts a worksheet to HTML and JSON and opens the page.
    Json OpenConverted(const std::string& worksheet, const std::string& name) {
        const std::string html = *scratch_ / (name + ".html");
        const std::string json = *scratch_ / (name + ".json");
        ProgramResult a = Convert(worksheet, html);
        ProgramResult b = Convert(worksheet, json);
        // EXPECT rather than ASSERT, as gtest's fatal assertions need a function returning void.
        EXPECT_EQ(a.exitCode, 0) << a.err;
        EXPECT_EQ(b.exitCode, 0) << b.err;
        EXPECT_TRUE(browser_->Open("file://" + html)) << "the page did not load";
        return Json::parse(ReadFile(json));
    }

    // A failed evaluation is recorded here and comes back as null, so the caller's comparison
    // still runs.
    Json Eval(const std::string& expression) {
        auto v = browser_->Evaluate(expression);
        EXPECT_TRUE(v.has_value()) << expression;
        return v.value_or(Json());
    }

    void SaveScreenshot(const std::string& name) {
        const std::string png = browser_->Screenshot();
        // A PNG starts with an 8-byte signature whose bytes 1 to 3 are the letters PNG; the empty
        // string of a failed capture stops here.
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // Beside the test program, wherever it is run from.
        const std::string dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "test-artifacts";
        std::filesystem::create_directories(dir);
        WriteFile(dir + "/" + name + ".png", png);
    }

    static Browser* browser_;
    static ScratchDir* scratch_;
};

Browser* InBrowser::browser_ = nullptr;
ScratchDir* InBrowser::scratch_ = nullptr;

TEST_F(InBrowser, VersionTwoSampleShowsWhatTheDocumentSays) {
    const Json doc = OpenConverted(std::string(VWKS_SOURCE_DIR) + "/examples/sample-v2.wks", "sample-v2");
    const Json& tables = doc["tables"];
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(Eval("document.querySelectorAll('table').length"), tables.size());
    Json cellCounts = Eval("Array.from(document.querySelectorAll('table')).map(t => t.querySelectorAll('td').length)");
    for (size_t t = 0; t < tables.size(); ++t) EXPECT_EQ(cellCounts[t], VisibleCells(tables[t])) << "table " << t;
    EXPECT_EQ(Eval("Array.from(document.querySelectorAll('caption')).map(c => c.textContent)"),
              Json::array({"Summary", "Regions", "Notes"}));

    // The title spans three columns and carries its shading.
    const Json& title = tables[0]["rows"][0]["cells"][0];
    ASSERT_EQ(title["text"], "Quarterly sales");
    const std::string td = "document.querySelector('table').tBodies[0].rows[0].querySelector('td')";
    EXPECT_EQ(Eval(td + ".colSpan"), title["span"]);
    EXPECT_EQ(title["span"], 3);
    EXPECT_EQ(Eval(td + ".textContent"), "Quarterly sales");
    const Json& titleStyle = doc["styles"][title["style"].get<size_t>()];
    ASSERT_TRUE(titleStyle["shading"].is_string());
    EXPECT_EQ(Eval("getComputedStyle(" + td + ").backgroundColor"), Rgb(titleStyle["shading"]));
    EXPECT_EQ(Eval("getComputedStyle(" + td + ").textAlign"), "center");

    // Column A's width and the title row's height in host units.
    const double width = Px(tables[0]["columns"][0]["width"].get<double>());
    // In the table head cells[0] stands before the column headings, so column A is cells[1].
    const double shown = Eval("document.querySelector('table').tHead.rows[0].cells[1].getBoundingClientRect().width");
    EXPECT_NEAR(shown, width, 1.5);
    const double height = Px(tables[0]["rows"][0]["height"].get<double>());
    EXPECT_NEAR(Eval("document.querySelector('table').tBodies[0].rows[0].getBoundingClientRect().height").get<double>(),
                height, 1.5);
    // The hidden column is not shown.
    EXPECT_TRUE(tables[0]["columns"][4]["hidden"].get<bool>());
    // One leading cell plus the four visible columns; index 4 is the hidden one.
    EXPECT_EQ(Eval("document.querySelector('table').tHead.rows[0].cells.length"), 1 + 4);

    // The page holds no script and loads nothing; its one style sheet applied.
    EXPECT_EQ(Eval("document.scripts.length"), 0);
    EXPECT_EQ(Eval("document.styleSheets.length"), 1);
    // The browser lists here what a page fetched beyond its own document, so zero entries means
    // that it loaded nothing else.
    EXPECT_EQ(Eval("performance.getEntriesByType('resource').length"), 0);
    SaveScreenshot("sample-v2");
}

TEST_F(InBrowser, VersionOneSampleShowsSpillsHiddenCellsAndFormulas) {
    const Json doc = OpenConverted(std::string(VWKS_SOURCE_DIR) + "/examples/sample-v1.wks", "sample-v1");
    const Json& table = doc["tables"][0];
    EXPECT_EQ(Eval("document.querySelectorAll('td').length"), VisibleCells(table));
    const Json& spilled = table["rows"][0]["cells"][0];
    // Without a cell wider than one column in the sample, the colSpan comparison below would prove
    // little.
    EXPECT_GT(spilled["span"].get<int>(), 1);
    EXPECT_EQ(Eval("document.querySelector('tbody td').colSpan"), spilled["span"]);
    const double width = Px(table["columns"][1]["width"].get<double>());
    EXPECT_NEAR(Eval("document.querySelector('thead tr').cells[2].getBoundingClientRect().width").get<double>(), width,
                1.5);
    // Every formula cell has its text as a tooltip; hidden cells show nothing.
    size_t formulas = 0, hidden = 0;
    for (const Json& row : table["rows"]) {
        for (const Json& cell : row["cells"]) {
            if (!cell["formula"].is_null()) ++formulas;
            if (doc["styles"][cell["style"].get<size_t>()]["hidden"].get<bool>()) {
                ++hidden;
                // The JSON keeps the text of hidden cells, so the empty text on the page below
                // comes from hiding and not from a lack of content.
                EXPECT_FALSE(cell["text"].get<std::string>().empty());
            }
        }
    }
    // Without this, a sample that lost its formulas would pass the next check with 0 equal to 0.
    EXPECT_GT(formulas, 0u);
    EXPECT_EQ(Eval("Array.from(document.querySelectorAll('td.fm')).filter(td => td.title.startsWith('=')).length"),
              formulas);
    EXPECT_GT(hidden, 0u);
    EXPECT_EQ(Eval("Array.from(document.querySelectorAll('td.hd')).map(td => td.textContent).join('')"), "");
    SaveScreenshot("sample-v1");
}

TEST_F(InBrowser, MarkupFromTheFileShowsAsText) {
    const std::string label = "<script>alert(1)</script>";
    const std::string quoted = "\"q\" & 'a' <b>x</b>";
    Worksheet ws(2);
    // The id must match the one in the Style record below, so that cells written without an id
    // take that style.
    ws.DefaultCellFormat(0xFF0F);
    ws.Bof().ActiveRange({0, 0, 0}, {2, 2, 0}).NamedRange("<R&D>", {1, 0, 0}, {1, 1, 0});
    ws.Style(StyleDescription{0xFF0F, 1, {0, 0xC117, 10, 0}, 0, 0, 0, 0x71});
    // The bars split the header into left, centre and right. The centre part is itself an escaped
    // ampersand: copied unescaped into the page it would show as a single character, and the
    // comparison with .c would fail.
    ws.Header("<img src=x>|&amp;|");
    ws.PageBegin(0).PageName("<i>P&Q</i>");
    ws.Label({0, 0, 0}, label).Label({0, 1, 0}, quoted).Label({0, 2, 0}, "@SUM(1)");
    ws.Number({1, 0, 0}, 1).Number({1, 1, 0}, 2);
    // A sum over the named range: the range list holds B1..B2.
    Bytes formula = {6, 0, 0x02, 0x51, 0x01, 0x03};
    // After a leading 0 come the two corners as column, row and page: 1, 0, 0 and 1, 1, 0. They
    // are the same cells that NamedRange named above, which is why the formula's text can hold
    // that name.
    for (uint16_t w : std::initializer_list<uint16_t>{0, 1, 0, 0, 1, 1, 0}) PutU16(formula, w);
    ws.Formula({1, 2, 0}, 3, formula);
    ws.PageEnd().Eof();
    const std::string path = *scratch_ / "markup.wks";
    ASSERT_TRUE(ws.WriteFile(path));

    const Json doc = OpenConverted(path, "markup");
    // An element made from the labels, the header or the page name would be counted here; the
    // page's own body has none of these kinds.
    EXPECT_EQ(Eval("document.querySelectorAll('body script, body img, body b, body i').length"), 0);
    EXPECT_EQ(Eval("document.querySelector('caption').textContent"), "<i>P&Q</i>");
    EXPECT_EQ(Eval("document.querySelector('tbody td').textContent"), label);
    EXPECT_EQ(Eval("document.querySelector('tbody').rows[1].querySelector('td').textContent"), quoted);
    EXPECT_EQ(Eval("document.querySelector('.hf .l').textContent"), "<img src=x>");
    EXPECT_EQ(Eval("document.querySelector('.hf .c').textContent"), "&amp;");
    const Json& sum = doc["tables"][0]["rows"][2]["cells"][1];
    ASSERT_FALSE(sum["formula"].is_null()) << sum.dump();
    EXPECT_EQ(Eval("document.querySelector('tbody').rows[2].querySelectorAll('td')[1].title"),
              "=" + sum["formula"]["text"].get<std::string>());
    EXPECT_NE(sum["formula"]["text"].get<std::string>().find("<R&D>"), std::string::npos);
    SaveScreenshot("markup");

    // The same labels in CSV: the one a spreadsheet would run gets its apostrophe.
    ProgramResult csv = RunProgram({VWKS_TOOL_PATH, "convert", path, "--to", "csv"}, {kFilterEnv});
    // The third row: the label with its added apostrophe, the formula's stored value 3, and an
    // empty field for column C, since the active range reaches column 2.
    EXPECT_NE(csv.out.find("\r\n'@SUM(1),3,\r\n"), std::string::npos) << csv.out;
}

// Numbers wider than their columns: the page shows every digit or none (a
// marker, with the whole text in the cell's title); no text is cut at the
// cell's edge. Default-coloured text on a dark shading turns light.
TEST_F(InBrowser, WideNumbersShowEveryDigitOrNone) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {4, 2}).ColumnWidths({{0, 4}, {1, 6}, {2, 9}, {3, 12}, {4, 20}});
    const double values[] = {925406223.78, 828949513.5, 1234.5, 0.125, 45000};
    const uint8_t formats[] = {0x22, 0x02, 0x12, 0x31, 0x72};  // currency, fixed, scientific, percent, date
    for (uint16_t c = 0; c < 5; ++c) {
        // Shifting by row puts each value in three columns of different width, its format moving
        // with it: 925406223.78 lands in columns 0, 4 and 3, whose widths are 4, 20 and 12.
        for (uint16_t r = 0; r < 3; ++r) ws.Number({c, r}, values[(c + r) % 5], formats[(c + r) % 5]);
    }
    ws.CellAttributes({4, 2}, 0x0030).Eof();  // shaded (colour index 0: black), default text colour
    const std::string path = *scratch_ / "wide.wks";
    ASSERT_TRUE(ws.WriteFile(path));
    const Json doc = OpenConverted(path, "wide");

    // A Range around the contents measures the text itself, while the td's box gives only the
    // column. Half a pixel of overhang is allowed on either side, and a cell whose text has no
    // width counts as inside.
    const Json cells = Eval(
        "Array.from(document.querySelectorAll('tbody td')).filter(td => td.classList.contains('nv')).map(td => {"
        "  const r = document.createRange(); r.selectNodeContents(td);"
        "  const a = r.getBoundingClientRect(), b = td.getBoundingClientRect();"
        "  return {text: td.textContent, title: td.title,"
        "          inside: a.width === 0 || (a.left >= b.left - 0.5 && a.right <= b.right + 0.5)}; })");
    ASSERT_EQ(cells.size(), 15u);
    size_t whole = 0, marked = 0;
    size_t i = 0;
    for (const Json& row : doc["tables"][0]["rows"]) {
        for (const Json& cell : row["cells"]) {
            // Skipping cells without a value keeps i in step with the browser's list, which holds
            // only the number cells; both run row by row, left to right.
            if (cell["value"].is_null()) continue;
            const Json& shown = cells[i++];
            const std::string text = cell["text"], seen = shown["text"];
            EXPECT_TRUE(shown["inside"].get<bool>()) << text << " is cut at its cell's edge";
            if (seen == text) {
                ++whole;
            } else {
                ++marked;
                // A number with digits cut off could pass for another number, so anything but
                // asterisks fails.
                EXPECT_EQ(seen.find_first_not_of('*'), std::string::npos) << text << " shows " << seen;
                EXPECT_EQ(shown["title"].get<std::string>().substr(0, text.size()), text);
            }
        }
    }
    // Both outcomes must occur, or the widths chosen above would test only one of them.
    EXPECT_GT(whole, 0u);
    EXPECT_GT(marked, 0u);
    SaveScreenshot("wide-numbers");

    const std::string shaded = "document.querySelector('tbody').rows[2].querySelectorAll('td')[4]";
    EXPECT_EQ(Eval("getComputedStyle(" + shaded + ").backgroundColor"), "rgb(0, 0, 0)");
    EXPECT_EQ(Eval("getComputedStyle(" + shaded + ").color"), "rgb(255, 255, 255)");
    // An unshaded cell as the counterpart: its default text colour stays black.
    EXPECT_EQ(Eval("getComputedStyle(document.querySelector('tbody td')).color"), "rgb(0, 0, 0)");
}

// Printed, a page takes the worksheet's paper, orientation and page breaks,
// with its header on every printed page and without the screen's chrome.
TEST_F(InBrowser, PrintsLikeTheWorksheet) {
    Worksheet breaks(1);
    breaks.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {1, 8}).Orientation(1);
    breaks.Margins(-2 * 64, -4 * 64, -2 * 64, -3 * 64).Header("Office supplies|Sample|Page #");
    for (uint16_t r = 0; r < 9; ++r) {
        // Two break rows divide the sheet into three parts, which gives the 3 pages expected
        // below.
        if (r == 3 || r == 6) {
            breaks.Label({0, r}, "", '|');  // a page break before the next row
        } else {
            breaks.Label({0, r}, "row " + std::to_string(r + 1));
        }
    }
    for (uint16_t r = 0; r < 9; ++r) breaks.Number({1, r}, r);
    breaks.Eof();
    const std::string breaksPath = *scratch_ / "breaks.wks";
    ASSERT_TRUE(breaks.WriteFile(breaksPath));
    struct Case {
        std::string worksheet;
        int pages;
        std::string size;     // as pdfinfo gives it
        std::string header;   // on every page
        std::string screenOnly;
    };
    // A letter page is 8.5 by 11 inches, or 612 by 792 points at 72 to the inch; Orientation(1)
    // turns it, so the first case expects 792 by 612.
    const Case cases[] = {
        {breaksPath, 3, "792 x 612 pts (letter)", "Office supplies", "breaks.wks"},
        {std::string(VWKS_SOURCE_DIR) + "/examples/sample-v2.wks", 3, "612 x 792 pts (letter)", "Quarterly sales",
         "version-2 worksheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worksheet);
        const std::string html = *scratch_ / "print.html", pdf = *scratch_ / "print.pdf";
        ASSERT_EQ(Convert(c.worksheet, html).exitCode, 0);
        // The print run gets its own profile because the fixture's browser is still running on the
        // other, and Chromium does not share a profile between two instances.
        std::vector<std::string> args = {Browser::Find(), "--headless", "--disable-gpu", "--no-pdf-header-footer",
                                         "--user-data-dir=" + (*scratch_ / "print-profile"),
                                         "--print-to-pdf=" + pdf, "file://" + html};
        if (geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
        // Both cases write to the same path, so a PDF left from the first would hide a failed
        // print in the second.
        std::remove(pdf.c_str());
        RunProgram(args);
        ASSERT_TRUE(Exists(pdf)) << "chromium printed nothing";
        const ProgramResult info = RunProgram({"/usr/bin/pdfinfo", pdf});
        ASSERT_EQ(info.exitCode, 0) << info.err;
        // The line end keeps a 3 from matching a count such as 30.
        EXPECT_NE(info.out.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Page size:       " + c.size), std::string::npos) << info.out;
        // Extracting one page at a time shows that the header is on each page and not just
        // somewhere in the PDF.
        for (int p = 1; p <= c.pages; ++p) {
            const ProgramResult text =
                RunProgram({"/usr/bin/pdftotext", "-f", std::to_string(p), "-l", std::to_string(p), pdf, "-"});
            EXPECT_NE(text.out.find(c.header), std::string::npos) << "page " << p << ":\n" << text.out;
            EXPECT_EQ(text.out.find(c.screenOnly), std::string::npos) << "page " << p << ":\n" << text.out;
        }
    }
}

}  // namespace
}  // namespace vwks::test
