// What the command writes is the worksheet's data, whole, as a user meets it
// on the command line: names, values, dates, and a warning for any loss.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "document/text_units.h"
#include "support/worksheet_builder.h"
#include "tool/program.h"

namespace vwks::test {
namespace {

using Json = nlohmann::json;

// The arguments are taken by value because the tool's path goes in front of them; a caller keeps
// its own vector and can add options to it and run again, as NoSilentLoss does with --strict.
// VWKS_FILTER carries the filter path compiled into this test to the child process.
ProgramResult Vwks(std::vector<std::string> args) {
    args.insert(args.begin(), VWKS_TOOL_PATH);
    return RunProgram(args, {std::string("VWKS_FILTER=") + VWKS_FILTER_PATH});
}

// Whether every line of a text is valid UTF-8 without control characters.
bool LinesAreValidUtf8(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    // std::getline takes the newlines away, so ValidUtf8 is not asked about them. A line passes
    // when ValidUtf8 hands it back unchanged, that is, when there was nothing to repair.
    while (std::getline(lines, line)) {
        if (doc::ValidUtf8(line) != line) return false;
    }
    return true;
}

// GoogleTest makes a new fixture object for each test, so each test has a ScratchDir of its own.
class DataCommand : public ::testing::Test {
protected:
    // Returns the path even when the write fails: the ASSERT macros need a function returning
    // void, so a failure is recorded here and the test goes on.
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
    // 0xE9 opens a three-byte sequence that the 0xFF after it breaks, and 0xFF occurs nowhere in
    // UTF-8, so the name holds two separate bad bytes.
    const std::string in = Write("q\xE9\xFF.wks", ws);
    const std::string out = dir_ / "out.html";
    ProgramResult r = Vwks({"convert", in, "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string html = ReadFile(out);
    EXPECT_TRUE(LinesAreValidUtf8(html));
    // Each bad byte becomes a U+FFFD of its own, written EF BF BD, so two of them stand between q
    // and .wks.
    EXPECT_NE(html.find("<title>q\xEF\xBF\xBD\xEF\xBF\xBD.wks</title>"), std::string::npos) << html;
}

TEST_F(DataCommand, NoSilentLoss) {
    // Cells stored row by row, where the format stores them column by column.
    Worksheet byRow(1);
    byRow.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {2, 2});
    // The outer loop runs over rows, so after C1 comes A2, back in a column already passed. The
    // warning expected below shows the effect: the first row, 3 of the 9 cells, is kept and the 6
    // cells of rows 2 and 3 are lost.
    for (uint16_t r = 0; r < 3; ++r) {
        for (uint16_t c = 0; c < 3; ++c) byRow.Number({c, r}, 1 + c * 10.0 + r);
    }
    byRow.Eof();
    // A sheet 64 columns wide, converted 32 columns wide.
    Worksheet wide(1);
    wide.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {63, 0});
    // Columns 0 to 63 are A to BL. With --columns 32 the columns A to AF remain and index 32, AG,
    // is the first one dropped: 64 - 32 = 32 cells in one row.
    for (uint16_t c = 0; c < 64; ++c) wide.Number({c, 0}, c);
    wide.Eof();
    // More named ranges than the filter's table holds.
    Worksheet names(1);
    names.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {0, 0});
    // 70000 is more than 65535, the largest number a 16-bit count of table entries can hold, so
    // some names must be left out.
    for (int i = 0; i < 70000; ++i) names.NamedRange("N" + std::to_string(i), {0, 0}, {0, 0});
    names.Number({0, 0}, 1).Eof();
    // The control case: the cells go in column by column, A1, A2, B1, B2, and the one named range
    // fits, so a warning here would be a false alarm.
    Worksheet whole(1);
    whole.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {1, 1}).NamedRange("ALL", {0, 0}, {1, 1});
    whole.Number({0, 0}, 1).Number({0, 1}, 2).Number({1, 0}, 3).Number({1, 1}, 4).Eof();
    struct Case {
        const char* name;
        // Held by reference, so the sheets must be declared before the table of cases and outlive
        // the loop.
        const Worksheet& ws;
        std::vector<std::string> options;
        std::string warning;  // empty: none
        std::string kind;     // of the anomalies
    };
    // The named-range text begins after the number of lost names and stops before the table's
    // size, so the test pins the total and leaves those two numbers open.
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
        // A conversion without loss leaves stderr empty. One with loss still exits with 0 but
        // tells of it in two places, a line on stderr and an entry in the JSON's anomalies.
        if (c.warning.empty()) {
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(anomalies.empty()) << anomalies.dump();
        } else {
            EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // one line a file
            ASSERT_FALSE(anomalies.empty());
            EXPECT_EQ(anomalies[0]["kind"], c.kind);
            // operator[] on a const Json needs the key to exist, so the field has to be written as
            // null, not left out.
            EXPECT_TRUE(anomalies[0]["record"].is_null());
        }
        // --strict makes a warning a failure, with no output written.
        args.push_back("--strict");
        // The same arguments run again with a file as the target, since a missing strict.json
        // shows that nothing was written. The case without a warning must still exit with 0 and
        // write its file.
        args.push_back("-o");
        args.push_back(dir_ / "strict.json");
        ProgramResult strict = Vwks(args);
        EXPECT_EQ(strict.exitCode, c.warning.empty() ? 0 : 12) << strict.err;
        EXPECT_EQ(Exists(dir_ / "strict.json"), c.warning.empty());
        // Removed so that a file from one case cannot be taken for the output of the next.
        std::remove((dir_ / "strict.json").c_str());
    }
    // The lost cells are listed one by one.
    const Json lost = Json::parse(Vwks({"convert", dir_ / "row order.wks", "--to", "json"}).out)["anomalies"];
    // One anomaly for each of the six cells, although the warning names five and then an ellipsis.
    ASSERT_EQ(lost.size(), 6u);
    EXPECT_EQ(lost[0]["cell"], "A2");
    EXPECT_EQ(lost[0]["count"], 1);
}

