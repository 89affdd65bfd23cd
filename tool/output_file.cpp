/*
 * Replaces a file's content in one step, giving the failure as text and success as an empty
 * optional. WriteWhole creates a temporary file beside the target, fills it through WriteAll, sets
 * its mode, syncs, closes and renames it, in that order. A failure at any step after the temporary
 * file exists also unlinks it.
 */
#include "tool/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vwks::tool {

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::optional<std::string> WriteWhole(const std::string& path, std::string_view data) {
    const size_t slash = path.find_last_of('/');
    // For "/a" the folder is "/", not an empty string; for "out/a" it is "out", and a bare "a"
    // uses ".".
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) return std::string("not a file name");
    struct stat target {};
    if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) return std::string("is a directory");

    std::string temp = dir + "/." + name + ".vwks-XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return std::string(std::strerror(errno));
    temp.assign(pattern.data());

    auto fail = [&](int error) -> std::optional<std::string> {
        close(fd);
        unlink(temp.c_str());
        return std::string(std::strerror(error));
    };
    // errno is copied into the argument first, since close and unlink inside fail may change it.
    if (!WriteAll(fd, data)) return fail(errno);
    // mkstemp makes the file private; give it the mode a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) return fail(errno);
    if (fsync(fd) != 0 && errno != EINVAL) return fail(errno);
    // A failed close does not go through fail, which would close the descriptor a second time.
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

}  // namespace vwks::tool
