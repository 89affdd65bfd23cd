/*
 * Lists the files under each root, then decides where each output goes. Walker recurses through
 * Folder and Entry and appends to one shared TreeWalk; a file with a skip reason stays in the list
 * but gets no output, and an unreadable folder adds an error line without stopping the walk.
 * WalkTrees chooses output names only after the last root, because a name depends on the other
 * files of its folder.
 */
#include "tool/recursive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace vwks::tool {
namespace {

using Identity = std::pair<dev_t, ino_t>;

std::string Join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a.back() == '/' ? a + b : a + "/" + b;
}

std::optional<std::string> RealPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::nullopt;
    std::string text(resolved);
    std::free(resolved);
    return text;
}

// Both paths must be resolved ones, as this compares text. The '/' test after the prefix keeps
// "/a/bc" out of "/a/b"; "/" needs its own case because it already ends in the slash.
bool Inside(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Drops only the last extension: "a.b.wks" gives "a.b", while ".wks" stays whole so that the stem
// is never empty.
std::string Stem(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

class Walker {
public:
    // If the output folder does not exist yet, outDir_ stays empty and Entry has nothing to pass
    // over.
    Walker(TreeWalk& result, const std::string& outDir) : result_(result) {
        struct stat info {};
        if (stat(outDir.c_str(), &info) == 0) outDir_ = Identity{info.st_dev, info.st_ino};
    }

    void Root(const std::string& root) {
        root_ = root;
        const std::optional<std::string> real = RealPath(root);
        struct stat info {};
        if (!real || stat(root.c_str(), &info) != 0) {
            result_.errors.push_back("vwks: " + root + ": cannot read the folder: " + std::strerror(errno) + "\n");
            return;
        }
        if (!S_ISDIR(info.st_mode)) {
            result_.errors.push_back("vwks: " + root + ": not a folder (--recursive takes folders)\n");
            return;
        }
        realRoot_ = *real;
        // Cleared for each root, so overlapping roots are each walked in full. A folder given
        // twice is listed twice, and WalkTrees then reports its outputs as colliding.
        seen_.clear();
        Folder(root, "", Identity{info.st_dev, info.st_ino});
    }

private:
    void Folder(const std::string& path, const std::string& relative, Identity id) {
        // A folder already visited under this root, known by device and inode, is not walked
        // again, which also ends any cycle.
        if (!seen_.insert(id).second) return;
        DIR* dir = opendir(path.c_str());
        if (dir == nullptr) {
            result_.errors.push_back("vwks: " + path + ": cannot read the folder: " + std::strerror(errno) + "\n");
            return;
        }
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        // Closed before recursing, so a deep tree does not hold one open directory per level.
        closedir(dir);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) Entry(Join(path, name), Join(relative, name));
    }

    void Entry(const std::string& path, const std::string& relative) {
        struct stat link {};
        if (lstat(path.c_str(), &link) != 0) return;  // gone since the folder was listed
        if (S_ISDIR(link.st_mode)) {
            // Compared by device and inode, so the spelling of the output path does not matter.
            // Only entries are tested: a root that is itself the output folder is still walked.
            if (outDir_ && *outDir_ == Identity{link.st_dev, link.st_ino}) return;
            Folder(path, relative, Identity{link.st_dev, link.st_ino});
            return;
        }
        FoundFile file{path, relative, root_, "", ""};
        if (S_ISLNK(link.st_mode)) {
            struct stat target {};
            const std::optional<std::string> real = RealPath(path);
            if (!real || stat(path.c_str(), &target) != 0) {
                file.skip = "a symbolic link to nothing";
            } else if (!Inside(*real, realRoot_)) {
                file.skip = "a symbolic link out of " + root_;
            } else if (S_ISDIR(target.st_mode)) {
                return;  // its folder is walked where it stands
            } else if (!S_ISREG(target.st_mode)) {
                file.skip = "not a regular file";
            }
        } else if (!S_ISREG(link.st_mode)) {
            file.skip = "not a regular file";
        }
        result_.files.push_back(std::move(file));
    }

    TreeWalk& result_;
    std::optional<Identity> outDir_;
    std::string root_, realRoot_;
    std::set<Identity> seen_;
};

}  // namespace

TreeWalk WalkTrees(const std::vector<std::string>& roots, const std::string& outDir, const std::string& extension) {
    TreeWalk result;
    Walker walker(result, outDir);
    for (const std::string& root : roots) walker.Root(root);

    // Two files of one folder whose stems agree keep their whole names.
    std::map<std::string, size_t> stems;
    auto folderStem = [](const FoundFile& f) {
        const size_t slash = f.relative.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "" : f.relative.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? f.relative : f.relative.substr(slash + 1);
        return std::make_pair(folder, name);
    };
    for (const FoundFile& f : result.files) {
        if (!f.skip.empty()) continue;
        auto [folder, name] = folderStem(f);
        // The root is part of the key, so equal stems under different roots do not count as
        // shared. With x/a.wks and x/a.wk1 under one root, the count for "x/a" is 2.
        ++stems[f.root + "\n" + folder + Stem(name)];
    }
    std::map<std::string, std::string> owners;
    for (FoundFile& f : result.files) {
        if (!f.skip.empty()) continue;
        auto [folder, name] = folderStem(f);
        const bool shared = stems[f.root + "\n" + folder + Stem(name)] > 1;
        f.output = Join(outDir, folder + (shared ? name : Stem(name)) + "." + extension);
        // Whole names can still collide: a.wks and a.wk1 share a stem, so the first becomes
        // a.wks.csv, and a.wks.old, with the stem a.wks, wants the same output. Equal relative
        // paths under two roots collide too. Only the first collision is reported.
        auto [at, fresh] = owners.emplace(f.output, f.path);
        if (!fresh && !result.usage) result.usage = "two inputs would both write " + f.output + ": " + at->second + " and " + f.path;
    }
    return result;
}

}  // namespace vwks::tool
