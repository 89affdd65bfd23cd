// What the command writes is the worksheet's data, whole, as a user meets it
// on the command line: names, values, dates, and a warning for any loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "document/text_units.h"
#include "support/worksheet_builder.h"
#include "tool/program.h"

namespace vwks::test {
namespace {

using Json = nlohmann::json;

ProgramResult Vwks(std::vector<std::string> args) {
    args.insert(args.begin(), VWKS_TOOL_PATH);
    return RunProgram(args, {std::string("VWKS_FILTER=") + VWKS_FILTER_PATH});
}

// Whether every line of a text is valid UTF-8 without control characters.
bool LinesAreValidUtf8(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (doc::ValidUtf8(line) != line) return false;
    }
    return true;
}

class DataCommand : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const Worksheet& ws) {
        const std::string path = dir_ / name;
        EXPECT_TRUE(ws.WriteFile(path));
        return path;
    }
    ScratchDir dir_;
};

TEST_F(DataCommand, AFileNameThatIsNotUtf8GivesValidHtml) {
    Worksheet ws(1);
    ws.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {0, 0}).Number({0, 0}, 1).Eof();
    const std::string in = Write("q\xE9\xFF.wks", ws);
    const std::string out = dir_ / "out.html";
    ProgramResult r = Vwks({"convert", in, "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string html = ReadFile(out);
    EXPECT_TRUE(LinesAreValidUtf8(html));
    EXPECT_NE(html.find("<title>q\xEF\xBF\xBD\xEF\xBF\xBD.wks</title>"), std::string::npos) << html;
}

TEST_F(DataCommand, NoSilentLoss) {
    // Cells stored row by row, where the format stores them column by column.
    Worksheet byRow(1);
    byRow.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {2, 2});
    for (uint16_t r = 0; r < 3; ++r) {
        for (uint16_t c = 0; c < 3; ++c) byRow.Number({c, r}, 1 + c * 10.0 + r);
    }
    byRow.Eof();
    // A sheet 64 columns wide, converted 32 columns wide.
    Worksheet wide(1);
    wide.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {63, 0});
    for (uint16_t c = 0; c < 64; ++c) wide.Number({c, 0}, c);
    wide.Eof();
    // More named ranges than the filter's table holds.
    Worksheet names(1);
    names.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {0, 0});
    for (int i = 0; i < 70000; ++i) names.NamedRange("N" + std::to_string(i), {0, 0}, {0, 0});
    names.Number({0, 0}, 1).Eof();
    Worksheet whole(1);
    whole.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {1, 1}).NamedRange("ALL", {0, 0}, {1, 1});
    whole.Number({0, 0}, 1).Number({0, 1}, 2).Number({1, 0}, 3).Number({1, 1}, 4).Eof();
    struct Case {
        const char* name;
        const Worksheet& ws;
        std::vector<std::string> options;
        std::string warning;  // empty: none
        std::string kind;     // of the anomalies
    };
    const Case cases[] = {
        {"row order", byRow, {}, "warning: 6 of the 9 cells of the range were not converted (A2, B2, C2, A3, B3, ...)",
         "cell"},
        {"columns", wide, {"--columns", "32"},
         "warning: --columns 32 dropped columns AG-BL of the range with 32 cells (AG1, AH1, AI1, AJ1, AK1, ...)",
         "columns"},
        {"named ranges", names, {}, " of the file's 70001 named ranges are not in the filter's table, which holds ",
         "named_ranges"},
        {"whole", whole, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = Write(std::string(c.name) + ".wks", c.ws);
        std::vector<std::string> args = {"convert", in, "--to", "json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProgramResult r = Vwks(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Json anomalies = Json::parse(r.out)["anomalies"];
        if (c.warning.empty()) {
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(anomalies.empty()) << anomalies.dump();
        } else {
            EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // one line a file
            ASSERT_FALSE(anomalies.empty());
            EXPECT_EQ(anomalies[0]["kind"], c.kind);
            EXPECT_TRUE(anomalies[0]["record"].is_null());
        }
        // --strict makes a warning a failure, with no output written.
        args.push_back("--strict");
        args.push_back("-o");
        args.push_back(dir_ / "strict.json");
        ProgramResult strict = Vwks(args);
        EXPECT_EQ(strict.exitCode, c.warning.empty() ? 0 : 12) << strict.err;
        EXPECT_EQ(Exists(dir_ / "strict.json"), c.warning.empty());
        std::remove((dir_ / "strict.json").c_str());
    }
    // The lost cells are listed one by one.
    const Json lost = Json::parse(Vwks({"convert", dir_ / "row order.wks", "--to", "json"}).out)["anomalies"];
    ASSERT_EQ(lost.size(), 6u);
    EXPECT_EQ(lost[0]["cell"], "A2");
    EXPECT_EQ(lost[0]["count"], 1);
}

// A sheet a data user reads: a row of names, then amounts, shares, large
// numbers, a bar count, dates and times, each in its display format.
Worksheet DataSheet() {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {6, 3});
    const char* names[] = {"Item", "Amount", "Share", "Big", "Count", "Bought", "At"};
    const uint8_t formats[] = {0x71, 0x22, 0x31, 0x12, 0x70, 0x72, 0x77};
    const double values[6][3] = {
        {1200, -75.25, 925406223.78}, {0.125, 0.5, 1}, {1234.5, 1e21, 0.1}, {5, 3, 7},
        {36526, 45000, 61},            // 2000-01-01, 2023-03-15, 1900-03-01 as the worksheet shows them
        {0.75, 0.25 + 10 / 86400.0, 0}};
    const char* items[] = {"Paper", "Refund", "Grant"};
    for (uint16_t c = 0; c < 7; ++c) {
        ws.Label({c, 0}, names[c], '\'', 0x71);
        for (uint16_t r = 1; r <= 3; ++r) {
            if (c == 0) {
                ws.Label({c, r}, items[r - 1], '\'', 0x71);
            } else {
                ws.Number({c, r}, values[c - 1][r - 1], formats[c]);
            }
        }
    }
    ws.Eof();
    return ws;
}

TEST_F(DataCommand, PandasReadsNumbersAsNumbersAndDatesAsDates) {
    const std::string in = Write("data.wks", DataSheet());
    const std::string csv = dir_ / "data.csv", ndjson = dir_ / "data.ndjson";
    ProgramResult toCsv = Vwks({"convert", in, "-o", csv});
    ASSERT_EQ(toCsv.exitCode, 0) << toCsv.err;
    ProgramResult toNdjson = Vwks({"convert", in, "-o", ndjson});
    ASSERT_EQ(toNdjson.exitCode, 0) << toNdjson.err;
    ProgramResult pandas = RunProgram({"/usr/bin/python3", std::string(VWKS_SOURCE_DIR) + "/tests/tool/pandas_reads_output.py",
                                       csv, ndjson});
    EXPECT_EQ(pandas.exitCode, 0) << pandas.out << pandas.err << ReadFile(csv);
}

}  // namespace
}  // namespace vwks::test
