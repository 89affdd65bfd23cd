// Runs the jobs of one command over many files: each file in a worker
// process of its own (the filter serves one conversion per process at a
// time), at most N at once. One failed file never stops the others.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tool/convert.h"

namespace vwks::tool {

struct Job {
    std::string input;
    std::string output;  // a file to write whole; empty: standard output
    std::string banner;  // printed before the job's output on standard output
};

using JobWork = std::function<Outcome(const Job&)>;

struct BatchOptions {
    unsigned workers = 1;
    bool progress = false;  // a progress line on standard error
};

// Runs every job, writes each job's output (to its file, whole, or to
// standard output in the order of the jobs) and one line on standard error
// for each failure. Returns 0 when all succeeded, the failures' exit code
// when they share one, EXIT_SEVERAL otherwise.
int RunBatch(const std::vector<Job>& jobs, const JobWork& work, const BatchOptions& options);

// The message line for a failed job: "vwks: FILE: message".
std::string FailureLine(const std::string& input, const std::string& message);

}  // namespace vwks::tool
