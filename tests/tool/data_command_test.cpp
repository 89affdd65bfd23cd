// What the command writes is the worksheet's data, whole, as a user meets it
// on the command line: names, values, dates, and a warning for any loss.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vwks::test
