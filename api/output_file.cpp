#include "api/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vwks::api {
namespace {

// Temporary files the signal handler removes: fixed slots, so the handler
// touches no allocator. A slot is claimed (1), then filled and published (2);
// the handler removes the published ones.
constexpr int kSlots = 64;
char gTempPaths[kSlots][PATH_MAX];
std::atomic<int> gTempState[kSlots];

int Register(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int free = 0;
        if (gTempState[i].compare_exchange_strong(free, 1)) {
            std::memcpy(gTempPaths[i], path.c_str(), path.size() + 1);
            gTempState[i].store(2);
            return i;
        }
    }
    return -1;
}

void Unregister(int slot) {
    if (slot >= 0) gTempState[slot].store(0);
}

extern "C" void RemoveAndResignal(int sig) {
    for (int i = 0; i < kSlots; ++i) {
        if (gTempState[i].load() == 2) unlink(gTempPaths[i]);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

std::string Folder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Name(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symlinks ends at (which need not exist yet), or path
// itself when it is not a link.
std::optional<std::string> FollowLinks(std::string path, std::string& error) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = readlink(path.c_str(), target.data(), PATH_MAX);
        if (n < 0) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        std::string next(target.data(), static_cast<size_t>(n));
        path = next.front() == '/' ? next : Folder(path) + "/" + next;
    }
    error = std::strerror(ELOOP);
    return std::nullopt;
}

// ".NAME.vwks-XXXXXX" beside the target, NAME cut so that the whole name
// stays within the folder's limit.
std::string TemporaryPattern(const std::string& target) {
    const std::string folder = Folder(target);
    std::string name = Name(target);
    long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) limit = NAME_MAX;
    const std::string suffix = ".vwks-XXXXXX";
    const size_t room = static_cast<size_t>(limit) > suffix.size() + 1 ? static_cast<size_t>(limit) - suffix.size() - 1 : 0;
    if (name.size() > room) name.resize(room);
    return folder + "/." + name + suffix;
}

// Gives the unnamed file fd a temporary name beside target, which a rename
// then moves over it in one step.
bool NameBeside(int fd, const std::string& target, std::string& temp, std::string& error) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryPattern(target);
        name.resize(name.size() - 6);
        name += std::to_string(getpid() % 1000) + std::to_string(attempt);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temp = name;
            return true;
        }
        if (errno != EEXIST) {
            error = std::strerror(errno);
            return false;
        }
    }
    error = std::strerror(EEXIST);
    return false;
}

}  // namespace

void RemoveTemporaryFilesOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveAndResignal;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
    // A closed pipe is a failed write, reported as one, not a silent death.
    signal(SIGPIPE, SIG_IGN);
}

std::unique_ptr<OutputFile> OutputFile::StandardOutput(uint64_t bound) {
    std::unique_ptr<OutputFile> file(new OutputFile());
    file->sink_ = std::make_unique<doc::FdSink>(STDOUT_FILENO, false, bound);
    return file;
}

