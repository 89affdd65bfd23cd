// Runs the jobs of one command over many files in long-lived worker
// processes (the filter serves one conversion per process at a time, and a
// crash costs one file), at most N at once. One failed file never stops the
// others. Each finished job can leave a manifest record; a closing summary
// and a progress line tell where the batch stands.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tool/convert.h"

namespace vwks::tool {

struct Job {
    Job(std::string in, std::string out = {}, std::string head = {})
        : input(std::move(in)), output(std::move(out)), banner(std::move(head)) {}

    std::string input;   // the path to read
    std::string output;  // a file to write whole; empty: standard output
    std::string banner;  // printed before the job's output on standard output
    std::string name;    // how the manifest names the input (empty: input)
    std::string root;    // the folder a recursive run found it in (empty: given as a file)
    bool onlyWorksheets = false;  // a file that is not a worksheet is skipped, not failed
    bool makeFolders = false;     // the output's folder is made, with its parents, when missing
    std::string skip;             // why the job is passed over without reading it; empty: run it
    // The work writes its own files beside output, one a page (CSV with
    // --out-dir), and names them in Outcome::outputs; output is the name a
    // one-page worksheet's file gets.
    bool filePerPage = false;
};

// The work of a job writes its text to out as it goes: the job's file
// (written whole or not at all), or standard output. Text it returns in
// Outcome::output is written after it, failed or not (identify shows what
// it found).
using JobWork = std::function<Outcome(const Job&, doc::OutputSink& out)>;

struct BatchOptions {
    unsigned workers = 1;
    bool progress = false;       // a progress line on standard error (a terminal)
    bool summary = false;        // a closing summary line on standard error
    bool failureLines = true;    // a line on standard error for each failure
    bool skipExisting = false;   // skip a job whose output is not older than its input
    std::string manifest;        // JSON-lines file that gets a record per job; empty: none
    uint64_t maxOutput = 0;      // bytes each job may write (--max-output), 0: no bound
    // For --skip-existing: the files a file-per-page job would write, when
    // no earlier manifest names them (none: it cannot tell, or the file
    // given to the check refused one).
    std::function<std::vector<std::string>(const Job&, const std::function<bool(const std::string&)>&)> pageFiles;
};

// Runs every job, writes each job's output (to its file, whole, or to
// standard output in the order of the jobs) and one line on standard error
// for each failure. Returns 0 when all succeeded or were skipped, the
// failures' exit code when they share one, EXIT_SEVERAL otherwise.
int RunBatch(const std::vector<Job>& jobs, const JobWork& work, const BatchOptions& options);

// The message line for a failed job: "vwks: FILE: message".
std::string FailureLine(const std::string& input, const std::string& message);

}  // namespace vwks::tool
