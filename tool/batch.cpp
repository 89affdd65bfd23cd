#include "tool/batch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "tool/output_file.h"

namespace vwks::tool {
namespace {

struct Result {
    bool done = false;
    int code = EXIT_OK;
    std::string message;  // the failure, or on success a warning
    std::string output;   // for standard output
};

// Runs a job here and delivers its output: a file is written whole, text
// for standard output is kept for the caller.
Result RunHere(const Job& job, const JobWork& work) {
    Result r;
    r.done = true;
    Outcome o;
    try {
        o = work(job);
    } catch (const std::bad_alloc&) {
        o = Fail(EXIT_NO_MEMORY, "out of memory");
    } catch (const std::exception& e) {
        o = Fail(EXIT_SEVERAL, std::string("internal error: ") + e.what());
    }
    r.code = o.code;
    r.message = o.code == EXIT_OK ? o.warning : o.message;
    if (o.code == EXIT_OK) {
        if (!job.output.empty()) {
            if (auto error = WriteWhole(job.output, o.output)) {
                r.code = EXIT_NOT_WRITABLE;
                r.message = "cannot write " + job.output + ": " + *error;
            }
        } else {
            r.output = job.banner + o.output;
        }
    }
    return r;
}

// A worker's result travels back in a temporary file: the message length,
// the message, then the text for standard output.
void WriteFrame(int fd, const Result& r) {
    const uint32_t length = static_cast<uint32_t>(r.message.size());
    std::string frame(reinterpret_cast<const char*>(&length), sizeof length);
    frame += r.message;
    frame += r.output;
    WriteAll(fd, frame);
}

Result ReadFrame(int fd) {
    Result r;
    r.done = true;
    std::string data;
    if (lseek(fd, 0, SEEK_SET) == 0) {
        char buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) data.append(buffer, static_cast<size_t>(n));
    }
    uint32_t length = 0;
    if (data.size() >= sizeof length) {
        std::memcpy(&length, data.data(), sizeof length);
        if (length <= data.size() - sizeof length) {
            r.message = data.substr(sizeof length, length);
            r.output = data.substr(sizeof length + length);
        }
    }
    return r;
}

class Progress {
public:
    Progress(bool on, size_t total) : on_(on), total_(total) {}
    void Clear() {
        if (on_ && shown_) std::fputs("\r\033[K", stderr);
        shown_ = false;
    }
    void Show(size_t done, const std::string& name) {
        if (!on_) return;
        Clear();
        std::fprintf(stderr, "[%zu/%zu] %s", done, total_, name.c_str());
        std::fflush(stderr);
        shown_ = true;
    }

private:
    bool on_;
    size_t total_;
    bool shown_ = false;
};

int Summarise(const std::vector<Result>& results) {
    std::set<int> codes;
    for (const Result& r : results) {
        if (r.code != EXIT_OK) codes.insert(r.code);
    }
    if (codes.empty()) return EXIT_OK;
    return codes.size() == 1 ? *codes.begin() : EXIT_SEVERAL;
}

std::string Line(const std::string& input, const Result& r) {
    return FailureLine(input, r.code == EXIT_OK ? "warning: " + r.message : r.message);
}

}  // namespace

std::string FailureLine(const std::string& input, const std::string& message) {
    std::string line = "vwks: " + input + ": " + message;
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line + "\n";
}

int RunBatch(const std::vector<Job>& jobs, const JobWork& work, const BatchOptions& options) {
    std::vector<Result> results(jobs.size());
    if (jobs.size() == 1) {
        results[0] = RunHere(jobs[0], work);
        if (!results[0].message.empty()) std::fputs(Line(jobs[0].input, results[0]).c_str(), stderr);
        std::fwrite(results[0].output.data(), 1, results[0].output.size(), stdout);
        std::fflush(stdout);
        return Summarise(results);
    }

    Progress progress(options.progress, jobs.size());
    std::map<pid_t, std::pair<size_t, FILE*>> running;
    size_t next = 0, printed = 0, finished = 0;
    const unsigned workers = options.workers == 0 ? 1 : options.workers;

    auto deliver = [&](size_t index, Result result) {
        results[index] = std::move(result);
        ++finished;
        if (!results[index].message.empty()) {
            progress.Clear();
            std::fputs(Line(jobs[index].input, results[index]).c_str(), stderr);
        }
        while (printed < jobs.size() && results[printed].done) {
            if (!results[printed].output.empty()) {
                progress.Clear();
                std::fwrite(results[printed].output.data(), 1, results[printed].output.size(), stdout);
                std::fflush(stdout);
                results[printed].output.clear();
            }
            ++printed;
        }
        progress.Show(finished, jobs[index].input);
    };

    auto reap = [&]() {
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) return;
            // No child left although some are counted: give up on them.
            for (auto& [p, job] : running) {
                std::fclose(job.second);
                deliver(job.first, Result{true, EXIT_SEVERAL, "the worker process was lost", {}});
            }
            running.clear();
            return;
        }
        auto found = running.find(pid);
        if (found == running.end()) return;
        auto [index, file] = found->second;
        running.erase(found);
        Result r = ReadFrame(fileno(file));
        std::fclose(file);
        if (WIFSIGNALED(status)) {
            r.code = EXIT_SEVERAL;
            r.message = "the conversion stopped on signal " + std::to_string(WTERMSIG(status));
            r.output.clear();
        } else {
            r.code = WEXITSTATUS(status);
        }
        deliver(index, std::move(r));
    };

    while (next < jobs.size() || !running.empty()) {
        if (next < jobs.size() && running.size() < workers) {
            const size_t index = next++;
            FILE* file = std::tmpfile();
            if (file == nullptr) {
                deliver(index, Result{true, EXIT_SEVERAL, std::string("no temporary file: ") + std::strerror(errno), {}});
                continue;
            }
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t pid = fork();
            if (pid == 0) {
                Result r = RunHere(jobs[index], work);
                WriteFrame(fileno(file), r);
                _exit(r.code);
            }
            if (pid < 0) {
                std::fclose(file);
                // No worker to be had: convert here instead.
                deliver(index, RunHere(jobs[index], work));
                continue;
            }
            running.emplace(pid, std::make_pair(index, file));
            continue;
        }
        reap();
    }
    progress.Clear();
    return Summarise(results);
}

}  // namespace vwks::tool
