// vwks identify: what each file is, from the samples to a protected, a
// damaged and a junk file, as text and as JSON, with the exit code a
// conversion would give.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/worksheet_builder.h"
#include "tool/program.h"

namespace vwks::test {
namespace {

const std::string kTool = VWKS_TOOL_PATH;
// An environment entry that Vwks passes to each run, so the tool under test uses the filter from
// the build.
const std::string kFilterEnv = std::string("VWKS_FILTER=") + VWKS_FILTER_PATH;
const std::string kSamples = std::string(VWKS_SOURCE_DIR) + "/examples/";

// Takes the arguments by value because the tool's path is put in front of them before the run.
ProgramResult Vwks(std::vector<std::string> args) {
    args.insert(args.begin(), kTool);
    return RunProgram(args, {kFilterEnv});
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Two named pages, four cell records, one named range.
Bytes TwoPages() {
    // Coordinates are column, row, page, all from 0: {2, 1, 1} is C2 on the second page, which
    // makes the extent A1:C2. The blank counts as a cell record too, so two numbers, a label and a
    // blank give the expected 4.
    Worksheet ws(2);
    ws.Bof().ActiveRange({0, 0, 0}, {2, 1, 1}).NamedRange("N1", {0, 0, 0}, {1, 1, 0});
    ws.PageBegin(0).PageName("Alpha").Number({0, 0, 0}, 1).Number({1, 1, 0}, 2).PageEnd();
    ws.PageBegin(1).PageName("Beta").Label({0, 0, 1}, "x").Blank({2, 1, 1}).PageEnd();
    return ws.Eof().Build();
}

class Identify : public ::testing::Test {
protected:
    // Runs before each test, so every test finds a fresh set of files in its own scratch
    // directory.
    void SetUp() override {
        Worksheet locked(1);
        locked.Bof().ActiveRange({0, 0}, {1, 1}).NamedRange("BEFORE", {0, 0}, {0, 1}).Password();
        locked.Number({0, 0}, 1).Eof();
        Worksheet cut(1);
        // The third number is cut into and there is no end record. The active range comes first
        // and survives, so identify still reports the extent A1:D4, but it counts only the two
        // whole cells.
        cut.Bof().ActiveRange({0, 0}, {3, 3}).Number({0, 0}, 1).Number({0, 1}, 2).Number({0, 2}, 3).Truncate(5);
        WriteFile(dir_ / "pages.wks", Text(TwoPages()));
        WriteFile(dir_ / "locked", Text(locked.Build()));
        WriteFile(dir_ / "cut.wks", Text(cut.Build()));
        WriteFile(dir_ / "junk.bin", "PK\3\4 not a worksheet");
    }
    ScratchDir dir_;
};

TEST_F(Identify, JsonTellsEachFilesVersionPagesExtentCountsAndDamage) {
    struct Case {
        std::string path;
        nlohmann::json expected;  // the keys to compare
    };
    using J = nlohmann::json;
    // A version-1 sheet has one page without a name, so its name is null. The locked file has a
    // host status and exit code 6 yet is not damaged: a password refusal and damage are told
    // apart. The cut file is the one case here with damaged set to true. A file that is no
    // worksheet has null for version and format id and an empty page list.
    const std::vector<Case> cases = {
        {kSamples + "sample-v1.wks",
         {{"version", 1}, {"format_id", 836}, {"protected", false}, {"extent", "A1:F12"},
          {"named_ranges", 2}, {"print_range", true}, {"damaged", false}, {"host_status", nullptr}, {"exit_code", 0},
          {"pages", J::array({{{"page", 1}, {"name", nullptr}}})}}},
        {kSamples + "sample-v2.wks",
         {{"version", 2}, {"format_id", 838}, {"protected", false}, {"damaged", false}, {"exit_code", 0},
          {"pages", J::array({{{"page", 1}, {"name", "Summary"}}, {{"page", 2}, {"name", "Regions"}},
                              {{"page", 3}, {"name", "Notes"}}})}}},
        {dir_ / "pages.wks",
         {{"version", 2}, {"extent", "A1:C2"}, {"named_ranges", 1}, {"cell_records", 4}, {"damaged", false},
          {"pages", J::array({{{"page", 1}, {"name", "Alpha"}}, {{"page", 2}, {"name", "Beta"}}})}}},
        {dir_ / "locked",
         {{"version", 1}, {"protected", true}, {"named_ranges", 1}, {"cell_records", 1}, {"damaged", false},
          {"host_status", "0x822A"}, {"exit_code", 6}, {"message", "the worksheet is password-protected"}}},
        {dir_ / "cut.wks",
         {{"version", 1}, {"protected", false}, {"damaged", true}, {"host_status", "0x2007"}, {"exit_code", 7},
          {"extent", "A1:D4"}, {"cell_records", 2}}},
        {dir_ / "junk.bin",
         {{"version", nullptr}, {"format_id", nullptr}, {"damaged", false}, {"exit_code", 4},
          {"message", "not a worksheet of either version"}, {"pages", J::array()}}},
    };
    // All files go into a single run, which must print one JSON object a line in the order of the
    // arguments; the loop below pairs lines with cases by that order.
    std::vector<std::string> args = {"identify", "--json"};
    for (const Case& c : cases) args.push_back(c.path);
    ProgramResult r = Vwks(args);
    // The files alone would give 0, 6, 7 and 4. Differing failures in one run come out as the
    // general code 1.
    EXPECT_EQ(r.exitCode, 1) << r.err;  // files that would fail in different ways
    EXPECT_EQ(r.err, "");
    std::istringstream lines(r.out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        const J got = J::parse(line);
        EXPECT_EQ(got["path"], c.path);
        // Only the keys a case lists are compared, so identify may report more without failing
        // here.
        for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(got[key], value) << key;
    }
}

TEST_F(Identify, OneLineOfTextPerFileAndTheExitCodeOfAConversion) {
    struct Case {
        std::string path;
        int code;
        std::string line;
    };
    const std::vector<Case> cases = {
        {dir_ / "pages.wks", 0,
         "version 2 worksheet (format id 838), 2 pages (1 \"Alpha\", 2 \"Beta\"), extent A1:C2, 1 named range, "
         "4 cell records"},
        {dir_ / "locked", 6, "version 1 worksheet (format id 836), password-protected, extent A1:B2"},
        {dir_ / "cut.wks", 7, "damaged or truncated (host read status 0x2007: a move outside the file)"},
        {dir_ / "junk.bin", 4, "not a worksheet of either version"},
        {dir_ / "missing.wks", 3, "cannot read: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // One file a run, so the exit code is that file's own and not the mixed code 1.
        ProgramResult r = Vwks({"identify", c.path});
        EXPECT_EQ(r.exitCode, c.code);
        // Searching backwards from position 0 can match only at the start, so the line must begin
        // with the path. Failures are looked for on standard output too, including the one for a
        // missing file.
        EXPECT_EQ(r.out.rfind(c.path + ": ", 0), 0u) << r.out;
        EXPECT_NE(r.out.find(c.line), std::string::npos) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    }
}

// A file is damaged for identify exactly when its conversion fails on it:
// the run over the sheet body decides, not the walk over the record heads,
// which meets the end of the file in places the conversion never reads.
TEST_F(Identify, ExitCodeIsThatOfTheConversionAtTheFilesEnd) {
    Bytes noEnd = TwoPages();
    // Dropping 4 bytes takes away the end record and leaves both pages whole. The conversion still
    // succeeds, so identify must not call the file damaged.
    noEnd.resize(noEnd.size() - 4);  // a version-2 sheet read no further than its last page
    Worksheet v1(1);
    v1.Bof().ActiveRange({0, 0}, {1, 0}).Number({0, 0}, 1).Number({1, 0}, 2).Eof();
    const Bytes whole = v1.Build();
    struct Case {
        std::string name;
        size_t cut;  // bytes dropped from the end
        // A reference, so noEnd and whole have to outlive the table.
        const Bytes& bytes;
        int code;
    };
    // The version-1 conversion needs the start of the end record: with 2 of its 4 bytes left it
    // succeeds, with none it fails with 7. A cut of 6 also takes 2 bytes from the last cell.
    const std::vector<Case> cases = {
        {"v2-no-end", 0, noEnd, 0},   {"v1-whole", 0, whole, 0},   {"v1-half-end", 2, whole, 0},
        {"v1-no-end", 4, whole, 7},   {"v1-cut-cell", 6, whole, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_ / c.name;
        // Trims while writing, which leaves the shared byte vectors untouched for the next case.
        // The cast keeps the iterator arithmetic signed.
        WriteFile(path, std::string(c.bytes.begin(), c.bytes.end() - static_cast<std::ptrdiff_t>(c.cut)));
        // Both commands get the same path, so their exit codes and messages can be compared
        // directly.
        const ProgramResult converted = Vwks({"convert", path, "--to", "text"});
        const ProgramResult looked = Vwks({"identify", "--json", path});
        EXPECT_EQ(converted.exitCode, c.code) << converted.err;
        EXPECT_EQ(looked.exitCode, c.code) << looked.out;
        const nlohmann::json got = nlohmann::json::parse(looked.out);
        EXPECT_EQ(got["exit_code"], c.code);
        EXPECT_EQ(got["damaged"], c.code == 7);
        if (c.code != 0) {
            // The conversion's error line is the tool name, the path and the same message that
            // identify puts in its JSON, so both commands must word the failure alike.
            EXPECT_EQ(converted.err, "vwks: " + path + ": " + got["message"].get<std::string>() + "\n");
        }
    }
}

}  // namespace
}  // namespace vwks::test
