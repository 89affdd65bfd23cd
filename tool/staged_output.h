// Output files of a batch, made durable in groups. A worker writes an
// output to an unnamed file beside its target, starts its write-back and
// hands the file's descriptor to the parent; a thread of the parent syncs
// the data of every file waiting, then names each and renames it over its
// target. A rename still comes only after its file's data is on disk, but
// the wait for the disk is shared by the group and runs while the workers
// convert the next files; and until its rename a file has no name, so a run
// that is killed leaves nothing behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vwks::tool {

struct StagedOutput {
    int fd = -1;  // the unnamed file, owned by the committer once added
    std::string target;
};

// Commits staged outputs on a thread of its own, so the parent keeps handing
// out work while the disk catches up.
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
