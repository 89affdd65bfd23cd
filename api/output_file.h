// Where a command's output goes, opened before the work starts and written
// while it runs.
//
// "-" is standard output. An existing device, FIFO or socket is written in
// place. Anything else (a new file, an existing regular file, a symlink to
// one) appears whole or not at all: the text goes to an unnamed file in the
// target's folder (a named temporary file where the file system has none),
// which replaces the target only once it is complete. A replaced file keeps
// its mode; a symlink stays and its target is replaced. A named temporary
// file is removed if the work fails, and on SIGINT, SIGTERM and SIGHUP.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/output_sink.h"

namespace vwks::api {

class OutputFile {
public:
    // Opens path for writing with the byte bound (0: none). On failure
    // returns null and sets error to the reason ("Permission denied").
    static std::unique_ptr<OutputFile> Open(const std::string& path, uint64_t bound, std::string& error);
    // Standard output, with the byte bound.
    static std::unique_ptr<OutputFile> StandardOutput(uint64_t bound);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    doc::OutputSink& Sink() { return *sink_; }
    // Flushes and closes; a temporary file is synced, given its mode and
    // renamed over the target. Returns the reason on failure (the temporary
    // file is then gone, the target as it was).
    std::optional<std::string> Commit();
    // Gives up: a temporary file is removed, the target left as it was.
    void Discard();
    // The first half of Commit, for a batch whose parent syncs many files in
    // one go: flushes, gives the unnamed file its mode, starts its
    // write-back and hands over its descriptor (the caller owns it; the file
    // stays unnamed, so nothing is left if the process ends). None, with
    // error empty, when this is not an unnamed file: Commit it instead.
    std::optional<int> Stage(std::string& error);
    const std::string& Target() const { return target_; }
    bool InPlace() const { return temp_.empty() && !unnamed_; }

private:
    OutputFile() = default;
    std::unique_ptr<doc::FdSink> sink_;
    std::string target_;  // the file a temporary file replaces
    std::string temp_;    // the named temporary file, if any
    bool unnamed_ = false; // written to an unnamed file in the target's folder
    mode_t mode_ = 0666;
    bool keepOwner_ = false;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    int slot_ = -1;       // in the table of files the signal handler removes
};

// The second half of a staged commit: syncs the unnamed file's data, names
// it beside target and renames it over target; closes fd. The reason on
// failure, when nothing is left behind.
std::optional<std::string> CommitStaged(int fd, const std::string& target);

// Whether path names an existing file that is the same file (device and
// inode, links followed) as the other path or the open descriptor.
bool SameFile(const std::string& path, const std::string& other);
bool SameFileAsDescriptor(const std::string& path, int fd);

// Installs the handlers that remove temporary files on SIGINT, SIGTERM and
// SIGHUP, then end the process by the same signal; SIGPIPE is ignored, so a
// closed pipe is a failed write like any other.
void RemoveTemporaryFilesOnSignals();

// Writes data to a descriptor in full; false on an error (errno tells).
bool WriteAll(int fd, std::string_view data);

// Writes data to path whole (as Open, write, Commit); the reason on failure,
// with no file left behind and an earlier file at path as it was.
std::optional<std::string> WriteWhole(const std::string& path, std::string_view data);

}  // namespace vwks::api