// A sheet a data user reads: a row of names, then amounts, shares, large
// numbers, a bar count, dates and times, each in its display format.
Worksheet DataSheet() {
    // Column c uses formats[c] for its three data rows, while the header cells are labels in 0x71
    // throughout. The text column has no entry in values, so column c reads values[c - 1]: the
    // cell at c = 5, r = 2 is values[4][1], 45000, in date format 0x72. Cells are added column by
    // column, the order the format stores them in.
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {6, 3});
    const char* names[] = {"Item", "Amount", "Share", "Big", "Count", "Bought", "At"};
    const uint8_t formats[] = {0x71, 0x22, 0x31, 0x12, 0x70, 0x72, 0x77};
    // In the last column a value is a part of a day: 0.75 is 18:00:00, and 0.25 + 10 / 86400.0 is
    // ten seconds past six in the morning, as a day has 86400 seconds.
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
    // No --to is given in this test: the extension of the output file decides between CSV and
    // NDJSON.
    const std::string csv = dir_ / "data.csv", ndjson = dir_ / "data.ndjson";
    ProgramResult toCsv = Vwks({"convert", in, "-o", csv});
    ASSERT_EQ(toCsv.exitCode, 0) << toCsv.err;
    ProgramResult toNdjson = Vwks({"convert", in, "-o", ndjson});
    ASSERT_EQ(toNdjson.exitCode, 0) << toNdjson.err;
    // The checks themselves are in the Python script, which gets both files and answers with its
    // exit code; its output and the CSV are printed when it fails.
    ProgramResult pandas = RunProgram({"/usr/bin/python3", std::string(VWKS_SOURCE_DIR) + "/tests/tool/pandas_reads_output.py",
                                       csv, ndjson});
    EXPECT_EQ(pandas.exitCode, 0) << pandas.out << pandas.err << ReadFile(csv);
}

// Version-1 formula data without references: the list offsets, then the code.
Bytes FormulaCode(const Bytes& code) {
    // The two 16-bit offsets take 4 bytes and the code follows, so both point just past the code:
    // 9 bytes of code give 13, the length of the whole data. Code longer than 65531 bytes would
    // not fit the offsets.
    Bytes data;
    PutU16(data, static_cast<uint16_t>(4 + code.size()));
    PutU16(data, static_cast<uint16_t>(4 + code.size()));
    data.insert(data.end(), code.begin(), code.end());
    return data;
}

