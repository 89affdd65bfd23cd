/*
 * Writes a file under a temporary name in the target's own directory, so that the closing rename
 * stays within one file system and replaces the target in one step. WriteFileWhole creates, fills,
 * syncs, closes and renames in that order, and unlinks the temporary file when a step after its
 * creation fails. SameFile serves callers that must not overwrite their input.
 */
#include "api/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace vwks::api {
namespace {

bool WriteAllOf(int fd, std::string_view data) {
    while (!data.empty()) {
        // A write may take only part of the data; the loop goes on with the rest. On false, errno
        // still holds the reason.
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A name no other writer of this or another process picks: the pid, a
// counter and a random word.
std::string TemporaryName(const std::string& dir, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    // One generator per thread, as std::mt19937 has no locking of its own; the counter is shared
    // and atomic.
    static thread_local std::mt19937 random{std::random_device{}()};
    return dir + "/." + name + ".vwks-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(random() % 1000000);
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
    struct stat x {}, y {};
    // Symbolic links are followed. A path that does not exist yet equals nothing.
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::optional<std::string> WriteFileWhole(const std::string& path, std::string_view data) {
    const size_t slash = path.find_last_of('/');
    // "a/b.csv" gives "a", "/b.csv" gives "/", and "b.csv" gives ".".
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return std::string("not a file name");
    struct stat target {};
    const bool exists = stat(path.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode)) return std::string("is a directory");

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = TemporaryName(dir, name);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return std::string(std::strerror(errno));
    // Takes the error by value, since close and unlink may change errno.
    auto fail = [&](int error) -> std::optional<std::string> {
        close(fd);
        unlink(temp.c_str());
        return std::string(std::strerror(error));
    };
    if (!WriteAllOf(fd, data)) return fail(errno);
    // Unlike the mode given to open, fchmod ignores the umask. The mask drops the file type:
    // 0100640 gives 0640.
    if (exists && S_ISREG(target.st_mode) && fchmod(fd, target.st_mode & 07777) != 0) return fail(errno);
    // EINVAL says the file cannot be synced at all, which is no loss of data.
    if (fsync(fd) != 0 && errno != EINVAL) return fail(errno);
    // fail is not used from here on, as it would close the descriptor a second time.
    if (close(fd) != 0) {
        const int e = errno;
        unlink(temp.c_str());
        return std::string(std::strerror(e));
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        unlink(temp.c_str());
        return std::string(std::strerror(e));
    }
    return std::nullopt;
}

}  // namespace vwks::api
