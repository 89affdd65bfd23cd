/*
 * Takes one worksheet, from a path, standard input or memory, through a host conversion, and turns
 * refusals into an exit code with a message. Open gathers the input, tests its first six bytes to
 * choose a format id, builds the conversion and takes over the named-range table. Select then
 * marks one entry of that table and works out the origin cell, and Run converts. Open must have
 * succeeded before Select or Run, as both use conversion_ unchecked; Close accepts a session that
 * has none. Statuses from opening and running share FromStatus, which reads some of them
 * differently by phase.
 */
#include "api/session.h"

#include <vwks/wcvt_filter.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "document/document.h"
#include "document/range_text.h"

#ifndef VWKS_INSTALLED_FILTER
#define VWKS_INSTALLED_FILTER "../lib/libvwksfilter.so.0"
#endif
#ifndef VWKS_FILTER_NAME
#define VWKS_FILTER_NAME "libvwksfilter.so.0"
#endif

namespace vwks::api {
namespace {

constexpr uint16_t STATUS_BAD_FORMAT = VWKS_STATUS_BAD_FORMAT;
constexpr uint16_t STATUS_PROTECTED_FILE = VWKS_STATUS_PROTECTED_FILE;

// Six characters and the terminator fit the buffer, as a 16-bit value has at most four hex digits:
// 10 gives "0x000A".
std::string Hex(uint16_t v) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", v);
    return buffer;
}

const char* ReadStatusMeaning(uint16_t status) {
    switch (status) {
        case host::HOST_READ_PAST_END: return "a read past the end of the file";
        case host::HOST_SEEK_OUTSIDE: return "a move outside the file";
        case host::HOST_INJECTED_READ: return "a read that failed";
        default: return "a read that failed";
    }
}

}  // namespace

// The handle is kept in the map and not closed, which is what holds the library. A failed load is
// not recorded, so a later call tries again; Open learns of the failure from the conversion's own
// status.
void PinFilter(const std::string& path) {
    static std::map<std::string, void*> pinned;
    if (pinned.count(path) != 0) return;
    if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) pinned.emplace(path, library);
}

// A column limit other than 50 or 64, 32 included, sets no column bit. The defaults (64, formulas
// on) give VWKS_OPTION_COLUMNS_64 | VWKS_OPTION_FORMULAS.
uint32_t OptionWord(const HostOptions& o) {
    uint32_t word = 0;
    if (o.columns == 50) word = VWKS_OPTION_COLUMNS_50;
    if (o.columns == 64) word = VWKS_OPTION_COLUMNS_64;
    if (o.formulas) word |= VWKS_OPTION_FORMULAS;
    return word;
}

std::string FindFilter() {
    // An empty variable counts as unset. A set one is returned without a look at the file, so a
    // wrong path shows up as a load failure in Open.
    if (const char* env = std::getenv("VWKS_FILTER"); env != nullptr && *env != '\0') return env;
    // A shared copy of this library is installed beside the filter.
    Dl_info self {};
    // The address of this very function leads to the object that holds it: the shared library, or
    // the program itself when linked in. The test for ".so" below tells the two apart.
    if (dladdr(reinterpret_cast<void*>(&FindFilter), &self) != 0 && self.dli_fname != nullptr) {
        std::string dir(self.dli_fname);
        const size_t slash = dir.find_last_of('/');
        if (slash != std::string::npos && dir.find(".so") != std::string::npos) {
            // The slash is kept: "/usr/lib/libvwks.so.0" leads to "/usr/lib/libvwksfilter.so.0"
            // with the default name.
            std::string beside = dir.substr(0, slash + 1) + VWKS_FILTER_NAME;
            if (access(beside.c_str(), R_OK) == 0) return beside;
        }
    }
    char exe[4096];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = '\0';
        std::string dir(exe);
        // "/opt/bin/vwks" becomes "/opt/bin/", and the default then gives
        // "/opt/bin/../lib/libvwksfilter.so.0".
        dir.erase(dir.find_last_of('/') + 1);
        std::string installed = dir + VWKS_INSTALLED_FILTER;
        if (access(installed.c_str(), R_OK) == 0) return installed;
    }
    return host::Conversion::DefaultFilterPath();
}

doc::RangeRef RangeOf(const host::RangeBounds& r) {
    // The first page shares its word with flag bits, so it is masked before it is used as a
    // number.
    return {r.firstRow, r.firstCol, static_cast<uint16_t>(r.firstPage & host::HOST_RANGE_PAGE_MASK),
            r.lastRow, r.lastCol, r.LastPage()};
}

std::string DescribeRange(const host::RangeBounds& r, bool withPages) { return doc::RangeText(RangeOf(r), withPages); }

bool IsStandardInput(const std::string& path) { return path == "-" || path == "/dev/stdin"; }

