#include "tool/worker_pool.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

namespace vwks::tool {
namespace {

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

// Tasks a worker holds at once: the one it runs and the next.
constexpr size_t kQueueDepth = 2;

struct Worker {
    pid_t pid = -1;
    int fd = -1;              // the parent's end of the worker's socket
    std::deque<size_t> held;  // the tasks handed to it, oldest (the running one) first
    std::string pending;      // result bytes received so far
    std::deque<int> fds;      // descriptors received, not yet matched with their results
};

// A result's frame header: the size of its bytes, and whether a descriptor
// came with it.
struct FrameHeader {
    uint64_t size = 0;
    uint64_t hasFd = 0;
};

// Sends the header with the descriptor attached (when there is one).
bool SendHeader(int fd, const FrameHeader& header, int passed) {
    if (passed < 0) return SendAll(fd, &header, sizeof header);
    iovec io {const_cast<FrameHeader*>(&header), sizeof header};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message {};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &passed, sizeof passed);
    ssize_t n;
    do {
        n = sendmsg(fd, &message, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    // The rest of the header, if the socket took only part of it.
    return SendAll(fd, reinterpret_cast<const char*>(&header) + n, sizeof header - static_cast<size_t>(n));
}

// Receives bytes and any descriptors that come with them.
ssize_t Receive(Worker& w, char* buffer, size_t size) {
    iovec io {buffer, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 8)];
    msghdr message {};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(w.fd, &message, MSG_CMSG_CLOEXEC);
    if (n < 0) return n;
    // A descriptor the parent had no room for (too many open files) is
    // dropped by the system: its frame still comes, and gets -1 for it, so
    // the result is reported lost instead of waited for forever.
    if ((message.msg_flags & MSG_CTRUNC) != 0 && CMSG_FIRSTHDR(&message) == nullptr) w.fds.push_back(-1);
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int received = -1;
            std::memcpy(&received, CMSG_DATA(c) + i * sizeof(int), sizeof received);
            w.fds.push_back(received);
        }
    }
    return n;
}

// The worker's life: take a task index, run it, send back its length-framed
// result, until the parent closes its end.
[[noreturn]] void WorkerLoop(int fd, const PoolTask& task) {
    for (;;) {
        uint64_t index = 0;
        if (!ReceiveAll(fd, &index, sizeof index)) _exit(0);
        PoolResult result = task(static_cast<size_t>(index));
        const FrameHeader header{result.bytes.size(), result.fd >= 0 ? 1u : 0u};
        const bool sent = SendHeader(fd, header, result.fd) && SendAll(fd, result.bytes.data(), result.bytes.size());
        if (result.fd >= 0) close(result.fd);
        if (!sent) _exit(0);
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

void RunInWorkers(size_t count, unsigned workers, const PoolTask& task, const PoolDone& done,
                  const PoolIdle& idle) {
    if (count == 0) return;
    if (workers == 0) workers = 1;
    if (workers > count) workers = static_cast<unsigned>(count);
    std::vector<Worker> pool(workers);
    std::deque<size_t> waiting;  // tasks not yet handed out, in order
    for (size_t i = 0; i < count; ++i) waiting.push_back(i);
    size_t finished = 0;

    // Makes a worker, or returns false when the system has no process or
    // socket to give.
    auto start = [&](Worker& w) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid < 0) {
            close(ends[0]);
            close(ends[1]);
            return false;
        }
        if (pid == 0) {
            // A worker does not outlive the command: when the parent ends
            // (killed by a signal, say), the worker gets SIGTERM and goes,
            // taking its unfinished output with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(0);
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
        w.held.clear();
        w.pending.clear();
        w.fds.clear();
        return true;
    };
    auto stop = [&](Worker& w) {
        if (w.fd >= 0) close(w.fd);
        w.fd = -1;
    };
    auto finish = [&](size_t index, std::optional<PoolResult> result, const std::string& lost) {
        ++finished;
        done(index, std::move(result), lost);
    };
    // The worker died: the task it was running is lost; the ones queued
    // behind it go back to the front of the line. Reaps the process.
    auto bury = [&](Worker& w) {
        stop(w);
        const std::string why = LostReason(w.pid);
        if (!w.held.empty()) {
            const size_t lostTask = w.held.front();
            w.held.pop_front();
            while (!w.held.empty()) {
                waiting.push_front(w.held.back());
                w.held.pop_back();
            }
            finish(lostTask, std::nullopt, why);
        }
        w.pending.clear();
        for (int orphan : w.fds) close(orphan);
        w.fds.clear();
    };
    // Keeps worker w's queue full: the task it runs and the next one, so it
    // never waits while the parent is busy. A worker that cannot take a task
    // is replaced; with no worker to be had, the task runs here.
    auto hand = [&](Worker& w) {
        while (!waiting.empty() && w.held.size() < kQueueDepth) {
            if (w.fd < 0 && !start(w)) {
                const size_t index = waiting.front();
                waiting.pop_front();
                finish(index, task(index), {});
                continue;
            }
            const uint64_t index = waiting.front();
            if (!SendAll(w.fd, &index, sizeof index)) {
                bury(w);
                continue;
            }
            waiting.pop_front();
            w.held.push_back(static_cast<size_t>(index));
        }
    };

    for (Worker& w : pool) hand(w);
    std::vector<pollfd> fds;
    while (finished < count) {
        fds.clear();
        for (Worker& w : pool) {
            if (w.fd >= 0 && !w.held.empty()) fds.push_back({w.fd, POLLIN, 0});
        }
        if (fds.empty()) break;  // nothing left in flight (every task ran here)
        // Before waiting, the caller may do what it held back, and says how
        // long to wait before it is asked again.
        int ready = poll(fds.data(), fds.size(), 0);
        if (ready == 0) {
            ready = poll(fds.data(), fds.size(), idle ? idle() : -1);
            if (ready == 0) continue;
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (Worker& w : pool) {
            if (w.fd < 0 || w.held.empty()) continue;
            const auto found = std::find_if(fds.begin(), fds.end(), [&](const pollfd& p) { return p.fd == w.fd; });
            if (found == fds.end() || found->revents == 0) continue;
            char buffer[65536];
            const ssize_t n = Receive(w, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                bury(w);
                hand(w);
                continue;
            }
            w.pending.append(buffer, static_cast<size_t>(n));
            // Every whole result received, in the order the tasks were handed.
            size_t used = 0;
            while (!w.held.empty()) {
                FrameHeader header;
                if (w.pending.size() - used < sizeof header) break;
                std::memcpy(&header, w.pending.data() + used, sizeof header);
                if (w.pending.size() - used - sizeof header < header.size) break;
                if (header.hasFd != 0 && w.fds.empty()) break;  // its descriptor is still on the way
                PoolResult result;
                result.bytes = w.pending.substr(used + sizeof header, static_cast<size_t>(header.size));
                if (header.hasFd != 0) {
                    result.fd = w.fds.front();
                    w.fds.pop_front();
                }
                used += sizeof header + static_cast<size_t>(header.size);
                const size_t doneTask = w.held.front();
                w.held.pop_front();
                finish(doneTask, std::move(result), {});
            }
            w.pending.erase(0, used);
            hand(w);
        }
    }
    for (Worker& w : pool) {
        if (w.fd >= 0) {
            stop(w);
            LostReason(w.pid);
        }
    }
    if (idle) idle();
}

}  // namespace vwks::tool
