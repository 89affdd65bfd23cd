#include "tool/staged_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "tool/output_file.h"

namespace vwks::tool {

std::optional<StagedOutput> StageOutput(const std::string& path, std::string_view data, std::string& error) {
    error.clear();
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    struct stat target {};
    mode_t mode = 0;
    if (lstat(path.c_str(), &target) == 0) {
        if (!S_ISREG(target.st_mode)) return std::nullopt;
        mode = target.st_mode & 07777;  // a replaced file keeps its mode
    } else if (errno != ENOENT) {
        return std::nullopt;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    std::string temp = dir + "/." + name + ".vwks-XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        // A name too long for the temporary's suffix, or a folder that
        // refuses it: the plain writer says why.
        return std::nullopt;
    }
    temp.assign(pattern.data());
    auto fail = [&](int e) -> std::optional<StagedOutput> {
        close(fd);
        unlink(temp.c_str());
        error = std::strerror(e);
        return std::nullopt;
    };
    if (!WriteAll(fd, data)) return fail(errno);
    if (fchmod(fd, mode) != 0) return fail(errno);
    // The write-back starts now; CommitOutput waits for it.
    if (!data.empty() && sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) != 0 && errno != EINVAL &&
        errno != ENOSYS && errno != ESPIPE) {
        return fail(errno);
    }
    if (close(fd) != 0) {
        const int e = errno;
        unlink(temp.c_str());
        error = std::strerror(e);
        return std::nullopt;
    }
    return StagedOutput{temp, path};
}

OutputCommitter::~OutputCommitter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void OutputCommitter::Add(size_t id, StagedOutput staged) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_.emplace_back(id, std::move(staged));
        ++outstanding_;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
}

std::vector<OutputCommitter::Done> OutputCommitter::TakeDone() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Done> taken;
    taken.swap(done_);
    outstanding_ -= taken.size();
    return taken;
}

size_t OutputCommitter::Outstanding() {
    std::lock_guard<std::mutex> lock(mutex_);
    return outstanding_;
}

void OutputCommitter::Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return waiting_.empty() && done_.size() == outstanding_; });
}

void OutputCommitter::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        std::deque<std::pair<size_t, StagedOutput>> group;
        group.swap(waiting_);
        lock.unlock();
        // Every file's data first: the first sync commits what the others
        // need as well, so theirs cost little. Then the renames.
        std::vector<Done> results;
        std::vector<bool> synced;
        for (auto& [id, staged] : group) {
            bool ok = true;
            const int fd = open(staged.temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0 || (fdatasync(fd) != 0 && errno != EINVAL)) {
                const int e = errno;
                results.emplace_back(id, std::string(std::strerror(e)));
                unlink(staged.temporary.c_str());
                ok = false;
            }
            if (fd >= 0) close(fd);
            synced.push_back(ok);
        }
        size_t k = 0;
        for (auto& [id, staged] : group) {
            if (!synced[k++]) continue;
            if (rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
                const int e = errno;
                unlink(staged.temporary.c_str());
                results.emplace_back(id, std::string(std::strerror(e)));
            } else {
                results.emplace_back(id, std::nullopt);
            }
        }
        lock.lock();
        for (Done& d : results) done_.push_back(std::move(d));
        finished_.notify_all();
    }
}

}  // namespace vwks::tool
