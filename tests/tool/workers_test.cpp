// The command's worker processes: each converts many files; a crash or an
// exit without a result costs one file, which is reported failed, and its
// worker is replaced; a single file is contained the same way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

#include "support/worksheet_builder.h"
#include "tool/program.h"

namespace vwks::test {
namespace {

const std::string kTool = VWKS_TOOL_PATH;
const std::string kCrashingFilter = VWKS_CRASHING_FILTER_PATH;

// A small sheet; a range named CRASH or EXIT makes the crashing filter misbehave.
Bytes Sheet(const std::string& rangeName) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 1});
    if (!rangeName.empty()) ws.NamedRange(rangeName, {0, 0}, {1, 1});
    ws.Number({0, 0}, 1).Number({1, 1}, 2).Eof();
    return ws.Build();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(Workers, ACrashCostsOneFileAndItsWorkerIsReplaced) {
    ScratchDir dir;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a", ""}, {"crash", "CRASH"}, {"b", ""}, {"exit", "EXIT"}, {"c", ""}, {"d", ""}};
    std::vector<std::string> args = {kTool, "convert"};
    for (const auto& [name, range] : files) {
        const Bytes bytes = Sheet(range);
        WriteFile(dir / (name + ".wks"), std::string(bytes.begin(), bytes.end()));
        args.push_back(dir / (name + ".wks"));
    }
    const std::string pidLog = dir / "pids";
    const std::string out = dir / "out";
    args.insert(args.end(), {"--out-dir", out, "--to", "csv", "-j", "1", "--filter", kCrashingFilter});
    std::filesystem::create_directories(out);

    ProgramResult r = RunProgram(args, {"VWKS_TEST_PID_LOG=" + pidLog});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("vwks: " + (dir / "crash.wks") + ": the conversion stopped on signal 11\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("vwks: " + (dir / "exit.wks") +
                         ": the worker process ended without a result (exit status 0)\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("vwks: 4 converted, 2 failed, 0 skipped"), std::string::npos) << r.err;
    for (const char* name : {"a", "b", "c", "d"}) EXPECT_TRUE(Exists(out + "/" + name + ".csv")) << name;
    for (const char* name : {"crash", "exit"}) EXPECT_FALSE(Exists(out + "/" + name + ".csv")) << name;

    // One worker at a time: a converts in the worker that then dies on
    // crash; b and exit share its replacement; c and d share the next one.
    const std::vector<std::string> pids = Lines(ReadFile(pidLog));
    ASSERT_EQ(pids.size(), 6u) << ReadFile(pidLog);
    EXPECT_EQ(pids[0], pids[1]);
    EXPECT_NE(pids[1], pids[2]);
    EXPECT_EQ(pids[2], pids[3]);
    EXPECT_NE(pids[3], pids[4]);
    EXPECT_EQ(pids[4], pids[5]);
}

TEST(Workers, OneFileIsContainedAsInABatch) {
    ScratchDir dir;
    for (const char* name : {"CRASH", "EXIT"}) {
        const Bytes bytes = Sheet(name);
        WriteFile(dir / name, std::string(bytes.begin(), bytes.end()));
    }
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"convert", dir / "CRASH", "-o", dir / "x.csv"}, ": the conversion stopped on signal 11\n"},
        {{"convert", dir / "CRASH"}, ": the conversion stopped on signal 11\n"},
        {{"convert", dir / "EXIT", "-o", dir / "x.csv"}, ": the worker process ended without a result (exit status 0)\n"},
        {{"ranges", dir / "CRASH"}, ": the conversion stopped on signal 11\n"},
        {{"identify", dir / "CRASH"}, ": the conversion stopped on signal 11\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {kTool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("--filter");
        args.push_back(kCrashingFilter);
        SCOPED_TRACE(args[1] + " " + args[2]);
        ProgramResult r = RunProgram(args);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.err, "vwks: " + args[2] + c.message);
        EXPECT_FALSE(Exists(dir / "x.csv"));
    }
}

// Texts for standard output wait for their turn in the parent: a job early
// in the batch that does not finish while many others do must not use up
// the parent's descriptors (the run then waited forever for a descriptor
// the system had dropped). The first file hangs in its worker until the
// test kills that worker, once every other file is done.
TEST(Workers, TextsWaitingBehindASlowFileDoNotUseUpTheDescriptors) {
    ScratchDir dir;
    std::vector<std::string> args = {"/usr/bin/prlimit", "--nofile=160", kTool, "convert", "--to", "text", "-j", "2",
                                     "--filter", kCrashingFilter};
    const Bytes hang = Sheet("HANG"), small = Sheet("");
    WriteFile(dir / "a.wks", std::string(hang.begin(), hang.end()));
    args.push_back(dir / "a.wks");
    constexpr int kSmall = 180;
    for (int i = 0; i < kSmall; ++i) {
        const std::string path = dir / ("b" + std::to_string(1000 + i) + ".wks");
        WriteFile(path, std::string(small.begin(), small.end()));
        args.push_back(path);
    }
    const std::string pidLog = dir / "pids", out = dir / "out.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int to = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(to, 1);
        dup2(null, 2);
        setenv("VWKS_TEST_PID_LOG", pidLog.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Every file opened but the one queued behind the hanging file in its
    // worker, which opened only that one.
    std::vector<std::string> pids;
    for (int wait = 0; wait < 3000 && pids.size() < kSmall; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pids = Lines(ReadFile(pidLog));
    }
    ASSERT_EQ(pids.size(), static_cast<size_t>(kSmall));
    std::map<std::string, int> opens;
    for (const std::string& p : pids) ++opens[p];
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the last results reach the parent
    for (const auto& [worker, count] : opens) {
        if (count == 1) kill(std::stoi(worker), SIGKILL);
    }
    int status = 0;
    pid_t ended = 0;
    for (int wait = 0; wait < 1000 && (ended = waitpid(pid, &status, WNOHANG)) == 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_NE(ended, 0) << "the run did not end";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string text = ReadFile(out);
    size_t banners = 0;
    for (size_t at = text.find("==> "); at != std::string::npos; at = text.find("==> ", at + 1)) ++banners;
    EXPECT_EQ(banners, static_cast<size_t>(kSmall));  // every small file's text, none lost
}

}  // namespace
}  // namespace vwks::test