TEST_F(DataCommand, CsvCarriesTheValuesAndGuardsEveryText) {
    // A text-format formula cell that shows -1-2 with the value 7, a label
    // that would run, a negative number, and a hidden column with a value.
    Worksheet ws(1);
    ws.DefaultCellFormat(0x71).Bof().ActiveRange({0, 0}, {3, 0}).HiddenColumns({3});
    // The stored value 7 is not the result of -1-2, which is -3, so the output tells whether the
    // value or the shown text was written.
    ws.Formula({0, 0}, 7, FormulaCode({5, 1, 0, 8, 5, 2, 0, 10, 3}), 0x75);
    ws.Label({1, 0}, "=cmd|' /C calc'!A0").Number({2, 0}, -5, 0x02).Number({3, 0}, 0.4).Eof();
    const std::string in = Write("guard.wks", ws);
    const std::string v1 = std::string(VWKS_SOURCE_DIR) + "/examples/sample-v1.wks";
    const std::string v2 = std::string(VWKS_SOURCE_DIR) + "/examples/sample-v2.wks";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> has, hasNot;
    };
    // The guard puts an apostrophe before the label, and before -1-2 once the shown text is
    // written. Numbers go without it, -5 and -5.00 alike, and --no-csv-guard leaves the texts
    // bare. With --skip-hidden column D goes, and its 0.4 with it.
    const Case cases[] = {
        {{in}, {"7,'=cmd|' /C calc'!A0,-5,0.4\r\n"}, {}},
        {{in, "--values", "shown"}, {"'-1-2,'=cmd|' /C calc'!A0,-5.00,0.4\r\n"}, {}},
        {{in, "--skip-hidden", "--delimiter", ";"}, {"7;'=cmd|' /C calc'!A0;-5\r\n"}, {"0.4"}},
        {{in, "--no-csv-guard", "--values", "shown"}, {"-1-2,=cmd|' /C calc'!A0,-5.00,"}, {}},
        // The samples: the values behind $1,200.00, $(75.25), 12.5%, 1.23e+03, +++++ and dates.
        {{v1}, {",1234.5,5,", ",0.125,", ",2000-01-01,", ",2023-03-15,", ",18:00:00,"}, {"1.23e+03", "+++++", "12.5%"}},
        {{v1, "--values", "shown"}, {"1.23e+03", "+++++", "12.5%", "1-Jan-00"}, {}},
        {{v2, "--page", "1"}, {"North,1200,1310,2510,0.4\r\n", "East & West,-75.25,80,"}, {"$"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--to", "csv"});
        ProgramResult r = Vwks(args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const std::string& text : c.has) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
        for (const std::string& text : c.hasNot) EXPECT_EQ(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    }
    ProgramResult bom = Vwks({"convert", in, "--to", "csv", "--bom"});
    // The three bytes of the mark come first, then the 7 of cell A1. The literal is in two pieces
    // because a hex escape takes in every hex digit that follows, so the 7 would become part of
    // the escape.
    EXPECT_EQ(bom.out.substr(0, 4), "\xEF\xBB\xBF" "7");
}

TEST_F(DataCommand, EveryPageOfACsv) {
    const std::string v1 = std::string(VWKS_SOURCE_DIR) + "/examples/sample-v1.wks";
    const std::string v2 = std::string(VWKS_SOURCE_DIR) + "/examples/sample-v2.wks";
    // This worksheet has three pages and the target is one CSV file, so without --page or
    // --out-dir the command refuses with exit code 2 and leaves no file behind.
    ProgramResult one = Vwks({"convert", v2, "-o", dir_ / "one.csv"});
    EXPECT_EQ(one.exitCode, 2);
    EXPECT_NE(one.err.find("give --page N for one of them, or --out-dir for a file each"), std::string::npos) << one.err;
    EXPECT_FALSE(Exists(dir_ / "one.csv"));
    // Standard output is a single target too and gets the same refusal.
    EXPECT_EQ(Vwks({"convert", v2, "--to", "csv"}).exitCode, 2);

    const std::string out = dir_ / "pages";
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    ProgramResult each = Vwks({"convert", v2, v1, "--out-dir", out, "--to", "csv"});
    ASSERT_EQ(each.exitCode, 0) << each.err;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out)) names.push_back(e.path().filename().string());
    // A directory is listed in no set order, so the names are sorted first. The worksheet with
    // several pages gets a file named after each page; the other keeps its plain name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"sample-v1.csv", "sample-v2-Notes.csv", "sample-v2-Regions.csv",
                                               "sample-v2-Summary.csv"}));
    // Each file is the page as --page writes it.
    EXPECT_EQ(ReadFile(out + "/sample-v2-Regions.csv"), Vwks({"convert", v2, "--to", "csv", "--page", "2"}).out);
}

