#include "tool/worker_pool.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vwks::tool {
namespace {

constexpr size_t kNoTask = SIZE_MAX;

struct Worker {
    pid_t pid = -1;
    int fd = -1;           // the parent's end of the worker's socket
    size_t task = kNoTask;  // the task it holds
    std::string pending;   // result bytes received so far
};

// Sends all of data; MSG_NOSIGNAL turns a vanished peer into an error
// instead of SIGPIPE.
bool SendAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads exactly size bytes; false at the end of the stream or on an error.
bool ReceiveAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The worker's life: take a task index, run it, send back its length-framed
// result, until the parent closes its end.
[[noreturn]] void WorkerLoop(int fd, const PoolTask& task) {
    for (;;) {
        uint64_t index = 0;
        if (!ReceiveAll(fd, &index, sizeof index)) _exit(0);
        std::string result = task(static_cast<size_t>(index));
        const uint64_t size = result.size();
        if (!SendAll(fd, &size, sizeof size) || !SendAll(fd, result.data(), result.size())) _exit(0);
    }
}

std::string LostReason(pid_t pid) {
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    if (got != pid) return "the worker process was lost";
    if (WIFSIGNALED(status)) return "the conversion stopped on signal " + std::to_string(WTERMSIG(status));
    return "the worker process ended without a result (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

}  // namespace

void RunInWorkers(size_t count, unsigned workers, const PoolTask& task, const PoolDone& done) {
    if (count == 0) return;
    if (workers == 0) workers = 1;
    if (workers > count) workers = static_cast<unsigned>(count);
    std::vector<Worker> pool(workers);
    size_t next = 0, finished = 0;

    // Makes worker w, or returns false when the system has no process or
    // socket to give.
    auto start = [&](Worker& w) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = fork();
        if (pid < 0) {
            close(ends[0]);
            close(ends[1]);
            return false;
        }
        if (pid == 0) {
            // The other workers' ends stay with the parent, or a worker
            // would not see its own end close.
            for (Worker& other : pool) {
                if (other.fd >= 0) close(other.fd);
            }
            close(ends[0]);
            WorkerLoop(ends[1], task);
        }
        close(ends[1]);
        w.pid = pid;
        w.fd = ends[0];
        w.task = kNoTask;
        w.pending.clear();
        return true;
    };
    auto stop = [&](Worker& w) {
        if (w.fd >= 0) close(w.fd);
        w.fd = -1;
    };
    auto runHere = [&](size_t index) {
        std::string result = task(index);
        ++finished;
        done(index, std::move(result), {});
    };
    // Gives worker w the next task; a worker that cannot take it is replaced.
    auto hand = [&](Worker& w) {
        while (next < count) {
            if (w.fd < 0 && !start(w)) {
                runHere(next++);
                continue;
            }
            const uint64_t index = next;
            if (SendAll(w.fd, &index, sizeof index)) {
                w.task = next++;
                return;
            }
            stop(w);
            LostReason(w.pid);
        }
    };

    for (Worker& w : pool) hand(w);
    std::vector<pollfd> fds;
    while (finished < count) {
        fds.clear();
        for (Worker& w : pool) {
            if (w.fd >= 0 && w.task != kNoTask) fds.push_back({w.fd, POLLIN, 0});
        }
        if (fds.empty()) break;  // nothing left in flight (every task ran here)
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (Worker& w : pool) {
            if (w.fd < 0 || w.task == kNoTask) continue;
            const auto found = std::find_if(fds.begin(), fds.end(), [&](const pollfd& p) { return p.fd == w.fd; });
            if (found == fds.end() || found->revents == 0) continue;
            char buffer[65536];
            const ssize_t n = recv(w.fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // The worker died with its task: report it, and replace the worker.
                const size_t lostTask = w.task;
                stop(w);
                w.task = kNoTask;
                const std::string why = LostReason(w.pid);
                ++finished;
                done(lostTask, std::nullopt, why);
                hand(w);
                continue;
            }
            w.pending.append(buffer, static_cast<size_t>(n));
            uint64_t size = 0;
            if (w.pending.size() < sizeof size) continue;
            std::memcpy(&size, w.pending.data(), sizeof size);
            if (w.pending.size() - sizeof size < size) continue;
            std::string result = w.pending.substr(sizeof size, static_cast<size_t>(size));
            w.pending.clear();
            const size_t doneTask = w.task;
            w.task = kNoTask;
            ++finished;
            done(doneTask, std::move(result), {});
            hand(w);
        }
    }
    for (Worker& w : pool) {
        if (w.fd >= 0) {
            stop(w);
            LostReason(w.pid);
        }
    }
}

}  // namespace vwks::tool
