// Output files that appear whole or not at all: the text goes to a temporary
// file in the same folder, which is renamed over the target only once it is
// complete.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vwks::tool {

// Writes data to path; on failure returns the reason and leaves no file
// behind (an existing file at path is left as it was).
std::optional<std::string> WriteWhole(const std::string& path, std::string_view data);

// Writes data to a file descriptor in full; false on an error.
bool WriteAll(int fd, std::string_view data);

}  // namespace vwks::tool
