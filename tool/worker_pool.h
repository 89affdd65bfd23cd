// Long-lived worker processes: each is forked once and runs many tasks, one
// at a time, so a crash in one task costs that task and its worker only.
// A worker that dies is replaced while tasks remain, and the task it held is
// reported lost with the reason (the signal, or an exit without a result).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vwks::tool {

// A task's result: its bytes, and a descriptor it hands to the parent
// (-1: none), which the worker closes once sent.
struct PoolResult {
    std::string bytes;
    int fd = -1;
};

// Runs in a worker: does task index and returns its result.
using PoolTask = std::function<PoolResult(size_t index)>;
// Runs in the parent, in the order tasks finish: the task's result, or none
// and why it was lost. A descriptor that came with it is the callee's to close.
using PoolDone = std::function<void(size_t index, std::optional<PoolResult> result, const std::string& lost)>;

// Runs in the parent whenever it would wait for a result, and once at the
// end: does what was held back and returns how long to wait, in
// milliseconds, before it is called again (-1: until a result comes).
using PoolIdle = std::function<int()>;

// Runs tasks 0 to count-1, handed out in order to at most `workers`
// processes, each holding the task it runs and the next one. When no process
// can be made, a task runs here instead.
void RunInWorkers(size_t count, unsigned workers, const PoolTask& task, const PoolDone& done,
                  const PoolIdle& idle = {});

}  // namespace vwks::tool