std::optional<std::vector<uint8_t>> ReadStandardInput(uint64_t bound, std::string& error) {
    std::vector<uint8_t> bytes;
    uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure; the read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot read standard input: ") + std::strerror(errno);
            return std::nullopt;
        }
        // End of input. Empty input is a success with no bytes, left for the filter to judge.
        if (n == 0) return bytes;
        // Compares with the room left, so no sum can overflow and the subtraction cannot go below
        // zero. With a bound of 100000 and 65536 bytes held, 34464 more are accepted and 34465
        // refused.
        if (static_cast<uint64_t>(n) > bound - std::min<uint64_t>(bound, bytes.size())) {
            error = "standard input holds more than --max-input (" + std::to_string(bound) + " bytes)";
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

// Nothing is read here; a bad path is reported by Open.
Session::Session(std::string path, const HostOptions& options) : path_(std::move(path)), options_(options) {}

// Setting bytes_, even to an empty vector, makes Open skip its checks of the path.
Session::Session(std::vector<uint8_t> bytes, std::string name, const HostOptions& options)
    : path_(std::move(name)), bytes_(std::move(bytes)), options_(options) {}

std::optional<Failure> Session::Open(host::Conversion::RecordViewSink sink) {
    uint8_t first[6] = {};
    ssize_t got = 0;
    // Bytes given in memory go first, so a session named "-" that already holds its bytes does not
    // read standard input.
    if (!bytes_ && IsStandardInput(path_)) {
        std::string error;
        bytes_ = ReadStandardInput(options_.maxInput, error);
        if (!bytes_) return Failure{EXIT_NOT_READABLE, error};
        path_ = "stdin";
    }
    if (bytes_) {
        got = static_cast<ssize_t>(std::min(bytes_->size(), sizeof first));
        std::memcpy(first, bytes_->data(), static_cast<size_t>(got));
    } else {
        // What the path is comes first: a FIFO or a device would block an
        // open for reading, or never end.
        struct stat info {};
        if (stat(path_.c_str(), &info) != 0) {
            return Failure{EXIT_NOT_READABLE, std::string("cannot read: ") + std::strerror(errno)};
        }
        if (!S_ISREG(info.st_mode)) return Failure{EXIT_NOT_READABLE, "cannot read: not a regular file"};
        // O_NONBLOCK keeps the open from hanging should the path have become a FIFO since the
        // stat.
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return Failure{EXIT_NOT_READABLE, std::string("cannot read: ") + std::strerror(errno)};
        // Checks the file actually opened, as the path may name another one by now.
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(fd);
            return Failure{EXIT_NOT_READABLE, "cannot read: not a regular file"};
        }
        got = read(fd, first, sizeof first);
        if (got < 0) {
            // Saved first, because close may change errno.
            const int e = errno;
            close(fd);
            return Failure{EXIT_NOT_READABLE, std::string("cannot read: ") + std::strerror(e)};
        }
        close(fd);
    }
    // Fewer than six bytes, or any other start, leave fileVersion_ at 0. The bytes 00 00 02 00 21
    // 51 give version 2; with 20 in place of 21, version 1.
    if (got == 6 && first[0] == 0 && first[1] == 0 && first[2] == 2 && first[3] == 0 && first[5] == 0x51) {
        if (first[4] == 0x20) fileVersion_ = 1;
        if (first[4] == 0x21) fileVersion_ = 2;
    }
    // An unrecognised file is not refused here: it is opened under the version 1 id and the filter
    // decides.
    formatId_ = fileVersion_ == 2 ? VWKS_FORMAT_ID_V2 : VWKS_FORMAT_ID_V1;
    // A requested id wins over the detected one. fileVersion_ keeps what the bytes said, so
    // FromStatus can name both in a mismatch.
    if (options_.formatId) formatId_ = *options_.formatId;

    host::HostSettings settings;
    settings.formatId = formatId_;
    settings.codePage = options_.codePage;
    settings.optionWord = OptionWord(options_);
    // Nothing reads the host's log of character codes here; kept, it would
    // grow by two bytes a label character for the whole conversion.
    settings.keepCharacterCodes = false;
#ifndef VWKS_LINKED_FILTER
    settings.filterPath = options_.filterPath.empty() ? FindFilter() : options_.filterPath;
    PinFilter(settings.filterPath);
#endif
    conversion_ = std::make_unique<host::Conversion>(settings);
    if (bytes_) {
        // A copy: the bytes stay for the check of what the conversion lost.
        conversion_->SetInputBytes(*bytes_);
    } else if (!conversion_->SetInputFile(path_)) {
        return Failure{EXIT_NOT_READABLE, std::string("cannot read: ") + std::strerror(errno)};
    }
    // Handed over before the conversion opens, so that it is in place for records written from
    // then on.
    conversion_->SetRecordViewSink(std::move(sink));
    if (options_.failAllocation != 0) conversion_->FailAllocation(host::Fault{options_.failAllocation, false});
    const uint16_t status = conversion_->Open();
    // Handled apart from FromStatus, whose default would blame the file for a filter that did not
    // load.
    if (status == host::HOST_NO_FILTER) {
        std::string why = conversion_->Violations().empty() ? "" : ": " + conversion_->Violations().back();
        return Failure{EXIT_SEVERAL, "cannot load the filter " + settings.filterPath + why};
    }
    // Taken before the status is tested, so Ranges() gives what the conversion published even when
    // Open returns a failure.
    ranges_ = conversion_->NamedRanges();
    if (status != 0) return FromStatus(status, true);
    return std::nullopt;
}

