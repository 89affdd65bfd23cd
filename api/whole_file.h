// An output file that appears whole or not at all: the text goes to a new
// file beside the target, renamed over it only once complete and synced.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vwks::api {

// Writes data to path; on failure returns the reason and leaves no file
// behind (an earlier file at path stays as it was). A new file gets the
// mode the umask gives; a replaced regular file keeps its own.
std::optional<std::string> WriteFileWhole(const std::string& path, std::string_view data);

// Whether two paths name one file (the same device and inode).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace vwks::api
