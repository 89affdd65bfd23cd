/*
 * Passes staged files through a queue to one committing thread and collects the results. Add fills
 * waiting_, Run takes the whole queue as a group and fills done_, and TakeDone empties that;
 * mutex_ guards them all. outstanding_ counts an output from Add until TakeDone, not until its
 * commit.
 */
#include "tool/staged_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "api/output_file.h"

namespace vwks::tool {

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
        // The thread starts with the first output, so an unused committer has none to join.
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
    // An empty queue is not enough, since Run may hold a group; the counts agree only once its
    // results are in done_.
    finished_.wait(lock, [this] { return waiting_.empty() && done_.size() == outstanding_; });
}

void OutputCommitter::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        // Stopping ends the loop only when the queue is empty, so the destructor still commits
        // what was added.
        if (waiting_.empty()) return;
        std::deque<std::pair<size_t, StagedOutput>> group;
        group.swap(waiting_);
        lock.unlock();
        // Every file's data first: the first sync commits what the others
        // need as well, so theirs cost little. Then the names and renames.
        for (auto& [id, staged] : group) fdatasync(staged.fd);
        std::vector<Done> results;
        for (auto& [id, staged] : group) results.emplace_back(id, api::CommitStaged(staged.fd, staged.target));
        lock.lock();
        for (Done& d : results) done_.push_back(std::move(d));
        finished_.notify_all();
    }
}

}  // namespace vwks::tool
