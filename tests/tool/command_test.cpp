// The vwks command as a user runs it: every error gives its message and its
// exit code and leaves no output file; good files in a batch still convert.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/worksheet_builder.h"
#include "tool/program.h"

namespace vwks::test {
namespace {

// Runs the built tool as a child process and judges it by its exit code, its two output streams
// and the files it leaves. Small() builds the sheet that the successful conversions read, Write()
// puts bytes into the fixture's scratch folder, and Vwks() starts the tool with the filter's path
// in its environment. The expected CSV, range table and dump texts are spelled out from Small(),
// so a changed cell or range there changes them too. The last test uses no fixture: it runs the
// sample generator and compares its files with the committed ones.
const std::string kTool = VWKS_TOOL_PATH;
const std::string kFilterEnv = std::string("VWKS_FILTER=") + VWKS_FILTER_PATH;

// args holds what follows the program name. It is taken by value, so putting the tool's path in
// front leaves the caller's list as it was; the usage test still reads c.args[0] after the call.
ProgramResult Vwks(std::vector<std::string> args) {
    args.insert(args.begin(), kTool);
    return RunProgram(args, {kFilterEnv});
}

// Positions are column first, then row, both from 0: {1, 0} is B1, so TOTAL covers B1:B2 and the
// active range A1:B3. Two texts start with = and -, which the CSV guard marks, the third holds a
// comma, which needs quotes, and B3 stays empty, which ends the third CSV row with a bare comma.
Worksheet Small() {
    Worksheet ws(1);
    ws.DefaultCellFormat(0x71);
    ws.Bof().ActiveRange({0, 0}, {1, 2}).NamedRange("TOTAL", {1, 0}, {1, 1});
    ws.Label({0, 0}, "=1+2").Label({0, 1}, "-minus").Label({0, 2}, "plain, with comma");
    ws.Number({1, 0}, -5).Number({1, 1}, 2.5).Eof();
    return ws;
}

class Command : public ::testing::Test {
protected:
    // The returned path goes straight into a command line. The bytes are written as given, so
    // input that is no worksheet can be made the same way as a good one.
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = dir_ / name;
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    std::string Good() { return Write("good.wks", Small().Build()); }
    // GoogleTest builds a new fixture object for each test, so no test finds another's files in
    // Entries().
    ScratchDir dir_;
};

TEST_F(Command, EachFailureHasItsMessageItsCodeAndNoOutputFile) {
    Worksheet v1 = Small();
    Worksheet protectedSheet(1);
    // The password comes before the first cell. Both convert and ranges must answer such a sheet
    // with code 6.
    protectedSheet.Bof().ActiveRange({0, 0}, {1, 1}).Password().Number({0, 0}, 1).Eof();
    Worksheet truncated(1);
    // Valid records come first, then the sheet stops without Eof and is cut as well. That is code
    // 7, damage found while reading, as against code 4 for bytes that are not recognised as a
    // worksheet.
    truncated.Bof().ActiveRange({0, 0}, {1, 3}).Number({0, 0}, 1).Number({0, 1}, 2).Number({0, 2}, 3);
    truncated.Truncate(5);
    struct Case {
        std::string name;
        std::vector<std::string> args;  // FILE stands for the input
        Bytes input;
        int code;
        std::string message;
    };
    const std::string out = dir_ / "out.html";
    // Not const, because the loop puts the real path into each case's own args. The "missing" and
    // "folder" cases name their input themselves and so have no FILE and no bytes.
    std::vector<Case> cases = {
        {"missing", {"convert", dir_ / "none.wks", "-o", out}, {}, 3, "none.wks: cannot read: No such file or directory"},
        {"folder", {"convert", dir_.Path(), "-o", out}, {}, 3, "cannot read: not a regular file"},
        {"not a worksheet", {"convert", "FILE", "-o", out}, {'P', 'K', 3, 4, 0, 0, 0, 0}, 4,
         "not a worksheet of either version"},
        {"empty", {"convert", "FILE", "-o", out}, {}, 4, "not a worksheet of either version"},
        {"version", {"convert", "FILE", "--format-id", "838", "-o", out}, v1.Build(), 5,
         "a version-1 worksheet, but format id 838 is for version 2"},
        {"protected", {"convert", "FILE", "-o", out}, protectedSheet.Build(), 6,
         "the worksheet is password-protected"},
        {"truncated", {"convert", "FILE", "-o", out}, truncated.Build(), 7, "damaged or truncated (host read status 0x2007"},
        {"memory", {"convert", "FILE", "--fail-allocation", "1", "-o", out}, v1.Build(), 8, "out of memory"},
        {"unwritable", {"convert", "FILE", "-o", dir_ / "no/such/folder/out.html"}, v1.Build(), 9,
         "cannot write " + (dir_ / "no/such/folder/out.html") + ": No such file or directory"},
        {"output is a folder", {"convert", "FILE", "--to", "html", "-o", dir_.Path()}, v1.Build(), 9, "is a directory"},
        {"too large", {"convert", "FILE", "--max-output", "2000", "-o", out}, v1.Build(), 10,
         "larger than --max-output (2000 bytes)"},
        {"no range", {"convert", "FILE", "--range", "NOPE", "-o", out}, v1.Build(), 11, "no named range \"NOPE\""},
        {"no range index", {"convert", "FILE", "--range", "7", "-o", out}, v1.Build(), 11, "no named range \"7\""},
        {"no page", {"convert", "FILE", "--page", "3", "-o", dir_ / "out.csv"}, v1.Build(), 11,
         "no page 3: the conversion has 1"},
        {"ranges of a protected file", {"ranges", "FILE"}, protectedSheet.Build(), 6, "password-protected"},
        {"dump of a damaged file", {"dump", "FILE", "-o", dir_ / "out.jsonl"}, truncated.Build(), 7, "damaged"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = Write("input.wks", c.input);
        for (std::string& a : c.args)
            if (a == "FILE") a = input;
        // These two cases must run with an empty folder: the input written above is not theirs.
        if (c.name == "missing" || c.name == "folder") std::remove(input.c_str());
        ProgramResult r = Vwks(c.args);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
        // rfind with position 0 can match only at the start, so this checks the prefix and not
        // just that the text occurs.
        EXPECT_EQ(r.err.rfind("vwks: ", 0), 0u) << r.err;
        // Looks at the whole folder and not only at out.html, so a partial file under another name
        // fails the case too.
        for (const std::string& name : dir_.Entries()) {
            EXPECT_TRUE(name == "input.wks") << "left behind: " << name;
        }
        // Gives the next case an empty folder again.
        std::remove(input.c_str());
    }
}

// The three bytes are refused with code 4. An output opened for writing before the input was
// checked would have lost the earlier text by then.
TEST_F(Command, AFailedConversionLeavesAnEarlierOutputAsItWas) {
    const std::string out = dir_ / "kept.html";
    WriteFile(out, "earlier");
    const std::string bad = Write("bad.wks", {1, 2, 3});
    ProgramResult r = Vwks({"convert", bad, "-o", out});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(ReadFile(out), "earlier");
}

TEST_F(Command, ABadFileInABatchDoesNotStopTheOthers) {
    const std::string good = Good();
    const std::string bad = Write("bad.wks", {0, 0, 2, 0, 0x99, 0x51});
    const std::string other = Write("other.wks", Small().Build());
    const std::string outDir = dir_ / "out";
    mkdir(outDir.c_str(), 0755);
    // One job takes the files in turn, three jobs can work on all of them at once; codes, messages
    // and counts must be the same.
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        ProgramResult r = Vwks({"convert", good, bad, other, "--out-dir", outDir, "--to", "csv", "-j", jobs});
        // With one failure the batch exits with that file's own code, 4 here, although two files
        // converted.
        EXPECT_EQ(r.exitCode, 4) << r.err;
        // The failure's line, then the closing summary.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "vwks: " + bad + ": not a worksheet of either version\n");
        // The leading line break ties the summary to the start of a line of its own. The match
        // stops after the warnings because the rest of that line is not fixed here.
        EXPECT_NE(r.err.find("\nvwks: 2 converted, 1 failed, 0 skipped, 0 warnings, "), std::string::npos) << r.err;
        EXPECT_TRUE(Exists(outDir + "/good.csv"));
        EXPECT_TRUE(Exists(outDir + "/other.csv"));
        EXPECT_FALSE(Exists(outDir + "/bad.csv"));
    }
    // Failures of different kinds: the code says several failed.
    ProgramResult mixed = Vwks({"convert", bad, dir_ / "none.wks", good, "--out-dir", outDir});
    // The bad file alone would give 4 and the missing one 3; two different codes become 1. The
    // three lines are the two failures and the summary.
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_EQ(std::count(mixed.err.begin(), mixed.err.end(), '\n'), 3) << mixed.err;
}

// With two jobs the second file may be done first, so its text has to wait until the first file's
// text is out.
TEST_F(Command, TextForTheTerminalComesInTheOrderOfTheFiles) {
    const std::string a = Good();
    const std::string b = Write("b.wks", Small().Build());
    ProgramResult r = Vwks({"convert", a, b, "-j", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t first = r.out.find("==> " + a + " <==");
    const size_t second = r.out.find("==> " + b + " <==");
    // A heading that is not found gives npos, the largest size_t. Without these stops, a missing
    // second heading would still pass the comparison below.
    ASSERT_NE(first, std::string::npos) << r.out;
    ASSERT_NE(second, std::string::npos) << r.out;
    EXPECT_LT(first, second);
    EXPECT_NE(r.out.find("plain, with comma"), std::string::npos);
}

TEST_F(Command, TheFormatFollowsTheOutputExtension) {
    const std::string in = Good();
    struct Case {
        const char* name;
        const char* starts;
    };
    // No --to is given, so the name alone decides. Each format is told by how its file begins; the
    // CSV line also shows the guard's apostrophe at work in a file.
    for (const Case& c : {Case{"o.html", "<!DOCTYPE html>"}, Case{"o.json", "{\"schema\":\"vwks-document/2\""},
                          Case{"o.csv", "'=1+2,-5\r\n"}, Case{"o.txt", "Page 1\n"}}) {
        ProgramResult r = Vwks({"convert", in, "-o", dir_ / c.name});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ReadFile(dir_ / c.name).rfind(c.starts, 0), 0u) << c.name << ": " << ReadFile(dir_ / c.name);
    }
}

TEST_F(Command, TheCsvGuardIsOnByDefaultAndCanBeTurnedOff) {
    const std::string in = Good();
    ProgramResult guarded = Vwks({"convert", in, "--to", "csv"});
    // The guard puts an apostrophe before the texts that start with = or -, but not before the
    // number -5. The quotes around the text with a comma do not depend on the guard and stay when
    // it is off.
    EXPECT_EQ(guarded.out, "'=1+2,-5\r\n'-minus,2.5\r\n\"plain, with comma\",\r\n");
    ProgramResult plain = Vwks({"convert", in, "--to", "csv", "--no-csv-guard"});
    EXPECT_EQ(plain.out, "=1+2,-5\r\n-minus,2.5\r\n\"plain, with comma\",\r\n");
}

TEST_F(Command, UsageErrorsAndHelp) {
    const std::string in = Good();
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* text;  // in standard output for help, else standard error
    };
    // In the last case both inputs are the same file, so both would get the same name in the
    // output folder; this is refused before any conversion.
    const Case cases[] = {
        {{"--version"}, 0, "vwks 0.1.0"},
        {{"--help"}, 0, "convert"},
        {{"convert", "--help"}, 0, "--no-csv-guard"},
        {{"ranges", "--help"}, 0, "--json"},
        {{"dump", "--help"}, 0, "--range"},
        {{}, 2, "A subcommand is required"},
        {{"convert"}, 2, "FILE is required"},
        {{"convert", in, "--columns", "40"}, 2, "--columns"},
        {{"convert", in, "--to", "pdf"}, 2, "--to"},
        {{"convert", in, in, "-o", "x.html"}, 2, "-o takes one input file"},
        {{"convert", in, "-o", "x.pdf"}, 2, "cannot tell the format of x.pdf"},
        {{"convert", in, "-o", "x.html", "--out-dir", "d"}, 2, "excludes"},
        {{"convert", in, in, "--to", "json"}, 2, "give --out-dir"},
        {{"convert", in, in, "--out-dir", dir_.Path()}, 2, "would both write"},
    };
    for (const Case& c : cases) {
        ProgramResult r = Vwks(c.args);
        // The case without arguments has no args[0] to print.
        EXPECT_EQ(r.exitCode, c.code) << (c.args.empty() ? "" : c.args[0]) << r.err;
        const std::string& where = c.code == 0 ? r.out : r.err;
        EXPECT_NE(where.find(c.text), std::string::npos) << where;
    }
}

TEST_F(Command, RangesListsTheNamedRangeTable) {
    const std::string in = Good();
    ProgramResult r = Vwks({"ranges", in});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Entry 0 is the active range and named ranges count from 1. The cells are shown in A1 style,
    // so row 1 of the sheet's data appears as B2.
    EXPECT_EQ(r.out,
              "index  name            range\n"
              "0      (active range)  A1:B3\n"
              "1      TOTAL           B1:B2\n");
    ProgramResult j = Vwks({"ranges", in, "--json"});
    auto list = nlohmann::json::parse(j.out);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]["name"], "TOTAL");
    // The JSON keeps rows counted from 0: the end of B1:B2 is row 1.
    EXPECT_EQ(list[1]["last"]["row"], 1);

