// One range notation in every output and command: "B1:B2", with the pages
// on a worksheet that has them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sheet/sheet_view.h"
#include "support/worksheet_builder.h"
#include "tool/program.h"

namespace vwks::test {
namespace {

using Json = nlohmann::json;

// Builds two small worksheets, runs the command-line tool on each, and checks that the plain range
// list, its JSON form and the converted JSON describe the same ranges in the same way. The helper
// puts the tool's path before the arguments and names the filter library through the environment.
ProgramResult Vwks(std::vector<std::string> args) {
    args.insert(args.begin(), VWKS_TOOL_PATH);
    return RunProgram(args, {std::string("VWKS_FILTER=") + VWKS_FILTER_PATH});
}

TEST(RangeNotation, RangesJsonAndTheRangeListAgree) {
    ScratchDir dir;
    Worksheet v1(1);
    v1.DefaultCellFormat(0x71);
    // Coordinates are column then row, counted from 0: {0, 0} to {1, 2} is A1:B3, and TOTAL from
    // {1, 0} to {1, 1} is B1:B2.
    v1.Bof().ActiveRange({0, 0}, {1, 2}).NamedRange("TOTAL", {1, 0}, {1, 1});
    v1.Number({0, 0}, 1).Number({1, 1}, 2).Eof();
    Worksheet v2(2);
    v2.Bof().ActiveRange({0, 0, 0}, {1, 1, 2}).Style(DefaultStyle());
    // The third number is the page, also from 0 but shown from 1, so pages 1 to 2 here read as "on
    // pages 2-3".
    v2.NamedRange("LATER", {0, 0, 1}, {1, 1, 2}).NamedRange("SECOND", {1, 0, 1}, {1, 1, 1});
    v2.PageBegin(0).Number({0, 0, 0}, 10).PageEnd().PageBegin(1).PageEnd().PageBegin(2).PageEnd().Eof();
    struct Case {
        const char* name;
        Worksheet* ws;
        std::vector<std::string> ranges;  // as `vwks ranges` shows them, in order
        std::vector<std::string> cells;   // the JSON's a1
    };
    // The active range comes first in each list, followed by the named ranges in the order they
    // were added.
    const Case cases[] = {
        {"v1", &v1, {"A1:B3", "B1:B2"}, {"A1:B3", "B1:B2"}},
        {"v2", &v2, {"A1:B2 on pages 1-3", "A1:B2 on pages 2-3", "B1:B2 on page 2"}, {"A1:B2", "A1:B2", "B1:B2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / (std::string(c.name) + ".wks");
        ASSERT_TRUE(c.ws->WriteFile(path));
        ProgramResult listed = Vwks({"ranges", path});
        ASSERT_EQ(listed.exitCode, 0) << listed.err;
        const Json asJson = Json::parse(Vwks({"ranges", path, "--json"}).out);
        ProgramResult converted = Vwks({"convert", path, "--to", "json"});
        ASSERT_EQ(converted.exitCode, 0) << converted.err;
        const Json named = Json::parse(converted.out)["named_ranges"];
        // The sizes are asserted before the loop, so indexing by i stays within both arrays.
        ASSERT_EQ(asJson.size(), c.ranges.size());
        ASSERT_EQ(named.size(), c.ranges.size());
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            // The two leading spaces and the line end make the match cover the whole notation;
            // without the line end, "A1:B2" would also match "A1:B2 on pages 1-3".
            EXPECT_NE(listed.out.find("  " + c.ranges[i] + "\n"), std::string::npos) << listed.out;
            EXPECT_EQ(asJson[i]["range"], c.ranges[i]);
            EXPECT_EQ(named[i]["range"], c.ranges[i]);
            // The a1 field carries the cells alone, even where range adds pages.
            EXPECT_EQ(named[i]["a1"], c.cells[i]);
        }
        EXPECT_EQ(listed.out.find(".."), std::string::npos) << listed.out;
    }
}

}  // namespace
}  // namespace vwks::test
