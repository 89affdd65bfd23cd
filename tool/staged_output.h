// Output files of a batch, made durable in groups: a worker writes the whole
// text to a temporary file beside the target and starts its write-back; a
// thread of the parent later syncs every file waiting, then renames each over
// its target. The rename still comes only after the file's data is on disk,
// but the wait for the disk is shared by the group and runs while the
// workers convert the next files.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vwks::tool {

struct StagedOutput {
    std::string temporary;  // the complete text, not yet synced
    std::string target;
};

// Writes data to a temporary file beside path and starts its write-back.
// None when path is not a plain case (it exists as something other than a
// regular file, or is a symbolic link): such a target is written with
// WriteWhole instead. error is set when the writing itself failed.
std::optional<StagedOutput> StageOutput(const std::string& path, std::string_view data, std::string& error);

// Commits staged outputs on a thread of its own, so the parent keeps handing
// out work while the disk catches up: it takes every output waiting, syncs
// each one's data, then renames each over its target.
class OutputCommitter {
public:
    using Done = std::pair<size_t, std::optional<std::string>>;  // the caller's id, and the failure

    OutputCommitter() = default;
    ~OutputCommitter();
    OutputCommitter(const OutputCommitter&) = delete;
    OutputCommitter& operator=(const OutputCommitter&) = delete;

    void Add(size_t id, StagedOutput staged);
    // The commits finished since the last call.
    std::vector<Done> TakeDone();
    // Outputs added whose commit has not been taken.
    size_t Outstanding();
    // Waits until every output added is committed.
    void Drain();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::pair<size_t, StagedOutput>> waiting_;
    std::vector<Done> done_;
    size_t outstanding_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vwks::tool
