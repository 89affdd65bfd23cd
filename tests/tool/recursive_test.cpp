// vwks convert --recursive: worksheets found by content in a nested tree,
// mirrored under the output folder, the rest passed over; the manifest's
// records and hashes; a run killed half-way and resumed with --skip-existing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "support/worksheet_builder.h"
#include "tool/program.h"

namespace vwks::test {
namespace {

// Runs the command-line tool as a separate process on small trees and judges it from outside, by
// exit code, standard error, output files and manifest. Worksheets are built in memory and written
// into a scratch folder of the test's own, and the manifest is read back line by line as JSON.
// Hashes are compared with those of the system's sha256sum, so the tool is not checked against
// itself. Two tests start the process by hand, one to kill it with its workers and one to give it
// a terminal.
const std::string kTool = VWKS_TOOL_PATH;
const std::string kFilterEnv = std::string("VWKS_FILTER=") + VWKS_FILTER_PATH;
const std::string kCrashingFilter = VWKS_CRASHING_FILTER_PATH;

// Takes the arguments by value because the tool's path is inserted in front; callers begin with
// the subcommand.
ProgramResult Vwks(std::vector<std::string> args) {
    args.insert(args.begin(), kTool);
    return RunProgram(args, {kFilterEnv});
}

// Builds a small sheet with one number and one label. Version 2 needs its cells between PageBegin
// and PageEnd, version 1 goes without. The range name lets a test mark one file, as the resume
// test does with "HANG".
Bytes Sheet(int version, const std::string& rangeName = "") {
    Worksheet ws(version);
    ws.Bof().ActiveRange({0, 0}, {1, 1});
    if (!rangeName.empty()) ws.NamedRange(rangeName, {0, 0}, {1, 1});
    if (version == 2) ws.PageBegin(0);
    ws.Number({0, 0}, 1).Label({1, 1}, "two");
    if (version == 2) ws.PageEnd();
    return ws.Eof().Build();
}

// Makes the folders first, so a test can name a deep path at once. Building the string from a
// range keeps zero bytes.
void Put(const std::string& path, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A manifest holds one JSON object a line. No lines give an empty list; a line that is not whole
// JSON makes parse throw.
std::vector<nlohmann::json> Records(const std::string& manifest) {
    std::vector<nlohmann::json> records;
    std::istringstream in(ReadFile(manifest));
    for (std::string line; std::getline(in, line);) records.push_back(nlohmann::json::parse(line));
    return records;
}

// sha256sum prints 64 hex digits before the name. The cut relies on paths without a backslash or
// newline, for which it would put a backslash in front.
std::string Sha256Sum(const std::string& path) {
    ProgramResult r = RunProgram({"/usr/bin/sha256sum", path});
    return r.out.substr(0, 64);
}

TEST(Recursive, ConvertsTheWorksheetsOfATreeIntoTheSamePathsAndPassesOverTheRest) {
    ScratchDir dir;
    const std::string root = dir / "disk", out = dir / "out", manifest = dir / "manifest.jsonl";
    Put(root + "/a.wks", Sheet(1));
    Put(root + "/sub/deeper/NOEXT", Sheet(2));
    Bytes cut = Sheet(1);
    // Only the end is lost, so the file is still known as a version 1 worksheet: the test expects
    // "failed" with version 1, not "skipped".
    cut.resize(cut.size() - 6);
    Put(root + "/sub/bad.wks", cut);
    Put(root + "/notes.txt", {'h', 'i', '\n'});
    Put(dir / "outside.wks", Sheet(1));
    // The target is a good worksheet, so the skip must come from where the link leads and not from
    // its content. The second link's target is relative to sub and stays inside the root, so it
    // converts under the link's own name.
    std::filesystem::create_symlink(dir / "outside.wks", root + "/link-out.wks");
    std::filesystem::create_symlink("../a.wks", root + "/sub/link-in.wks");

    ProgramResult r = Vwks({"convert", "--recursive", root, "--out-dir", out, "--to", "csv", "--manifest", manifest});
    // One failed input sets the exit code of the whole run, although three others converted. The
    // same 7 stands in that input's record.
    EXPECT_EQ(r.exitCode, 7) << r.err;  // the damaged file
    for (const char* made : {"a.csv", "sub/deeper/NOEXT.csv", "sub/link-in.csv"}) {
        EXPECT_TRUE(Exists(out + "/" + made)) << made;
    }
    for (const char* absent : {"notes.csv", "sub/bad.csv", "link-out.csv"}) EXPECT_FALSE(Exists(out + "/" + absent)) << absent;
    EXPECT_NE(r.err.find("vwks: " + root + "/sub/bad.wks: damaged or truncated"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vwks: " + root + "/notes.txt: skipped: not a worksheet\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("vwks: " + root + "/link-out.wks: skipped: a symbolic link out of " + root + "\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("vwks: 3 converted, 1 failed, 2 skipped, 0 warnings, "), std::string::npos) << r.err;

    // One record per input, in the order they finished; hashes as sha256sum gives them.
    std::map<std::string, nlohmann::json> records;
    // Keyed by input, since the order of finishing is not fixed.
    for (const nlohmann::json& rec : Records(manifest)) records[rec["input"]] = rec;
    struct Expected {
        std::string input, status;
        int exitCode;
        // Held as JSON so that nullptr can stand for the null of an input without a version.
        nlohmann::json version;
    };
    const std::vector<Expected> expected = {
        {"a.wks", "converted", 0, 1},           {"link-out.wks", "skipped", 0, nullptr},
        {"notes.txt", "skipped", 0, nullptr},   {"sub/bad.wks", "failed", 7, 1},
        {"sub/deeper/NOEXT", "converted", 0, 2}, {"sub/link-in.wks", "converted", 0, 1},
    };
    // Counted on the raw list, because two records for one input would fall together in the map.
    ASSERT_EQ(Records(manifest).size(), expected.size()) << ReadFile(manifest);
    for (size_t i = 0; i < expected.size(); ++i) {
        const nlohmann::json& rec = records[expected[i].input];
        SCOPED_TRACE(expected[i].input);
        EXPECT_EQ(rec["input"], expected[i].input);
        EXPECT_EQ(rec["root"], root);
        EXPECT_EQ(rec["status"], expected[i].status);
        EXPECT_EQ(rec["exit_code"], expected[i].exitCode);
        EXPECT_EQ(rec["version"], expected[i].version);
        EXPECT_TRUE(rec["warnings"].is_array());
        EXPECT_TRUE(rec["seconds"].is_number());
        if (expected[i].input == "link-out.wks") {
            EXPECT_TRUE(rec["sha256"].is_null());  // never read
            continue;
        }
        const std::string input = root + "/" + expected[i].input;
        EXPECT_EQ(rec["sha256"], Sha256Sum(input));
        EXPECT_EQ(rec["bytes"], std::filesystem::file_size(input));
        // A skipped or failed input that was read still has its hash and size recorded, but lists
        // no outputs.
        if (expected[i].status != "converted") {
            EXPECT_TRUE(rec["outputs"].empty());
            continue;
        }
        // Asserted, not just expected, because the next lines index the first output.
        ASSERT_EQ(rec["outputs"].size(), 1u);
        const std::string output = rec["outputs"][0]["path"];
        // rfind with position 0 finds a match at the start or nowhere, so this tests for a prefix.
        EXPECT_EQ(output.rfind(out + "/", 0), 0u) << output;
        EXPECT_EQ(rec["outputs"][0]["sha256"], Sha256Sum(output));
        EXPECT_EQ(rec["outputs"][0]["bytes"], std::filesystem::file_size(output));
    }
}

// Both inputs would become q.csv and one would overwrite the other, so the old extension stays in
// the name. A stem that stands alone drops it, as a.wks does in the test above.
TEST(Recursive, TwoFilesOfOneStemKeepTheirWholeNames) {
    ScratchDir dir;
    Put(dir / "in/q.wks", Sheet(1));
    Put(dir / "in/q.wk1", Sheet(1));
    ProgramResult r = Vwks({"convert", "-r", dir / "in", "--out-dir", dir / "out", "--to", "csv", "-q"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(Exists(dir / "out/q.wks.csv"));
    EXPECT_TRUE(Exists(dir / "out/q.wk1.csv"));
}

// Starts the command in a process group of its own, so the test can kill
// it together with its workers.
pid_t Start(const std::vector<std::string>& argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The group is set here and again in the parent, so it exists whichever side runs first.
        // The kill by group depends on it.
        setpgid(0, 0);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached if execv fails. _exit skips the exit handlers and buffers copied from the test
        // process, which would otherwise run or be flushed twice.
        _exit(127);
    }
    // Fails if the child has already called execv, but by then the child has made the group
    // itself.
    setpgid(pid, pid);
    return pid;
}

TEST(Recursive, ARunKilledHalfWayKeepsWhatItDidAndResumesWithSkipExisting) {
    ScratchDir dir;
    const std::string in = dir / "in", out = dir / "out";
    for (int i = 0; i < 10; ++i) Put(in + "/f" + std::to_string(i) + ".wks", Sheet(1, i == 5 ? "HANG" : ""));

    // The filter stops at f5: the run is killed there, its workers with it.
    const std::string first = dir / "first.jsonl";
    // With one worker the inputs go through one at a time, so f0 to f4 are recorded before f5
    // blocks the run.
    const pid_t pid = Start({kTool, "convert", "-r", in, "--out-dir", out, "--to", "csv", "-j", "1", "--manifest",
                             first, "--filter", kCrashingFilter});
    // Polls for at most 1000 * 10 ms, about ten seconds of sleep, so a broken run ends in the
    // assertion below and not in a test that hangs.
    for (int wait = 0; wait < 1000 && Records(first).size() < 5; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The negative number addresses the whole process group, workers included. waitpid then
    // collects the command itself.
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::vector<nlohmann::json> done = Records(first);
    ASSERT_EQ(done.size(), 5u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Exists(out + "/f" + std::to_string(i) + ".csv"), i < 5) << i;
    for (const nlohmann::json& rec : done) EXPECT_EQ(rec["status"], "converted");
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".vwks-"), std::string::npos) << name;  // no temporary file left
    }

    // Resumed: what was done is skipped, the rest converts.
    Put(in + "/f5.wks", Sheet(1));
    const std::string second = dir / "second.jsonl";
    // The normal filter is back and f5 has been rewritten without the "HANG" name, so nothing
    // blocks this time. The run has a fresh manifest, so ten records mean one for each input.
    ProgramResult resumed = Vwks({"convert", "-r", in, "--out-dir", out, "--to", "csv", "--skip-existing",
                                  "--manifest", second});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err;
    EXPECT_NE(resumed.err.find("vwks: 5 converted, 0 failed, 5 skipped, 0 warnings, "), std::string::npos)
        << resumed.err;
    std::vector<nlohmann::json> again(10);
    ASSERT_EQ(Records(second).size(), 10u);
    // "f7.wks" without its first letter is "7.wks", of which stoul reads the 7. An input without a
    // record leaves a null entry, which fails the status check.
    for (const nlohmann::json& rec : Records(second)) again.at(std::stoul(rec["input"].get<std::string>().substr(1))) = rec;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(again[i]["status"], i < 5 ? "skipped" : "converted") << i;
        ASSERT_EQ(again[i]["outputs"].size(), 1u) << i;  // a skipped input names the output it already has
        EXPECT_EQ(again[i]["outputs"][0]["sha256"], Sha256Sum(out + "/f" + std::to_string(i) + ".csv"));
    }

    // A finished tree converts nothing.
    ProgramResult third = Vwks({"convert", "-r", in, "--out-dir", out, "--to", "csv", "--skip-existing"});
    // No manifest is passed to this run, so the skips must rest on the output files alone.
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_NE(third.err.find("vwks: 0 converted, 0 failed, 10 skipped, 0 warnings, "), std::string::npos) << third.err;
}

// A name that is not UTF-8 (a byte of an old code page) is mirrored byte
// for byte, in each format, one worker or several.
TEST(Recursive, AnOutputTakesItsInputsNameByteForByte) {
    ScratchDir dir;
    // The byte E9 followed by a space is not valid UTF-8, and 01 is a control character, so any
    // re-encoding or clean-up of names would show.
    const std::string name = "caf\xe9 \x01sheet";
    Put(dir / ("in/sub/" + name + ".wks"), Sheet(1));
    for (const char* format : {"html", "csv", "json"}) {
        for (const char* workers : {"1", "2"}) {
            SCOPED_TRACE(std::string(format) + " -j " + workers);
            // Each combination has its own output folder, so a file left by one run cannot satisfy
            // the check of another.
            const std::string out = dir / (std::string("out-") + format + workers);
            ProgramResult r = Vwks({"convert", "-r", dir / "in", "--out-dir", out, "--to", format, "-j", workers, "-q"});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(Exists(out + "/sub/" + name + "." + format));
        }
    }
}

// A worksheet of several pages writes a CSV file a page, named after its
// pages: a resumed run finds them through the manifest's record.
TEST(Recursive, SkipExistingFindsTheFilesAPageOfAnEarlierRunInItsManifest) {
    ScratchDir dir;
    Worksheet pages(2);
    // The third coordinate is the page, counted from 0.
    pages.Bof().ActiveRange({0, 0, 0}, {1, 1, 1});
    pages.PageBegin(0).PageName("One").Number({0, 0, 0}, 1).PageEnd();
    pages.PageBegin(1).PageName("Two").Number({0, 0, 1}, 2).PageEnd();
    Put(dir / "in/book.wks", pages.Eof().Build());
    Put(dir / "in/sheet.wks", Sheet(1));
    const std::string manifest = dir / "m.jsonl";
    const std::vector<std::string> run = {"convert", "-r", dir / "in", "--out-dir", dir / "out", "--to", "csv",
                                          "--skip-existing", "--manifest", manifest};
    ProgramResult first = Vwks(run);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.err.find("vwks: 2 converted, 0 failed, 0 skipped"), std::string::npos) << first.err;
    ProgramResult second = Vwks(run);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("vwks: 0 converted, 0 failed, 2 skipped"), std::string::npos) << second.err;
    const std::vector<nlohmann::json> records = Records(manifest);
    // Two runs of two inputs give four records: a run adds to an existing manifest and does not
    // replace it.
    ASSERT_EQ(records.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        const nlohmann::json& converted = records[i];
        // Records 0 and 1 come from the first run, 2 and 3 from the second, either pair in any
        // order. If record 2 is not the same input, record 3 must be.
        const nlohmann::json& skipped = records[converted["input"] == records[2]["input"] ? 2 : 3];
        EXPECT_EQ(skipped["status"], "skipped");
        EXPECT_EQ(skipped["outputs"], converted["outputs"]);  // the same files, with the same hashes
        EXPECT_EQ(converted["outputs"].size(), converted["input"] == "book.wks" ? 2u : 1u);
    }

    // A page file gone, or older than its input: the input converts again.
    std::filesystem::remove(records[0]["input"] == "book.wks" ? records[0]["outputs"][1]["path"].get<std::string>()
                                                              : records[1]["outputs"][1]["path"].get<std::string>());
    // One of the book's two page files is gone, which is enough to convert the whole book again,
    // while the other sheet is still skipped.
    ProgramResult third = Vwks(run);
    EXPECT_NE(third.err.find("vwks: 1 converted, 0 failed, 1 skipped"), std::string::npos) << third.err;
}

// Runs the command with standard error on a terminal (a pseudo-terminal)
// and returns what it showed there.
std::string OnTerminal(const std::vector<std::string>& argv) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // The other end can be opened only after unlockpt. The text returned on failure matches none
    // of the expectations, so the test fails and shows it.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no terminal";
    const std::string slave = ptsname(master);
    const pid_t pid = fork();
    if (pid == 0) {
        // Opened in the child and not in the test process, so the terminal has no other holder and
        // the read loop ends when the command does.
        const int tty = open(slave.c_str(), O_RDWR);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(tty, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // putenv keeps the pointer it is given, and the constant outlives the call. Done after
        // fork, it leaves the test's own environment alone.
        putenv(const_cast<char*>(kFilterEnv.c_str()));
        execv(args[0], args.data());
        _exit(127);
    }
    std::string shown;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the command, the last holder of the terminal, is gone
        shown.append(buffer, static_cast<size_t>(n));
    }
    // Waiting comes after the reading: a command blocked on a full terminal buffer would not exit.
    waitpid(pid, nullptr, 0);
    close(master);
    return shown;
}

TEST(Recursive, ATerminalGetsAProgressLineAndQuietSilencesItWithTheSummary) {
    ScratchDir dir;
    for (int i = 0; i < 3; ++i) Put(dir / ("in/f" + std::to_string(i) + ".wks"), Sheet(1));
    const std::vector<std::string> run = {kTool, "convert", "-r", dir / "in", "--out-dir", dir / "out", "--to", "csv"};
    const std::string shown = OnTerminal(run);
    EXPECT_NE(shown.find("[1/3]"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[3/3]"), std::string::npos) << shown;
    EXPECT_NE(shown.find("vwks: 3 converted, 0 failed, 0 skipped, 0 warnings, "), std::string::npos) << shown;

    std::vector<std::string> quiet = run;
    quiet.push_back("-q");
    // An empty string means that neither the progress line nor the summary was written.
    EXPECT_EQ(OnTerminal(quiet), "");
}

}  // namespace
}  // namespace vwks::test