Failure Session::FromStatus(uint16_t status, bool opening) const {
    switch (status) {
        case STATUS_BAD_FORMAT:
            // A version-2 file opened under the version 1 id ends here, with EXIT_VERSION and both
            // versions in the message.
            if (opening && fileVersion_ != 0) {
                return Failure{EXIT_VERSION, "a version-" + std::to_string(fileVersion_) +
                                                 " worksheet, but format id " + std::to_string(formatId_) +
                                                 " is for version " + (formatId_ == VWKS_FORMAT_ID_V2 ? "2" : "1")};
            }
            if (opening) return Failure{EXIT_NOT_WORKSHEET, "not a worksheet of either version"};
            // The opening had accepted the format, so the same status during the run means damage.
            return Failure{EXIT_DAMAGED, "damaged: the filter refused the file (status 0x8202)"};
        case STATUS_PROTECTED_FILE:
            return Failure{EXIT_PROTECTED, "the worksheet is password-protected"};
        case host::HOST_OUT_OF_MEMORY:
            return Failure{EXIT_NO_MEMORY, "out of memory"};
        case host::HOST_OUTPUT_LIMIT:
            return Failure{EXIT_TOO_LARGE, "the conversion passed the --max-output bound"};
        case host::HOST_READ_PAST_END:
        case host::HOST_SEEK_OUTSIDE:
        case host::HOST_INJECTED_READ:
            return Failure{EXIT_DAMAGED, std::string("damaged or truncated (host read status ") + Hex(status) +
                                             ": " + ReadStatusMeaning(status) + ")"};
        default:
            return Failure{EXIT_DAMAGED, "damaged: the conversion ended with status " + Hex(status)};
    }
}

std::optional<Failure> Session::Select(const std::optional<std::string>& range) {
    selected_ = 0;
    if (range) {
        const std::string& want = *range;
        // At most five digits, which keeps std::stoul within range.
        bool digits = !want.empty() && want.size() < 6 && want.find_first_not_of("0123456789") == std::string::npos;
        bool found = false;
        if (digits) {
            selected_ = static_cast<size_t>(std::stoul(want));
            // An index in the table beats a name made of the same digits. A number past the end is
            // still tried as a name, so a range called "2024" can be found.
            found = selected_ < ranges_.size();
        }
        // The first pass wants the exact name, the second ignores case. With "sales" and "SALES"
        // in the table, "SALES" picks the second entry and "Sales" the first.
        for (size_t pass = 0; pass < 2 && !found; ++pass) {
            for (size_t i = 0; i < ranges_.size() && !found; ++i) {
                std::string a = ranges_[i].utf8, b = want;
                if (pass == 1) {
                    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                // Entries without a name are passed over, so an empty request finds nothing.
                if (!a.empty() && a == b) {
                    selected_ = i;
                    found = true;
                }
            }
        }
        if (!found) {
            return Failure{EXIT_NO_SUCH_RANGE, "no named range \"" + want + "\" (vwks ranges lists them)"};
        }
    }
    // The order matters: MarkRange is reached only with an index inside the table and an entry
    // that has a range.
    if (selected_ >= ranges_.size() || ranges_[selected_].ranges.empty() || !conversion_->MarkRange(selected_)) {
        return Failure{EXIT_DAMAGED, "damaged: the worksheet publishes no range to convert"};
    }
    // The conversion starts at the smaller corner of the marked range, its
    // pages cut to the active range's last page.
    const host::RangeBounds& r = ranges_[selected_].ranges.front();
    // Row and column are compared separately, so a range stored as D9 to B2 still starts at B2.
    originRow_ = std::min(r.firstRow, r.lastRow);
    originCol_ = std::min(r.firstCol, r.lastCol);
    uint16_t firstPage = static_cast<uint16_t>(r.firstPage & host::HOST_RANGE_PAGE_MASK);
    originPage_ = std::min(firstPage, r.LastPage());
    // Entry 0 is the active range. For a choice of pages 3 to 5 when the active range ends at page
    // 2, the origin is page 2.
    if (!ranges_[0].ranges.empty()) originPage_ = std::min(originPage_, ranges_[0].ranges.front().LastPage());
    // Goes by the format id in use, not by the version found in the file's bytes.
    if (Version() == 1) originPage_ = 0;
    return std::nullopt;
}

std::optional<Failure> Session::Run() {
    const uint16_t status = conversion_->Run();
    if (status != 0) return FromStatus(status, false);
    return std::nullopt;
}

void Session::Close() {
    // There is no conversion when Open was not called or failed before building one.
    if (conversion_) conversion_->Close();
}

}  // namespace vwks::api
