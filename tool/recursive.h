// The files of a recursive conversion: every regular file under each
// folder given, found by walking the tree (worksheets are told apart later,
// by their content), with the path each output takes under the output
// folder, mirroring the input's path relative to its folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vwks::tool {

struct FoundFile {
    std::string path;      // as the walk reached it: ROOT/relative
    std::string relative;  // relative to its root
    std::string root;      // the folder as given
    std::string output;    // OUT/relative with the format's extension
    std::string skip;      // why it is passed over without being read; empty: it is an input
};

struct TreeWalk {
    std::vector<FoundFile> files;
    std::vector<std::string> errors;  // folders that could not be read, as message lines
    std::optional<std::string> usage; // the command cannot go on (two inputs, one output)
};

// Walks the roots in order, each folder's entries in name order. A symbolic
// link is followed only to a regular file inside its root; a link to a
// folder is never followed; the output folder, when it lies inside a root,
// is passed over. Outputs are OUT/relative with the extension replaced by
// `extension`; two files of one folder with the same stem keep their whole
// name ("a.wks.csv", "a.wk1.csv").
TreeWalk WalkTrees(const std::vector<std::string>& roots, const std::string& outDir, const std::string& extension);

}  // namespace vwks::tool
