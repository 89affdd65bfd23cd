// The record a batch keeps of each input (docs/manifest.md): what it was,
// what became of it and what was written, with SHA-256 hashes to cite.
// The manifest is a JSON-lines file; each record is appended and handed to
// the system as its input finishes, so a run that is killed keeps what it did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace vwks::tool {

enum class JobStatus { Converted, Failed, Skipped };

const char* JobStatusName(JobStatus status);

struct FileDigest {
    std::string sha256;  // 64 lowercase hex digits
    uint64_t bytes = 0;
};

struct OutputRecord {
    std::string path;
    FileDigest digest;
};

struct JobRecord {
    std::string input;                 // as given, or relative to root
    std::string root;                  // the folder of a recursive run; empty otherwise
    std::optional<FileDigest> digest;  // none when the input could not be read
    int version = 0;                   // 1, 2, or 0: not a worksheet
    JobStatus status = JobStatus::Failed;
    int exitCode = 0;
    std::string message;               // why it failed or was skipped; empty when converted
    std::vector<std::string> warnings;
    std::vector<OutputRecord> outputs;
    double seconds = 0;
};

nlohmann::ordered_json RecordJson(const JobRecord& record);
JobRecord RecordFromJson(const nlohmann::json& json);

// The digest of a regular file, read through once; none when it cannot be
// read or is not a regular file (a FIFO or device is never opened to wait).
std::optional<FileDigest> DigestFile(const std::string& path);
// The digest of an open file, read from its start (its offset is not moved).
std::optional<FileDigest> DigestDescriptor(int fd);

// The outputs each input of an earlier run's manifest had, by root and
// input: the latest record of an input wins; a record that is not
// converted or skipped (a failure) leaves it with none. Lines that do not
// read as records (the half-written last line of a killed run) are passed
// over; a missing manifest has none.
using PriorOutputs = std::unordered_map<std::string, std::vector<std::string>>;
PriorOutputs ReadPriorOutputs(const std::string& path);
std::string PriorKey(const std::string& root, const std::string& input);

// Appends records to a manifest file, one line each, with one write call.
class ManifestWriter {
public:
    ManifestWriter() = default;
    ~ManifestWriter();
    ManifestWriter(const ManifestWriter&) = delete;
    ManifestWriter& operator=(const ManifestWriter&) = delete;

    // Opens (or creates) the file for appending; the reason on failure.
    std::optional<std::string> Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }
    // False when the line could not be written whole.
    bool Write(const JobRecord& record);
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace vwks::tool
