// The command keeps the conventions of Unix tools: inputs that are not
// regular files are refused at once, "-" is standard input or output, an
// output never replaces an input or a device, every refused write is exit 9,
// every bound is on the bytes written, every failure one line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <thread>

#include "support/bench_sheets.h"
#include "support/worksheet_builder.h"
#include "tool/program.h"

namespace vwks::test {
namespace {

// Starts the tool through a shell, so that a case can set redirections, pipes and limits, and then
// checks exit code, streams and folder contents. The fixture writes one small sheet and converts
// it once; that CSV is the reference for the other ways of reading and writing the same sheet. The
// signal test forks by itself because it needs the tool's own process id. The memory test runs
// under an address-space limit, and the page test reads a committed sample and hands the cell
// lines to Python.
const std::string kTool = VWKS_TOOL_PATH;
const std::string kFilterEnv = std::string("VWKS_FILTER=") + VWKS_FILTER_PATH;

// The command under /usr/bin/timeout, so that a case that would block fails
// instead of hanging; shell text (a redirection) may come before it.
ProgramResult Vwks(const std::vector<std::string>& args, const std::string& shellBefore = "") {
    // For two arguments the script is: exec /usr/bin/timeout 60 "$0" "$1" "$2". The first word
    // after a -c script becomes $0, so kTool stands there. Arguments travel as positional
    // parameters and are not parsed by the shell, so spaces or quotes in them do no harm;
    // shellBefore is parsed. On expiry timeout exits with 124, a code that no case expects.
    std::string script = shellBefore + " exec /usr/bin/timeout 60 \"$0\"";
    // args may hold at most nine entries, since sh reads "$10" as $1 followed by a 0.
    for (size_t i = 0; i < args.size(); ++i) script += " \"$" + std::to_string(i + 1) + "\"";
    std::vector<std::string> argv = {"/bin/sh", "-c", script, kTool};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, {kFilterEnv});
}

// Returned as a string, so that it can be compared directly with what ReadFile gives. Each call
// builds the same bytes, which lets a test check later that the input was not changed.
std::string Small() {
    Worksheet ws(1);
    ws.DefaultCellFormat(0x71);
    ws.Bof().ActiveRange({0, 0}, {1, 1});
    ws.Label({0, 0}, "label").Number({1, 0}, 2.5).Number({1, 1}, -5).Eof();
    const Bytes bytes = ws.Build();
    return std::string(bytes.begin(), bytes.end());
}

// lstat does not follow links, so a link to a FIFO does not count. A path that does not exist
// gives false.
bool IsFifo(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

class Conventions : public ::testing::Test {
protected:
    void SetUp() override {
        input_ = dir_ / "in.wks";
        WriteFile(input_, Small());
        // The reference comes from the plainest run, a named file to standard output. If it fails,
        // the assertion ends the test before anything is compared with an empty text.
        const ProgramResult csv = Vwks({"convert", input_, "--to", "csv"});
        ASSERT_EQ(csv.exitCode, 0) << csv.err;
        csv_ = csv.out;
    }
    ScratchDir dir_;
    std::string input_;
    std::string csv_;  // what the input gives as CSV
};

// Every case runs in the same folder, which holds the input, a FIFO, a socket, a link to the input
// and a copy of it. Each run must leave that set of names and the input's bytes as they were.
TEST_F(Conventions, EachFailureIsOneLineWithItsCodeAndLeavesNoFile) {
    const std::string fifo = dir_ / "fifo";
    // No process writes to this FIFO. A plain open for reading would wait for a writer, so the
    // tool has to look at the file's type before it opens it in that way.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir_ / "socket";
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    // bind is what creates the socket's entry in the folder.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The link has another name than the input but leads to the same file, so comparing paths as
    // text would not notice that the output is the input.
    symlink(input_.c_str(), (dir_ / "link.wks").c_str());
    // With --to text and this same folder as --out-dir, d.txt would be written to d.txt: the clash
    // is with a name the tool makes itself, not one given by the user.
    WriteFile(dir_ / "d.txt", ReadFile(input_));

    struct Case {
        std::string name;
        std::vector<std::string> args;
        int code;
        std::string message;
        std::string shell = "";  // redirections before the command
        size_t lines = 1;        // a batch adds its closing summary to each failure's line
    };
    const std::string in = input_;
    // The batch with a FIFO converts its good file and so does write an output. It goes to a
    // second folder, since the first is compared before and after.
    ScratchDir elsewhere;
    const std::vector<Case> cases = {
        {"a FIFO as input", {"convert", fifo, "-o", dir_ / "x.html"}, 3, "cannot read: not a regular file"},
        {"a FIFO among other inputs", {"convert", in, fifo, "--out-dir", elsewhere / "o"}, 3, "fifo: cannot read", "",
         2},
        {"a device as input", {"convert", "/dev/zero", "--to", "csv"}, 3, "not a regular file"},
        {"a socket as input", {"ranges", socketPath}, 3, "not a regular file"},
        {"output is the input", {"convert", in, "-o", in, "--to", "text"}, 2, "is the input"},
        {"output is the input through a link", {"convert", in, "-o", dir_ / "link.wks", "--to", "csv"}, 2,
         "is the input"},
        {"the out-dir file is the input", {"convert", dir_ / "d.txt", "--out-dir", dir_.Path(), "--to", "text"}, 2,
         "is the input"},
        {"standard output is the input", {"convert", in, "--to", "csv"}, 2, "standard output is the input",
         ">>\"$1\""},
        {"dump to the input", {"dump", in, "-o", in}, 2, "is the input"},
        {"convert to a full device", {"convert", in, "--to", "csv"}, 9,
         "cannot write standard output: No space left on device", ">/dev/full"},
        {"ranges to a full device", {"ranges", in}, 9, "No space left on device", ">/dev/full"},
        {"dump to a full device", {"dump", in}, 9, "No space left on device", ">/dev/full"},
        {"-o a full device", {"convert", in, "-o", "/dev/full", "--to", "csv"}, 9, "No space left on device"},
        {"standard output closed", {"convert", in, "--to", "csv"}, 9, "cannot write standard output", ">&-"},
        {"dump past --max-output", {"dump", in, "--max-output", "1000"}, 10, "larger than --max-output (1000 bytes)"},
        {"ranges past --max-output", {"ranges", in, "--max-output", "10"}, 10, "--max-output (10 bytes)"},
        {"identify past --max-output", {"identify", in, "--max-output", "5"}, 10, "--max-output (5 bytes)"},
        {"identify to a full device", {"identify", in}, 9, "No space left on device", ">/dev/full"},
        {"a batch to a full device", {"convert", in, in}, 9, "0 converted, 2 failed", ">/dev/full", 3},
        {"convert past --max-output", {"convert", in, "--to", "json", "--max-output", "1K"}, 10, "(1024 bytes)"},
        {"standard input past --max-input", {"convert", "-", "--to", "csv", "--max-input", "10"}, 3,
         "standard input holds more than --max-input (10 bytes)", "<\"$1\""},
        {"-o extension against --to", {"convert", in, "-o", dir_ / "a.json", "--to", "csv"}, 2,
         "names json output but --to is csv"},
        {"unknown code page", {"convert", in, "--codepage", "12345"}, 2, "supported: 437, "},
        {"negative size", {"convert", in, "--max-output", "-5"}, 2, "--max-output: -5 is not a size"},
        {"huge size", {"dump", in, "--max-output", "99999999999999999999"}, 2, "is not a size"},
        {"huge page", {"convert", in, "--page", "99999999999999999999"}, 2, "--page: 99999999999999999999"},
        {"page range backwards", {"convert", in, "--page", "3-2"}, 2, "is not a list of pages"},
        {"no such page", {"convert", in, "--page", "2", "--to", "json", "-o", dir_ / "p.json"}, 11,
         "no page 2: the conversion has 1"},
        {"a parser error", {"convert", in, "--jobs", "0"}, 2, "--jobs"},
        {"columns not a number", {"convert", in, "--columns", "abc"}, 2,
         "--columns: abc is not one of 32, 50 or 64"},
        {"columns out of the choices", {"dump", in, "--columns", "99999999999999999999"}, 2, "is not one of 32, 50"},
        {"format id not a number", {"convert", in, "--format-id", "abc"}, 2,
         "--format-id: abc is not one of 836, 837 or 838"},
        {"an empty page list", {"convert", in, "--page", ""}, 2, "--page:  is not a list of pages"},
        {"jobs not a number", {"identify", in, "-j", "abc"}, 2, "--jobs: abc is not a whole number from 1 to 256"},
        {"allocation count not a number", {"ranges", in, "--fail-allocation", "x"}, 2,
         "--fail-allocation: x is not a whole number"},
        {"standard input twice", {"convert", "-", "-", "--out-dir", dir_ / "o"}, 2, "read once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = dir_.Entries();
        std::string shell = c.shell;
        // In the script itself $1 would be the subcommand, so the input's path is put in here. A
        // case with >>"$1" becomes an append to the input; a plain > would let the shell empty the
        // file before the tool had started.
        if (shell.find("$1") != std::string::npos) shell.replace(shell.find("$1"), 2, in);
        const ProgramResult r = Vwks(c.args, shell);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // std::count gives a signed number and lines is unsigned; the cast avoids a comparison of
        // mixed signs.
        EXPECT_EQ(static_cast<size_t>(std::count(r.err.begin(), r.err.end(), '\n')), c.lines) << r.err;
        // Entries also shows the FIFO, the socket and the link, so removing or renaming one of
        // them fails the case as well as adding a file.
        EXPECT_EQ(dir_.Entries(), before) << "nothing written beside the input";
        EXPECT_EQ(ReadFile(in), Small()) << "the input is kept";
    }
    close(sock);
}

TEST_F(Conventions, DashIsStandardInputAndStandardOutput) {
    // Here standard input is a regular file opened by the shell; further down it is a pipe from
    // cat. Both must work.
    const ProgramResult piped = Vwks({"convert", "-", "--to", "csv"}, "<\"" + input_ + "\"");
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out, csv_);
    // /dev/stdin is taken as another spelling of "-", although a file of that name is not a
    // regular one when a pipe is behind it.
    const ProgramResult devStdin = Vwks({"convert", "/dev/stdin", "-o", "-", "--to", "csv"}, "<\"" + input_ + "\"");
    EXPECT_EQ(devStdin.out, csv_);
    const ProgramResult toDash = Vwks({"convert", input_, "-o", "-", "--to", "csv"});
    EXPECT_EQ(toDash.out, csv_);
    EXPECT_FALSE(Exists(dir_ / "-"));
    const ProgramResult ranges = Vwks({"ranges", "-"}, "<\"" + input_ + "\"");
    EXPECT_EQ(ranges.exitCode, 0) << ranges.err;
    EXPECT_NE(ranges.out.find("(active range)"), std::string::npos);
    // identify reads standard input as a file, piped or redirected, within --max-input.
    const ProgramResult identified = Vwks({"identify", "-"}, "cat \"" + input_ + "\" |");
    EXPECT_EQ(identified.exitCode, 0) << identified.err;
    // Standard input has no file name, so reports call it stdin.
    EXPECT_EQ(identified.out.rfind("stdin: version ", 0), 0u) << identified.out;
    // The exit code is that of unreadable input, 3, but the reason is expected in the JSON on
    // standard output, beside the path it belongs to.
    const ProgramResult tooBig =
        Vwks({"identify", "/dev/stdin", "--json", "--max-input", "10"}, "cat \"" + input_ + "\" |");
    EXPECT_EQ(tooBig.exitCode, 3);
    EXPECT_NE(tooBig.out.find("\"path\":\"stdin\""), std::string::npos) << tooBig.out;
    EXPECT_NE(tooBig.out.find("more than --max-input (10 bytes)"), std::string::npos) << tooBig.out;
    const ProgramResult outDir = Vwks({"convert", "-", "--out-dir", dir_ / "o", "--to", "csv"}, "<\"" + input_ + "\"");
    // The output's name is made from stdin, as in.csv is made from in.wks, and the folder o did
    // not exist before.
    EXPECT_EQ(ReadFile(dir_ / "o/stdin.csv"), csv_) << outDir.err;
}

TEST_F(Conventions, OutputsAreWrittenWhereTheyStand) {
    // A missing --out-dir is made with its parents.
    ProgramResult r = Vwks({"convert", input_, "--out-dir", dir_ / "new/folder", "--to", "csv"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir_ / "new/folder/in.csv"), csv_);

    // A FIFO given as -o is written in place.
    const std::string fifo = dir_ / "out.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // Opening a FIFO waits until the other end is open too, so the reader has to be running before
    // the tool starts. got belongs to the thread until join returns.
    std::thread reader([&] { got = ReadFile(fifo); });
    r = Vwks({"convert", input_, "-o", fifo, "--to", "csv"});
    reader.join();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(got, csv_);
    // A file moved over the path would have carried the right text but left a regular file in the
    // FIFO's place.
    EXPECT_TRUE(IsFifo(fifo));
    // As is a device, which gives no extension to go by: text unless --to.
    r = Vwks({"convert", input_, "-o", "/dev/null"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    struct stat null {};
    ASSERT_EQ(stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode)) << "the device stays";

    // A replaced file keeps its mode; a link stays and its target is replaced.
    const std::string kept = dir_ / "kept.csv";
    WriteFile(kept, "old");
    // Set by chmod because the mode of a new file depends on the umask.
    chmod(kept.c_str(), 0640);
    // The target is relative and is resolved from the link's folder, not from the folder the test
    // runs in.
    ASSERT_EQ(symlink("kept.csv", (dir_ / "link.csv").c_str()), 0);
    r = Vwks({"convert", input_, "-o", dir_ / "link.csv"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    struct stat info {};
    // lstat looks at the link itself, the stat below at the file it leads to. Both are needed: the
    // first shows that the link was not replaced, the second that the new content has the old
    // mode.
    ASSERT_EQ(lstat((dir_ / "link.csv").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(kept.c_str(), &info), 0);
    // The mask drops the bits for the file's type and keeps the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadFile(kept), csv_);

    // A name as long as the system allows, the temporary file's included.
    const std::string longName = std::string(255 - 4, 'n') + ".csv";
    // 251 letters and ".csv" make 255 bytes, the limit for one name on Linux. A temporary name
    // made by adding to the output's name would be too long.
    r = Vwks({"convert", input_, "-o", dir_ / longName});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir_ / longName), csv_);
    for (const std::string& name : dir_.Entries()) EXPECT_EQ(name.find(".vwks-"), std::string::npos) << name;
}

// Each signal is sent once to a run with an output file and once to a run of two files for
// standard output. The tool must clean up and then still end by that signal.
TEST_F(Conventions, ASignalDuringTheWorkLeavesNoTemporaryFile) {
    Worksheet hang(1);
    hang.Bof().ActiveRange({0, 0}, {1, 1}).NamedRange("HANG", {0, 0}, {1, 1}).Number({0, 0}, 1).Eof();
    const std::string path = dir_ / "hang.wks";
    ASSERT_TRUE(hang.WriteFile(path));
    const std::string out = dir_ / "out";
    mkdir(out.c_str(), 0755);
    // An output file in the making; and the text of a converted file held
    // for standard output behind one still in the work (in the temporary folder).
    const std::vector<std::vector<std::string>> runs = {
        {"convert", path, "-o", out + "/hang.csv"},
        {"convert", path, input_, "-j", "2"},
    };
    // Pairs each of the two command lines with both SIGTERM and SIGINT.
    for (const auto& [sig, args] : {std::pair{SIGTERM, runs[0]}, std::pair{SIGINT, runs[0]},
                                    std::pair{SIGTERM, runs[1]}, std::pair{SIGINT, runs[1]}}) {
        SCOPED_TRACE(testing::Message() << sig << " " << args.size());
        // execv wants writable pointers and a null at the end. The pointers lead into kTool and
        // args, which both live until the child has called it.
        std::vector<char*> argv = {const_cast<char*>(kTool.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Forked here and not run through Vwks, where the signal would have to pass a shell and
        // timeout; pid is the tool itself.
        const pid_t pid = fork();
        if (pid == 0) {
            // The child leads a process group of its own, so the later kill of the group reaches
            // its workers and not the test program.
            setpgid(0, 0);
            const std::string filter = std::string("VWKS_FILTER=") + VWKS_CRASHING_FILTER_PATH;
            // The temporary folder is the output folder, so one look at it covers both kinds of
            // leftover files.
            const std::string tmp = "TMPDIR=" + out;
            // putenv keeps the pointer and makes no copy; both strings are still in scope when
            // execv passes the environment on.
            putenv(const_cast<char*>(filter.c_str()));
            putenv(const_cast<char*>(tmp.c_str()));
            // Lies in the fixture's folder and not in out, which has to end up empty.
            const int text = open((dir_ / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (text >= 0) dup2(text, STDOUT_FILENO);
            execv(kTool.c_str(), argv.data());
            // Reached only if execv failed. _exit skips the exit handlers that the child shares
            // with the test program, and a normal exit with 127 fails the check on the signal
            // below.
            _exit(127);
        }
        // Gives the command time to start and get into its work. If it had already finished,
        // waitpid would report a normal exit and the test would fail rather than pass by luck.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        // Ending by the signal is different from exiting with a code of the tool's own: a shell or
        // script that started it can tell that it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        // Leaves time for processes that outlive the command to write something before the folder
        // is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(-pid, SIGKILL);  // a worker that outlived the command would be a fault of its own
        EXPECT_TRUE(std::filesystem::is_empty(out)) << "nothing left in the output folder";
    }
}

// Address sanitizer reserves more address space than any such limit allows.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VWKS_UNDER_ASAN 1
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(VWKS_UNDER_ASAN)
// How far the tool gets under a limit depends on the format and the system, so success and code 8
// both pass. What must not happen is an end by a signal or with another code.
TEST_F(Conventions, MemoryRefusedIsExitEightNeverAnAbort) {
    const BenchSheet sheet = StyleSheet(2, 2048);
    const std::string big = dir_ / "big.wks";
    WriteFile(big, std::string(sheet.bytes.begin(), sheet.bytes.end()));
    for (const char* format : {"json", "html", "text", "csv", "ndjson"}) {
        // ulimit -v counts in units of 1024 bytes, so these are about 29 and 59 MB of address
        // space. The two sizes let memory run out at different points.
        for (const char* kb : {"30000", "60000"}) {
            SCOPED_TRACE(std::string(format) + " under " + kb + " KB");
            std::vector<std::string> args = {"convert", big, "--to", format, "-o", dir_ / "big.out"};
            if (std::string(format) == "csv") args.insert(args.end(), {"--page", "2"});  // a CSV file holds one page
            // The limit is set in the shell and is inherited through exec by timeout and then by
            // the tool.
            const ProgramResult r = Vwks(args, std::string("ulimit -v ") + kb + ";");
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 8) << r.exitCode << " " << r.err;
            if (r.exitCode == 8) {
                EXPECT_NE(r.err.find("out of memory"), std::string::npos) << r.err;
                EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            }
        }
    }
}
#endif

}  // namespace
}  // namespace vwks::test

namespace vwks::test {
namespace {

// --page picks the pages of every format; the cell lines read straight into
// pandas, numbers as numbers.
TEST(Pages, EveryFormatWritesThePagesAskedFor) {
    ScratchDir dir;
    const std::string sample = std::string(VWKS_SOURCE_DIR) + "/examples/sample-v2.wks";
    struct Case {
        const char* format;
        std::vector<std::string> shown, left;  // texts of the pages kept, of the pages left out
    };
    const Case cases[] = {
        {"html", {">Regions<"}, {">Summary<", ">Notes<"}},
        {"json", {"\"name\":\"Regions\""}, {"\"name\":\"Summary\"", "\"name\":\"Notes\""}},
        {"text", {"Page 2: Regions"}, {"Summary", "Notes"}},
        {"ndjson", {"{\"page\":2,"}, {"\"page\":1,", "\"page\":3,"}},
    };
    // A page keeps its own number when it is picked alone: the text still says Page 2 and the cell
    // lines "page":2, not 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const ProgramResult r = Vwks({"convert", sample, "--to", c.format, "--page", "2"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        for (const std::string& text : c.shown) EXPECT_NE(r.out.find(text), std::string::npos) << text;
        // The absent texts matter as much as the present ones, since a tool that ignored --page
        // would pass the check above.
        for (const std::string& text : c.left) EXPECT_EQ(r.out.find(text), std::string::npos) << text;
    }
    // A list may skip pages: 1,3 leaves out the one in the middle.
    const ProgramResult two = Vwks({"convert", sample, "--to", "json", "--page", "1,3"});
    EXPECT_NE(two.out.find("\"name\":\"Notes\""), std::string::npos);
    EXPECT_EQ(two.out.find("\"name\":\"Regions\""), std::string::npos);

    const std::string lines = dir / "cells.ndjson";
    // No --to and no --page: the .ndjson extension picks the cell lines and all three pages are
    // written, which the script checks.
    ASSERT_EQ(Vwks({"convert", sample, "-o", lines}).exitCode, 0);
    // Python's -c puts the path in sys.argv[1]. The columns are compared with their order. The
    // types show what pandas made of the data: value must be floating point, so a number written
    // as text would fail, and row must be integer, which a missing row number would turn into
    // floating point.
    const ProgramResult pandas = RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys, pandas\n"
         "d = pandas.read_json(sys.argv[1], lines=True)\n"
         "assert list(d.columns) == ['page', 'address', 'row', 'column', 'value', 'iso', 'text', 'formula', 'format',"
         " 'decimals', 'style'], list(d.columns)\n"
         "assert d['value'].dtype.kind == 'f' and d['row'].dtype.kind == 'i'\n"
         "assert sorted(d['page'].unique()) == [1, 2, 3]\n"
         "print(len(d))\n",
         lines});
    // A failed assert in the script ends Python with a code other than 0 and puts its traceback on
    // standard error, shown here.
    EXPECT_EQ(pandas.exitCode, 0) << pandas.err;
    // std::stoi throws on an empty string. With the 0 in front, no output reads as 0 and fails the
    // check, while "12" becomes "012" and still reads as 12, since the base is 10.
    EXPECT_GT(std::stoi("0" + pandas.out), 0);
}

}  // namespace
}  // namespace vwks::test
