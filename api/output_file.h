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
