#include "tool/batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <filesystem>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "document/identify.h"
#include "tool/manifest.h"
#include "api/output_file.h"
#include "tool/staged_output.h"
#include "tool/worker_pool.h"

namespace vwks::tool {
namespace {

using Clock = std::chrono::steady_clock;

const char* const kUpToDate = "the output is up to date";
// How often, in milliseconds, a parent waiting for its workers looks for
// outputs the committer has put in place.
constexpr int kCommitPoll = 2;
// Texts for standard output the parent holds as open files at most.
constexpr size_t kHeldTexts = 128;

// What a job's worker sends back: its manifest record and, for standard
// output, the unnamed file that holds its text (in order of the jobs, the
// parent copies it out and closes it). A job that writes to standard output
// directly sends no file.
struct Result {
    JobRecord record;
    std::optional<std::string> stagedTarget;  // an unnamed output file handed over, for this target
    int stagedFd = -1;
    int spoolFd = -1;      // the unnamed file of the text for standard output
    bool lost = false;     // the worker ended without a result
};

// The frame of a result: the record as JSON, then the staged output's
// target as it is (a path need not be UTF-8, and the file must get exactly
// the name it was meant to have), each after its length; a length of ~0 is
// no target.
constexpr uint32_t kNoTarget = ~uint32_t{0};

void AppendPart(std::string& frame, const std::string* part) {
    const uint32_t length = part != nullptr ? static_cast<uint32_t>(part->size()) : kNoTarget;
    frame.append(reinterpret_cast<const char*>(&length), sizeof length);
    if (part != nullptr) frame += *part;
}

// Takes the next part of a frame at offset; false when it runs past the end.
bool TakePart(const std::string& frame, size_t& offset, std::optional<std::string>& part) {
    uint32_t length = 0;
    if (frame.size() - offset < sizeof length) return false;
    std::memcpy(&length, frame.data() + offset, sizeof length);
    offset += sizeof length;
    if (length == kNoTarget) {
        part.reset();
        return true;
    }
    if (length > frame.size() - offset) return false;
    part = frame.substr(offset, length);
    offset += length;
    return true;
}

PoolResult Encode(const Result& r) {
    nlohmann::ordered_json fields = {{"record", RecordJson(r.record)}};
    if (r.spoolFd >= 0) fields["spool"] = true;
    const std::string head = fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string frame;
    AppendPart(frame, &head);
    AppendPart(frame, r.stagedTarget ? &*r.stagedTarget : nullptr);
    return PoolResult{std::move(frame), r.stagedFd >= 0 ? r.stagedFd : r.spoolFd};
}

std::optional<Result> Decode(const std::string& frame) {
    size_t offset = 0;
    std::optional<std::string> text, target;
    if (!TakePart(frame, offset, text) || !TakePart(frame, offset, target) || !text || offset != frame.size()) {
        return std::nullopt;
    }
    const nlohmann::json head = nlohmann::json::parse(*text, nullptr, false);
    if (head.is_discarded() || !head.is_object() || !head.contains("record")) return std::nullopt;
    Result r;
    r.record = RecordFromJson(head["record"]);
    r.stagedTarget = std::move(target);
    r.spoolFd = head.contains("spool") ? 0 : -1;  // the descriptor itself comes beside the frame
    return r;
}

// An unnamed file in the temporary folder for a worker's text for standard
// output, which the parent copies out and closes; nothing is left there
// whichever process is killed (where the file system has no unnamed files,
// a named one is unlinked at once). It is scratch, not an output: it is
// written through a plain descriptor, never synced or renamed. The sink
// writes through a descriptor of its own; fd is the one for the parent.
std::unique_ptr<doc::FdSink> SpoolFile(uint64_t bound, int& fd, std::string& error) {
    const char* dir = std::getenv("TMPDIR");
    const std::string folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string pattern = folder + "/vwks-stdout-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) unlink(name.data());
    }
    const int written = fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (written < 0) {
        error = std::strerror(errno);
        if (fd >= 0) close(fd);
        fd = -1;
        return nullptr;
    }
    return std::make_unique<doc::FdSink>(written, true, bound);
}

// Copies a worker's text to standard output and closes its file; the
// reason on failure.
std::optional<std::string> CopyOut(int fd, doc::OutputSink& out) {
    if (lseek(fd, 0, SEEK_SET) != 0) {
        const int e = errno;
        close(fd);
        return std::string("its text is lost: ") + std::strerror(e);
    }
    char buffer[1 << 16];
    ssize_t n = 0;
    while (!out.Failed() && (n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.Write(std::string_view(buffer, static_cast<size_t>(n)));
    }
    const int readError = n < 0 ? errno : 0;
    close(fd);
    if (!out.Flush()) return "cannot write standard output: " + out.Error();
    if (readError != 0) return std::string("its text is lost: ") + std::strerror(readError);
    return std::nullopt;
}

// Makes the folder a path lies in, and its parents.
std::optional<std::string> MakeParentFolders(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    std::error_code error;
    std::filesystem::create_directories(path.substr(0, slash), error);
    if (error) return error.message();
    return std::nullopt;
}

bool NotOlder(const struct stat& output, const struct stat& input) {
    if (output.st_mtim.tv_sec != input.st_mtim.tv_sec) return output.st_mtim.tv_sec > input.st_mtim.tv_sec;
    return output.st_mtim.tv_nsec >= input.st_mtim.tv_nsec;
}

// The outputs of a finished job exist and are not older than its input:
// its output file, or else (a job that writes a file a page, named after
// the pages) the files the manifest of an earlier run names for it or,
// without one, the files the job would write, every one. Returns the
// outputs found; none when the job is to run.
std::vector<std::string> UpToDate(const Job& job, const PriorOutputs& prior, const BatchOptions& options) {
    struct stat in {};
    if (job.output.empty() || stat(job.input.c_str(), &in) != 0) return {};
    auto fresh = [&in](const std::string& path) {
        struct stat out {};
        return stat(path.c_str(), &out) == 0 && S_ISREG(out.st_mode) && NotOlder(out, in);
    };
    if (fresh(job.output)) return {job.output};
    if (!job.filePerPage) return {};
    const auto found = prior.find(PriorKey(job.root, job.name.empty() ? job.input : job.name));
    std::vector<std::string> pages;
    if (found != prior.end()) {
        pages = found->second;
    } else if (options.pageFiles) {
        pages = options.pageFiles(job, fresh);
    }
    if (pages.empty()) return {};
    for (const std::string& path : pages) {
        if (!fresh(path)) return {};
    }
    return pages;
}

// One job, in its worker: its checks, its work and its output file, and the
// record of what happened.
Result RunJob(const Job& job, const JobWork& work, const BatchOptions& options, const PriorOutputs& prior,
              bool directStdout) {
    const Clock::time_point start = Clock::now();
    const bool manifest = !options.manifest.empty();
    Result r;
    JobRecord& rec = r.record;
    rec.input = job.name.empty() ? job.input : job.name;
    rec.root = job.root;
    if (!job.skip.empty()) {
        rec.status = JobStatus::Skipped;
        rec.message = job.skip;
        return r;
    }
    if (manifest) rec.digest = DigestFile(job.input);
    rec.version = doc::SniffVersion(job.input);
    auto addOutput = [&](const std::string& path) {
        if (!manifest) return;
        if (std::optional<FileDigest> d = DigestFile(path)) rec.outputs.push_back({path, *d});
    };
    auto finish = [&]() {
        rec.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return r;
    };
    // The job's outcome in its record; true when it converted.
    auto settle = [&](const Outcome& o) {
        rec.exitCode = o.code;
        if (o.code != EXIT_OK) {
            rec.status = JobStatus::Failed;
            rec.message = o.message;
            return false;
        }
        rec.status = JobStatus::Converted;
        if (!o.warning.empty()) rec.warnings.push_back(o.warning);
        return true;
    };

    if (job.onlyWorksheets && rec.version == 0) {
        struct stat info {};
        if (stat(job.input.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            rec.status = JobStatus::Skipped;
            rec.message = "not a worksheet";
            return finish();
        }
    }
    if (options.skipExisting) {
        const std::vector<std::string> existing = UpToDate(job, prior, options);
        if (!existing.empty()) {
            rec.status = JobStatus::Skipped;
            rec.message = kUpToDate;
            for (const std::string& path : existing) addOutput(path);
            return finish();
        }
    }

    // A job that writes a file a page opens its files itself. A version-1
    // worksheet has one page, whose file is the job's output: it takes the
    // path of any other output, staged and committed with the others.
    const bool perPage = job.filePerPage && rec.version != 1;
    if (perPage) {
        Outcome o;
        doc::StringSink none;
        try {
            if (auto folderError = job.makeFolders ? MakeParentFolders(job.output) : std::nullopt) {
                o = Fail(EXIT_NOT_WRITABLE, "cannot write " + job.output + ": " + *folderError);
            } else {
                o = work(job, none);
            }
        } catch (const std::bad_alloc&) {
            o = Fail(EXIT_NO_MEMORY, "out of memory");
        } catch (const std::exception& e) {
            o = Fail(EXIT_SEVERAL, std::string("internal error: ") + e.what());
        }
        if (settle(o))
            for (const std::string& path : o.outputs) addOutput(path);
        return finish();
    }

    // Where the text goes: the job's file, opened before the work so that
    // it is written as the work runs; standard output, directly or through
    // a file the parent copies out in the order of the jobs.
    std::unique_ptr<api::OutputFile> file;
    std::unique_ptr<doc::FdSink> spool;
    std::optional<Outcome> opening;
    std::string outputName = "standard output";
    if (!job.output.empty() && job.output != "-") {
        outputName = job.output;
        std::string error;
        if (auto folderError = job.makeFolders ? MakeParentFolders(job.output) : std::nullopt) {
            opening = Fail(EXIT_NOT_WRITABLE, "cannot write " + job.output + ": " + *folderError);
        } else if (!(file = api::OutputFile::Open(job.output, options.maxOutput, error))) {
            opening = Fail(EXIT_NOT_WRITABLE, "cannot write " + job.output + ": " + error);
        }
    } else if (directStdout) {
        file = api::OutputFile::StandardOutput(options.maxOutput);
    } else {
        std::string error;
        if (!(spool = SpoolFile(options.maxOutput, r.spoolFd, error)))
            opening = Fail(EXIT_SEVERAL, "no temporary file for the output: " + error);
    }

    Outcome o;
    if (opening) {
        o = *opening;
    } else {
        doc::OutputSink& out = spool ? *spool : file->Sink();
        if (job.output.empty()) out.Write(job.banner);
        try {
            if (job.filePerPage) {
                Job onePage = job;
                onePage.filePerPage = false;
                o = work(onePage, out);
            } else {
                o = work(job, out);
            }
            out.Write(o.output);
        } catch (const std::bad_alloc&) {
            o = Fail(EXIT_NO_MEMORY, "out of memory");
        } catch (const std::exception& e) {
            o = Fail(EXIT_SEVERAL, std::string("internal error: ") + e.what());
        }
        if (auto failure = SinkFailure(out, outputName)) o = *failure;
        // The text for standard output, failed or not, goes to the parent
        // (identify's line for a failure); only a spool that cannot be
        // closed fails the job.
        if (spool && !spool->Close() && o.code == EXIT_OK) {
            o = Fail(EXIT_NOT_WRITABLE, "cannot write the text for standard output: " + spool->Error());
        }
        // An output file goes to the parent to be synced and renamed with
        // others; one that cannot be (written in place, or named) is
        // committed here. A failed conversion leaves no file; its text for
        // standard output, if any (identify's line), still goes out.
        std::string stageError;
        if (o.code == EXIT_OK && !job.output.empty() && file) {
            if (std::optional<int> fd = file->Stage(stageError)) {
                r.stagedFd = *fd;
                r.stagedTarget = file->Target();
                if (manifest) {
                    // The unnamed file was opened for writing only: read it through its own entry.
                    const int readable = open(("/proc/self/fd/" + std::to_string(*fd)).c_str(), O_RDONLY | O_CLOEXEC);
                    if (readable >= 0) {
                        if (std::optional<FileDigest> d = DigestDescriptor(readable)) rec.outputs.push_back({job.output, *d});
                        close(readable);
                    }
                }
            }
        }
        if (!stageError.empty()) {
            o = Fail(EXIT_NOT_WRITABLE, "cannot write " + outputName + ": " + stageError);
        } else if (!r.stagedTarget && file) {
            if (o.code == EXIT_OK) {
                if (auto error = file->Commit()) o = Fail(EXIT_NOT_WRITABLE, "cannot write " + outputName + ": " + *error);
            } else if (job.output.empty()) {
                file->Commit();  // what the failed job had to show; its failure stands
            }
        }
        if (file) file->Discard();
    }
    if (settle(o) && !job.output.empty() && !r.stagedTarget) addOutput(job.output);
    return finish();
}

std::string FormatSeconds(double seconds) {
    char buffer[32];
    if (seconds < 10) {
        std::snprintf(buffer, sizeof buffer, "%.2f s", seconds);
    } else if (seconds < 120) {
        std::snprintf(buffer, sizeof buffer, "%.0f s", seconds);
    } else {
        const auto whole = static_cast<long long>(seconds + 0.5);
        std::snprintf(buffer, sizeof buffer, "%lld min %02lld s", whole / 60, whole % 60);
    }
    return buffer;
}

// The progress line on a terminal: how many are done, and the time left at
// the pace so far. Redrawn at most ten times a second.
class Progress {
public:
    Progress(bool on, size_t total) : on_(on), total_(total), start_(Clock::now()) {}
    void Clear() {
        if (on_ && shown_) std::fputs("\r\033[K", stderr);
        shown_ = false;
    }
    void Show(size_t done) {
        if (!on_) return;
        const Clock::time_point now = Clock::now();
        if (shown_ && done < total_ && now - drawn_ < std::chrono::milliseconds(100)) return;
        drawn_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        std::string line = "[" + std::to_string(done) + "/" + std::to_string(total_) + "]";
        if (done > 0 && done < total_) {
            line += " about " + FormatSeconds(elapsed / static_cast<double>(done) *
                                              static_cast<double>(total_ - done)) + " left";
        }
        Clear();
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
        shown_ = true;
    }

private:
    bool on_;
    size_t total_;
    Clock::time_point start_, drawn_;
    bool shown_ = false;
};

}  // namespace

std::string FailureLine(const std::string& input, const std::string& message) {
    std::string line = "vwks: " + input + ": " + message;
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line + "\n";
}

int RunBatch(const std::vector<Job>& jobs, const JobWork& work, const BatchOptions& options) {
    const Clock::time_point start = Clock::now();
    ManifestWriter manifest;
    // What an earlier run wrote for each input, for the files a page that
    // --skip-existing cannot find by the output's name.
    PriorOutputs prior;
    if (options.skipExisting && !options.manifest.empty()) prior = ReadPriorOutputs(options.manifest);
    if (!options.manifest.empty()) {
        if (auto error = manifest.Open(options.manifest)) {
            std::fputs(FailureLine(options.manifest, "cannot write the manifest: " + *error).c_str(), stderr);
            return EXIT_NOT_WRITABLE;
        }
    }

    // Which jobs are done, and the text of those done whose turn on standard
    // output has not come: a batch of a million files keeps a bit for each,
    // not its record.
    std::vector<bool> delivered(jobs.size(), false);
    // The texts waiting are held as their files, up to kHeldTexts of them,
    // then read in, so that a slow job early in the batch cannot use up the
    // parent's descriptors while the others finish.
    struct Unprinted {
        int fd = -1;
        std::string text;
        bool converted = false;  // counted as converted until its text is out
    };
    std::map<size_t, Unprinted> unprinted;
    size_t heldFiles = 0;
    doc::FdSink standardOutput(STDOUT_FILENO, false);
    Progress progress(options.progress, jobs.size());
    size_t printed = 0, finished = 0;
    size_t converted = 0, failed = 0, skipped = 0, warnings = 0;
    std::vector<std::pair<std::string, std::string>> passedOver;  // skipped for what they are
    std::set<int> codes;
    bool manifestFailed = false;

    auto deliver = [&](size_t index, Result result) {
        const Job& job = jobs[index];
        JobRecord& rec = result.record;
        ++finished;
        switch (rec.status) {
            case JobStatus::Converted: ++converted; break;
            case JobStatus::Failed:
                ++failed;
                codes.insert(rec.exitCode);
                break;
            case JobStatus::Skipped:
                ++skipped;
                if (rec.message != kUpToDate) passedOver.push_back({job.input, rec.message});
                break;
        }
        warnings += rec.warnings.size();
        // A job that shows its own failure on standard output gets no line,
        // unless it was lost with its worker or its output could not be
        // written (then it showed nothing).
        const bool outputFailed = rec.exitCode == EXIT_NOT_WRITABLE || rec.exitCode == EXIT_TOO_LARGE;
        if (rec.status == JobStatus::Failed && (options.failureLines || result.lost || outputFailed)) {
            progress.Clear();
            std::fputs(FailureLine(job.input, rec.message).c_str(), stderr);
        }
        for (const std::string& w : rec.warnings) {
            progress.Clear();
            std::fputs(FailureLine(job.input, "warning: " + w).c_str(), stderr);
        }
        if (manifest.IsOpen() && !manifest.Write(rec) && !manifestFailed) {
            manifestFailed = true;
            progress.Clear();
            std::fputs(FailureLine(options.manifest, std::string("cannot write the manifest: ") +
                                                         std::strerror(errno)).c_str(), stderr);
        }
        delivered[index] = true;
        if (result.spoolFd >= 0) {
            Unprinted held;
            held.converted = rec.status == JobStatus::Converted;
            if (heldFiles < kHeldTexts || index == printed) {
                held.fd = result.spoolFd;
                ++heldFiles;
            } else {
                doc::StringSink text;
                if (auto error = CopyOut(result.spoolFd, text)) {
                    progress.Clear();
                    std::fputs(FailureLine(job.input, *error).c_str(), stderr);
                    codes.insert(EXIT_SEVERAL);
                }
                held.text = std::move(text.Text());
            }
            unprinted.emplace(index, std::move(held));
        }
        while (printed < jobs.size() && delivered[printed]) {
            const auto text = unprinted.find(printed);
            if (text != unprinted.end()) {
                progress.Clear();
                std::optional<std::string> error;
                if (text->second.fd >= 0) {
                    --heldFiles;
                    error = CopyOut(text->second.fd, standardOutput);
                } else {
                    standardOutput.Write(text->second.text);
                    if (!standardOutput.Flush()) error = "cannot write standard output: " + standardOutput.Error();
                }
                if (error) {
                    progress.Clear();
                    std::fputs(FailureLine(jobs[printed].input, *error).c_str(), stderr);
                    codes.insert(EXIT_NOT_WRITABLE);
                    // Its text did not reach standard output: it failed after all.
                    if (text->second.converted) {
                        --converted;
                        ++failed;
                    }
                }
                unprinted.erase(text);
            }
            ++printed;
        }
        progress.Show(finished);
    };

    // Converted files whose outputs are being synced and renamed, on the
    // committer's thread; each is delivered once its output is in place.
    std::map<size_t, Result> staged;
    OutputCommitter committer;
    auto collect = [&]() {
        for (auto& [index, error] : committer.TakeDone()) {
            Result result = std::move(staged.at(index));
            staged.erase(index);
            if (error) {
                JobRecord& rec = result.record;
                rec.status = JobStatus::Failed;
                rec.exitCode = EXIT_NOT_WRITABLE;
                rec.message = "cannot write " + jobs[index].output + ": " + *error;
                rec.warnings.clear();
                rec.outputs.clear();
            }
            deliver(index, std::move(result));
        }
    };

    // One job writes to standard output itself; several go through files,
    // to keep their order.
    const bool directStdout = jobs.size() == 1;
    RunInWorkers(
        jobs.size(), options.workers,
        [&](size_t index) {
            try {
                return Encode(RunJob(jobs[index], work, options, prior, directStdout));
            } catch (const std::bad_alloc&) {
                // Memory refused outside the work itself (the manifest's
                // digests, the record): the job fails as any other would.
                Result r;
                r.record.input = jobs[index].name.empty() ? jobs[index].input : jobs[index].name;
                r.record.status = JobStatus::Failed;
                r.record.exitCode = EXIT_NO_MEMORY;
                r.record.message = "out of memory";
                return Encode(r);
            }
        },
        [&](size_t index, std::optional<PoolResult> frame, const std::string& lost) {
            std::optional<Result> r;
            if (frame) r = Decode(frame->bytes);
            if (!r && frame && frame->fd >= 0) close(frame->fd);
            if (!r) {
                r.emplace();
                r->record.input = jobs[index].name.empty() ? jobs[index].input : jobs[index].name;
                r->record.root = jobs[index].root;
                r->record.version = doc::SniffVersion(jobs[index].input);
                r->record.status = JobStatus::Failed;
                r->record.exitCode = EXIT_SEVERAL;
                r->record.message = frame ? "the worker's result could not be read" : lost;
                r->lost = true;
            }
            if (r->stagedTarget && frame->fd >= 0) {
                committer.Add(index, StagedOutput{frame->fd, *r->stagedTarget});
                staged.emplace(index, std::move(*r));
            } else {
                // A text for standard output comes as a descriptor beside its frame.
                const bool spooled = r->spoolFd >= 0;
                if (spooled) r->spoolFd = frame->fd;
                else if (frame && frame->fd >= 0) close(frame->fd);
                // A file that did not reach the parent is not written.
                const bool lostFile = r->stagedTarget || (spooled && r->spoolFd < 0);
                if (lostFile && r->record.status == JobStatus::Converted) {
                    r->record.status = JobStatus::Failed;
                    r->record.exitCode = EXIT_NOT_WRITABLE;
                    r->record.message = "cannot write " + (r->stagedTarget ? *r->stagedTarget : "standard output") +
                                        ": the file was lost on its way to the parent (too many open files)";
                    r->record.warnings.clear();
                    r->record.outputs.clear();
                    r->lost = true;
                }
                deliver(index, std::move(*r));
            }
            collect();
        },
        [&]() {
            collect();
            return committer.Outstanding() > 0 ? kCommitPoll : -1;
        });
    committer.Drain();
    collect();
    progress.Clear();

    if (options.summary) {
        for (const auto& [path, why] : passedOver) std::fputs(FailureLine(path, "skipped: " + why).c_str(), stderr);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::string line = "vwks: " + std::to_string(converted) + " converted, " + std::to_string(failed) +
                           " failed, " + std::to_string(skipped) + " skipped, " + std::to_string(warnings) +
                           (warnings == 1 ? " warning" : " warnings") + ", " + FormatSeconds(seconds) + "\n";
        std::fputs(line.c_str(), stderr);
    }
    if (manifestFailed) codes.insert(EXIT_NOT_WRITABLE);
    if (codes.empty()) return EXIT_OK;
    return codes.size() == 1 ? *codes.begin() : EXIT_SEVERAL;
}

}  // namespace vwks::tool
