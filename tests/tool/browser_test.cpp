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
            for (size_t c = first; c < first + span; ++c) {
                if (visible(c)) {
                    ++n;
                    break;
                }
            }
        }
        for (const Json& run : row["blanks"]) {
            for (size_t c = run[0].get<size_t>(); c <= run[1].get<size_t>(); ++c) n += visible(c) ? 1 : 0;
        }
    }
    return n;
}

double Px(double units) { return units * 96.0 / 1200.0; }

std::string Rgb(const std::string& hex) {
    auto part = [&](size_t at) { return std::to_string(std::stoi(hex.substr(at, 2), nullptr, 16)); };
    return "rgb(" + part(1) + ", " + part(3) + ", " + part(5) + ")";
}

class InBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string path = Browser::Find();
        if (path.empty()) return;
        scratch_ = new ScratchDir();
        browser_ = new Browser(path);
        if (!browser_->Start(*scratch_ / "profile")) {
            delete browser_;
            browser_ = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete browser_;
        browser_ = nullptr;
        delete scratch_;
        scratch_ = nullptr;
    }
    void SetUp() override {
        if (Browser::Find().empty()) GTEST_SKIP() << "chromium is not installed";
        ASSERT_NE(browser_, nullptr) << "chromium did not start";
    }

    // Converts a worksheet to HTML and JSON and opens the page.
    Json OpenConverted(const std::string& worksheet, const std::string& name) {
        const std::string html = *scratch_ / (name + ".html");
        const std::string json = *scratch_ / (name + ".json");
        ProgramResult a = Convert(worksheet, html);
        ProgramResult b = Convert(worksheet, json);
        EXPECT_EQ(a.exitCode, 0) << a.err;
        EXPECT_EQ(b.exitCode, 0) << b.err;
        EXPECT_TRUE(browser_->Open("file://" + html)) << "the page did not load";
        return Json::parse(ReadFile(json));
    }

    Json Eval(const std::string& expression) {
        auto v = browser_->Evaluate(expression);
        EXPECT_TRUE(v.has_value()) << expression;
        return v.value_or(Json());
    }

    void SaveScreenshot(const std::string& name) {
        const std::string png = browser_->Screenshot();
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
    const double shown = Eval("document.querySelector('table').tHead.rows[0].cells[1].getBoundingClientRect().width");
    EXPECT_NEAR(shown, width, 1.5);
    const double height = Px(tables[0]["rows"][0]["height"].get<double>());
    EXPECT_NEAR(Eval("document.querySelector('table').tBodies[0].rows[0].getBoundingClientRect().height").get<double>(),
                height, 1.5);
    // The hidden column is not shown.
    EXPECT_TRUE(tables[0]["columns"][4]["hidden"].get<bool>());
    EXPECT_EQ(Eval("document.querySelector('table').tHead.rows[0].cells.length"), 1 + 4);

    // The page holds no script and loads nothing; its one style sheet applied.
    EXPECT_EQ(Eval("document.scripts.length"), 0);
    EXPECT_EQ(Eval("document.styleSheets.length"), 1);
    EXPECT_EQ(Eval("performance.getEntriesByType('resource').length"), 0);
    SaveScreenshot("sample-v2");
}

TEST_F(InBrowser, VersionOneSampleShowsSpillsHiddenCellsAndFormulas) {
    const Json doc = OpenConverted(std::string(VWKS_SOURCE_DIR) + "/examples/sample-v1.wks", "sample-v1");
    const Json& table = doc["tables"][0];
    EXPECT_EQ(Eval("document.querySelectorAll('td').length"), VisibleCells(table));
    const Json& spilled = table["rows"][0]["cells"][0];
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
                EXPECT_FALSE(cell["text"].get<std::string>().empty());
            }
        }
    }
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
    ws.DefaultCellFormat(0xFF0F);
    ws.Bof().ActiveRange({0, 0, 0}, {2, 2, 0}).NamedRange("<R&D>", {1, 0, 0}, {1, 1, 0});
    ws.Style(StyleDescription{0xFF0F, 1, {0, 0xC117, 10, 0}, 0, 0, 0, 0x71});
    ws.Header("<img src=x>|&amp;|");
    ws.PageBegin(0).PageName("<i>P&Q</i>");
    ws.Label({0, 0, 0}, label).Label({0, 1, 0}, quoted).Label({0, 2, 0}, "@SUM(1)");
    ws.Number({1, 0, 0}, 1).Number({1, 1, 0}, 2);
    // A sum over the named range: the range list holds B1..B2.
    Bytes formula = {6, 0, 0x02, 0x51, 0x01, 0x03};
    for (uint16_t w : std::initializer_list<uint16_t>{0, 1, 0, 0, 1, 1, 0}) PutU16(formula, w);
    ws.Formula({1, 2, 0}, 3, formula);
    ws.PageEnd().Eof();
    const std::string path = *scratch_ / "markup.wks";
    ASSERT_TRUE(ws.WriteFile(path));

    const Json doc = OpenConverted(path, "markup");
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
    EXPECT_NE(csv.out.find("\r\n'@SUM(1),3,\r\n"), std::string::npos) << csv.out;
}

}  // namespace
}  // namespace vwks::test