std::unique_ptr<OutputFile> OutputFile::Open(const std::string& path, uint64_t bound, std::string& error) {
    if (path == "-") return StandardOutput(bound);
    if (path.empty() || path.back() == '/') {
        error = "not a file name";
        return nullptr;
    }
    std::unique_ptr<OutputFile> file(new OutputFile());
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            error = "is a directory";
            return nullptr;
        }
        if (!S_ISREG(info.st_mode)) {
            // A device, FIFO or socket: written in place, never replaced.
            const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) {
                error = std::strerror(errno);
                return nullptr;
            }
            file->sink_ = std::make_unique<doc::FdSink>(fd, true, bound);
            return file;
        }
        file->mode_ = info.st_mode & 07777;
        file->keepOwner_ = true;
        file->owner_ = info.st_uid;
        file->group_ = info.st_gid;
    } else if (errno != ENOENT) {
        error = std::strerror(errno);
        return nullptr;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        file->mode_ = 0666 & ~mask;
    }
    auto target = FollowLinks(path, error);
    if (!target) return nullptr;
    file->target_ = *target;

    // An unnamed file in the target's folder, given a name only at the
    // commit: nothing is left behind whatever ends the process. Where the
    // file system has no unnamed files, a named one the signal handlers
    // remove.
    // The name is given through /proc/self/fd, so without it the file is named
    // from the start.
    static const bool canName = access("/proc/self/fd", X_OK) == 0;
    const int unnamed = canName ? open(Folder(file->target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (unnamed >= 0) {
        file->unnamed_ = true;
        file->sink_ = std::make_unique<doc::FdSink>(unnamed, true, bound);
        return file;
    }
    if (canName && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = std::strerror(errno);
        return nullptr;
    }
    std::string pattern = TemporaryPattern(file->target_);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    file->temp_.assign(name.data());
    file->slot_ = Register(file->temp_);
    file->sink_ = std::make_unique<doc::FdSink>(fd, true, bound);
    return file;
}

OutputFile::~OutputFile() { Discard(); }

std::optional<std::string> OutputFile::Commit() {
    doc::OutputSink& sink = *sink_;
    auto failure = [&sink]() -> std::string {
        return sink.GetState() == doc::OutputSink::State::TooLarge ? "the output passed its bound" : sink.Error();
    };
    if (temp_.empty() && !unnamed_) {
        if (!sink.Close()) return failure();
        return std::nullopt;
    }
    auto fail = [this](std::string reason) -> std::optional<std::string> {
        Discard();
        return reason;
    };
    if (!sink.Flush()) return fail(failure());
    const int fd = sink_->Fd();
    if (keepOwner_ && geteuid() == 0 && fchown(fd, owner_, group_) != 0) {
        // Keeping the owner is best effort: the mode is kept below.
    }
    if (fchmod(fd, mode_) != 0) return fail(std::strerror(errno));
    if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return fail(std::strerror(errno));
    if (unnamed_) {
        std::string error;
        if (!NameBeside(fd, target_, temp_, error)) return fail(error);
        slot_ = Register(temp_);
        unnamed_ = false;
    }
    if (!sink.Close()) return fail(failure());
    if (rename(temp_.c_str(), target_.c_str()) != 0) return fail(std::strerror(errno));
    Unregister(slot_);
    slot_ = -1;
    temp_.clear();
    return std::nullopt;
}

std::optional<int> OutputFile::Stage(std::string& error) {
    error.clear();
    if (!unnamed_) return std::nullopt;
    doc::OutputSink& sink = *sink_;
    auto fail = [&](std::string reason) -> std::optional<int> {
        error = std::move(reason);
        Discard();
        return std::nullopt;
    };
    if (!sink.Flush()) {
        return fail(sink.GetState() == doc::OutputSink::State::TooLarge ? "the output passed its bound" : sink.Error());
    }
    const int fd = sink_->Fd();
    if (keepOwner_ && geteuid() == 0 && fchown(fd, owner_, group_) != 0) {
        // Best effort, as in Commit.
    }
    if (fchmod(fd, mode_) != 0) return fail(std::strerror(errno));
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // a hint: CommitStaged syncs
    const int handed = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (handed < 0) return fail(std::strerror(errno));
    Discard();  // this descriptor goes; the handed one keeps the file
    return handed;
}

std::optional<std::string> CommitStaged(int fd, const std::string& target) {
    auto fail = [fd](int e) -> std::optional<std::string> {
        close(fd);
        return std::string(std::strerror(e));
    };
    if (fdatasync(fd) != 0 && errno != EINVAL && errno != EROFS) return fail(errno);
    std::string temp, error;
    if (!NameBeside(fd, target, temp, error)) {
        close(fd);
        return error;
    }
    close(fd);
    const int slot = Register(temp);
    std::optional<std::string> failed;
    if (rename(temp.c_str(), target.c_str()) != 0) {
        failed = std::strerror(errno);
        unlink(temp.c_str());
    }
    Unregister(slot);
    return failed;
}

void OutputFile::Discard() {
    if (unnamed_) {
        sink_.reset();  // closing the descriptor removes the unnamed file
        unnamed_ = false;
        return;
    }
    if (temp_.empty()) return;
    sink_.reset();  // closes the descriptor
    unlink(temp_.c_str());
    Unregister(slot_);
    slot_ = -1;
    temp_.clear();
}

bool SameFile(const std::string& path, const std::string& other) {
    struct stat a {}, b {};
    return stat(path.c_str(), &a) == 0 && stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool SameFileAsDescriptor(const std::string& path, int fd) {
    struct stat a {}, b {};
    return stat(path.c_str(), &a) == 0 && fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::optional<std::string> WriteWhole(const std::string& path, std::string_view data) {
    std::string error;
    auto file = OutputFile::Open(path, 0, error);
    if (!file) return error;
    file->Sink().Write(data);
    return file->Commit();
}

}  // namespace vwks::api
