/*
 * Identifies one file, or standard input, and packs the answer into an Outcome as a text line or a
 * JSON line. IdentifyOne copies the host options, pins the filter path and then hands the path to
 * doc::IdentifyFile. Standard input first goes through StandardInputFile, and its descriptor stays
 * open until the walk returns. A failure to take in standard input becomes a verdict too, so it is
 * printed like any other result.
 */
#include "tool/identify.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "api/session.h"
#include "api/verdict_code.h"
#include "document/identify.h"

namespace vwks::tool {
namespace {

// Standard input held in an unnamed file in memory, so that the walk can
// read it at any offset as it reads a file; its descriptor, or -1 with the
// failure in out.
int StandardInputFile(const api::HostOptions& host, Outcome& out) {
    std::string error;
    const std::optional<std::vector<uint8_t>> bytes = api::ReadStandardInput(host.maxInput, error);
    if (!bytes) {
        out.code = EXIT_NOT_READABLE;
        out.message = error;
        return -1;
    }
    const int fd = memfd_create("vwks-stdin", MFD_CLOEXEC);
    size_t done = 0;
    while (fd >= 0 && done < bytes->size()) {
        const ssize_t n = write(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (fd < 0 || done < bytes->size()) {
        // Saved before close, which may change errno.
        const int e = errno;
        if (fd >= 0) close(fd);
        out.code = e == ENOMEM ? EXIT_NO_MEMORY : EXIT_NOT_READABLE;
        out.message = std::string("cannot hold standard input: ") + std::strerror(e);
        return -1;
    }
    return fd;
}

}  // namespace

Outcome IdentifyOne(const std::string& path, const HostOptions& host, bool json) {
    doc::IdentifyOptions options;
    options.settings.codePage = host.codePage;
    options.settings.optionWord = api::OptionWord(host);
    options.settings.filterPath = host.filterPath.empty() ? FindFilter() : host.filterPath;
    options.formatId = host.formatId;
    api::PinFilter(options.settings.filterPath);
    Outcome out;
    doc::Identity id;
    if (api::IsStandardInput(path)) {
        const int fd = StandardInputFile(host, out);
        if (fd >= 0) {
            // Opening the /proc name starts a new file offset at 0, so it does not matter that the
            // writes left fd's own offset at the end.
            id = doc::IdentifyFile("/proc/self/fd/" + std::to_string(fd), options);
            close(fd);
        } else {
            id.verdict = out.code == EXIT_NO_MEMORY ? doc::Verdict::NoMemory : doc::Verdict::NotReadable;
            id.message = out.message;
        }
        id.path = "stdin";
    } else {
        id = doc::IdentifyFile(path, options);
    }
    // Replaces any code StandardInputFile set: the verdict alone decides the exit code.
    out.code = api::ExitCodeOfVerdict(id.verdict);
    out.message = id.message;
    if (json) {
        nlohmann::ordered_json j = doc::IdentityJson(id);
        j["exit_code"] = out.code;
        // A path need not be valid UTF-8; with replace, dump substitutes bad bytes instead of
        // throwing.
        out.output = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    } else {
        out.output = doc::IdentityLine(id) + "\n";
    }
    return out;
}

}  // namespace vwks::tool