    // The lower-case name finds TOTAL, so case does not matter in the lookup. Only column B of the
    // first two rows is converted, hence one field a line.
    ProgramResult byName = Vwks({"convert", in, "--range", "total", "--to", "csv"});
    EXPECT_EQ(byName.exitCode, 0) << byName.err;
    EXPECT_EQ(byName.out, "-5\r\n2.5\r\n");
    // The number is the index that the ranges command prints, so 1 gives the same cells as the
    // name.
    ProgramResult byIndex = Vwks({"convert", in, "--range", "1", "--to", "csv"});
    EXPECT_EQ(byIndex.out, byName.out);
}

TEST_F(Command, DumpWritesOneJsonObjectPerRecord) {
    const std::string in = Good();
    ProgramResult r = Vwks({"dump", in});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    size_t n = 0;
    bool sawCell = false, sawText = false;
    while (std::getline(lines, line)) {
        auto j = nlohmann::json::parse(line);
        // n++ both checks that the indexes run from 0 without a gap and counts the records.
        EXPECT_EQ(j["index"], n++);
        EXPECT_TRUE(j.contains("kind") && j.contains("subkind") && j.contains("count") && j.contains("length"));
        if (j["subkind"] == "cell") sawCell = true;
        // The kind is tested first, so fields are looked up only in text records. The text is the
        // cell's own, without the CSV guard's apostrophe.
        if (j["kind"] == "OUT_TEXT" && j["fields"]["text"] == "=1+2") sawText = true;
    }
    EXPECT_GT(n, 5u);
    EXPECT_TRUE(sawCell);
    EXPECT_TRUE(sawText);
    ProgramResult toFile = Vwks({"dump", in, "-o", dir_ / "d.jsonl"});
    EXPECT_EQ(toFile.exitCode, 0);
    // The dump must be the same bytes whether it goes to a file or to standard output.
    EXPECT_EQ(ReadFile(dir_ / "d.jsonl"), r.out);
}

TEST(Samples, TheCommittedSamplesAreWhatTheGeneratorWrites) {
    ScratchDir dir;
    ProgramResult r = RunProgram({VWKS_MAKE_SAMPLES_PATH, dir.Path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"sample-v1.wks", "sample-v2.wks"}) {
        const std::string made = ReadFile(dir / name);
        const std::string committed = ReadFile(std::string(VWKS_SOURCE_DIR) + "/examples/" + name);
        // Two empty strings would compare equal, so this keeps the comparison below from passing
        // on nothing.
        EXPECT_FALSE(made.empty());
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both binary files when they
        // differ.
        EXPECT_TRUE(made == committed) << name << " differs from the generator's output; "
                                       << "run vwks_make_samples examples";
    }
}

}  // namespace
}  // namespace vwks::test