// --skip-existing without an earlier manifest knows a worksheet's files a
// page by the pages it has: a finished run converts nothing, a page file
// gone converts that worksheet again, and the manifest names every file.
TEST_F(DataCommand, SkipExistingKnowsTheFilesAPage) {
    const std::string in = dir_ / "in";
    std::filesystem::create_directories(in);
    for (const char* name : {"sample-v1.wks", "sample-v2.wks"}) {
        std::filesystem::copy_file(std::string(VWKS_SOURCE_DIR) + "/examples/" + name, in + "/" + name);
    }
    // Both commands have their output directory at index 4, where the loop reads it; a new entry
    // must keep it there.
    const std::vector<std::vector<std::string>> runs = {
        {"convert", in + "/sample-v1.wks", in + "/sample-v2.wks", "--out-dir", dir_ / "flat", "--to", "csv"},
        {"convert", "--recursive", in, "--out-dir", dir_ / "tree", "--to", "csv"},
    };
    // Copied, because options are appended to the run; the second and third calls then share the
    // longer command.
    for (std::vector<std::string> run : runs) {
        const std::string out = run[4];
        SCOPED_TRACE(out);
        ProgramResult first = Vwks(run);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        const std::string page = out + "/sample-v2-Regions.csv";
        // An unchanged time stamp shows that the page was not written again, which the summary
        // line alone would not prove.
        const auto written = std::filesystem::last_write_time(page);
        const std::string manifest = out + ".jsonl";
        run.insert(run.end(), {"--skip-existing", "--manifest", manifest});
        ProgramResult again = Vwks(run);
        EXPECT_NE(again.err.find("vwks: 0 converted, 0 failed, 2 skipped"), std::string::npos) << again.err;
        EXPECT_EQ(std::filesystem::last_write_time(page), written);
        std::istringstream records(ReadFile(manifest));
        for (std::string line; std::getline(records, line);) {
            const Json rec = Json::parse(line);
            const bool pages = rec["input"].get<std::string>().find("sample-v2") != std::string::npos;
            // Skipped worksheets are in the manifest too, with three outputs for the one with
            // pages and one for the other. The outputs stand in page order, so index 1 is page 2,
            // Regions.
            ASSERT_EQ(rec["outputs"].size(), pages ? 3u : 1u) << line;
            if (pages) {
                EXPECT_EQ(rec["outputs"][1]["path"], page);
            }
        }
        // With the second run's manifest gone, the third has to notice the missing page from the
        // files themselves. One page of three is enough to convert that worksheet again, while
        // sample-v1 is still skipped.
        std::filesystem::remove(manifest);
        std::filesystem::remove(out + "/sample-v2-Notes.csv");
        ProgramResult third = Vwks(run);
        EXPECT_NE(third.err.find("vwks: 1 converted, 0 failed, 1 skipped"), std::string::npos) << third.err;
        EXPECT_TRUE(Exists(out + "/sample-v2-Notes.csv"));
    }
}

// Every date the worksheet shows is the day its ISO text names.
TEST_F(DataCommand, IsoDatesAreTheDaysTheWorksheetShows) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 40});
    // The serials sit at edges of the calendar. 60 lies between 28 February and 1 March 1900, a
    // day the real year did not have; 366 and 367 are the turn to 1901; 36585 is 29 February 2000;
    // 73110 is 1 March 2100, with no leap day before it; 2958465 is 31 December 9999. 45000.999999
    // is less than a tenth of a second before midnight.
    const double days[] = {2, 59, 60, 61, 62, 366, 367, 1462, 36526, 36585, 36586, 45000.999999, 73051, 73110, 2958465};
    uint16_t row = 0;
    for (double d : days) ws.Number({0, row++}, d, 0x72);         // d-Mon-yy
    row = 0;
    // For 45000.999999 the sum is 45001.749999, about 0.09 seconds short of 18:00:00, so the time
    // expected below also needs the seconds rounded, not cut.
    for (double d : days) ws.Number({1, row++}, d + 0.75, 0x77);  // h:mm:ss am, with its day
    ws.Eof();
    const std::string in = Write("dates.wks", ws);
    ProgramResult r = Vwks({"convert", in, "--to", "ndjson"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::istringstream lines(r.out);
    size_t dates = 0, times = 0;
    for (std::string line; std::getline(lines, line);) {
        const Json cell = Json::parse(line);
        const std::string iso = cell["iso"], text = cell["text"];
        if (cell["format"] == "date") {
            ++dates;
            // [+]YYYY-MM-DD: the day and month are the last five characters.
            ASSERT_GE(iso.size(), 10u) << line;
            const int month = std::stoi(iso.substr(iso.size() - 5, 2));
            ASSERT_TRUE(month >= 1 && month <= 12) << line;
            // For 2000-01-01 the month 01 gives Jan, the year is what stands before the last six
            // characters, and stoi drops the day's leading zero, so 1-Jan-00 is expected. Counting
            // from the end leaves room for a sign or a longer year. No calendar is used, so a day
            // that real calendars lack passes when both forms agree on it.
            const std::string year = iso.substr(0, iso.size() - 6);
            const std::string shown = std::to_string(std::stoi(iso.substr(iso.size() - 2))) + "-" +
                                      months[month - 1] + "-" + year.substr(year.size() - 2);
            EXPECT_EQ(text, shown) << iso;
        } else {
            ++times;
            // The time is the last eight characters, whatever day stands before it.
            EXPECT_EQ(iso.substr(iso.size() - 8), "18:00:00") << text;
            EXPECT_EQ(text, "6:00:00 pm");
        }
    }
    // The loop would also pass on no lines at all; the counts require 15 cells of each sort.
    EXPECT_EQ(dates, std::size(days));
    EXPECT_EQ(times, std::size(days));
}

}  // namespace
}  // namespace vwks::test
