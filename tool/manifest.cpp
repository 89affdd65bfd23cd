/*
 * Turns JobRecords into JSON lines and back, and hashes the files they describe. ManifestWriter
 * appends one line per record to a descriptor it owns and closes. ReadPriorOutputs reads an
 * earlier manifest from top to bottom through RecordFromJson and keeps, under PriorKey, the output
 * paths of each input's latest record. DigestFile opens a path and leaves the reading to
 * DigestDescriptor.
 */
#include "tool/manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/sha256.h"
#include "api/output_file.h"

namespace vwks::tool {

const char* JobStatusName(JobStatus status) {
    switch (status) {
        case JobStatus::Converted: return "converted";
        case JobStatus::Failed: return "failed";
        case JobStatus::Skipped: return "skipped";
    }
    return "failed";
}

nlohmann::ordered_json RecordJson(const JobRecord& r) {
    nlohmann::ordered_json j;
    j["input"] = r.input;
    if (!r.root.empty()) j["root"] = r.root;
    // Null says that there is no digest, which an empty string or a size of 0 would blur with an
    // empty file.
    j["sha256"] = r.digest ? nlohmann::ordered_json(r.digest->sha256) : nlohmann::ordered_json(nullptr);
    j["bytes"] = r.digest ? nlohmann::ordered_json(r.digest->bytes) : nlohmann::ordered_json(nullptr);
    j["version"] = r.version == 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.version);
    j["status"] = JobStatusName(r.status);
    j["exit_code"] = r.exitCode;
    j["message"] = r.message;
    j["warnings"] = r.warnings;
    nlohmann::ordered_json outputs = nlohmann::ordered_json::array();
    for (const OutputRecord& o : r.outputs) {
        outputs.push_back({{"path", o.path}, {"sha256", o.digest.sha256}, {"bytes", o.digest.bytes}});
    }
    j["outputs"] = std::move(outputs);
    // Rounds to whole microseconds: 1.2345678 becomes 1234568.3, is cut to 1234568 and is written
    // as 1.234568.
    j["seconds"] = static_cast<double>(static_cast<int64_t>(r.seconds * 1e6 + 0.5)) / 1e6;
    return j;
}

JobRecord RecordFromJson(const nlohmann::json& j) {
    JobRecord r;
    r.input = j.value("input", "");
    r.root = j.value("root", "");
    if (j.contains("sha256") && j["sha256"].is_string()) {
        // The two fields are restored together: without a sha256 string the record has no digest,
        // even if bytes is present.
        r.digest = FileDigest{j["sha256"].get<std::string>(), j.value("bytes", uint64_t{0})};
    }
    r.version = j.contains("version") && j["version"].is_number() ? j["version"].get<int>() : 0;
    const std::string status = j.value("status", "failed");
    // A status with any other name counts as Failed, so ReadPriorOutputs credits that input with
    // no outputs.
    r.status = status == "converted" ? JobStatus::Converted : status == "skipped" ? JobStatus::Skipped : JobStatus::Failed;
    r.exitCode = j.value("exit_code", 1);
    r.message = j.value("message", "");
    if (j.contains("warnings")) r.warnings = j["warnings"].get<std::vector<std::string>>();
    if (j.contains("outputs")) {
        for (const auto& o : j["outputs"]) {
            r.outputs.push_back({o.value("path", ""), {o.value("sha256", ""), o.value("bytes", uint64_t{0})}});
        }
    }
    r.seconds = j.value("seconds", 0.0);
    return r;
}

std::optional<FileDigest> DigestDescriptor(int fd) {
    doc::Sha256Stream hash;
    FileDigest digest;
    // Static to keep 64 KiB off the stack, and one per thread so that two threads hashing at once
    // do not share it.
    static thread_local char buffer[1 << 16];
    for (;;) {
        // digest.bytes is both the count so far and the next offset to read, so it must grow by
        // exactly n each time.
        const ssize_t n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(digest.bytes));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        hash.Add(buffer, static_cast<size_t>(n));
        digest.bytes += static_cast<uint64_t>(n);
    }
    digest.sha256 = hash.HexDigest();
    return digest;
}

std::optional<FileDigest> DigestFile(const std::string& path) {
    // O_NONBLOCK keeps open from waiting for a writer on a FIFO, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<FileDigest> digest;
    // Checks the descriptor and not the path, so the file tested is the very one that is read.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) digest = DigestDescriptor(fd);
    close(fd);
    return digest;
}

// A path cannot contain a zero byte, so the pairs \"a\", \"bc\" and \"ab\", \"c\" give different
// keys.
std::string PriorKey(const std::string& root, const std::string& input) { return root + '\0' + input; }

PriorOutputs ReadPriorOutputs(const std::string& path) {
    PriorOutputs prior;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // With false as the last argument, a line that does not parse gives a discarded value
        // instead of an exception.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("input") || !j["input"].is_string()) continue;
        const JobRecord r = RecordFromJson(j);
        std::vector<std::string>& outputs = prior[PriorKey(r.root, r.input)];
        // Cleared before the status is looked at, so a later failure also wipes the outputs of an
        // earlier success.
        outputs.clear();
        if (r.status == JobStatus::Failed) continue;
        for (const OutputRecord& o : r.outputs) outputs.push_back(o.path);
    }
    return prior;
}

ManifestWriter::~ManifestWriter() {
    if (fd_ >= 0) close(fd_);
}

std::optional<std::string> ManifestWriter::Open(const std::string& path) {
    // O_APPEND puts each write at the current end of the file, so records of earlier runs are
    // kept.
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) return std::string(std::strerror(errno));
    return std::nullopt;
}

bool ManifestWriter::Write(const JobRecord& record) {
    if (fd_ < 0) return false;
    const std::string line =
        RecordJson(record).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    return api::WriteAll(fd_, line);
}

}  // namespace vwks::tool
