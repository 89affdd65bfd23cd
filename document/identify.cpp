/*
 * Classifies a worksheet file from two sources: a direct walk over its record headers and a trial
 * conversion. IdentifyFile checks the first six bytes, lets WalkRecords fill in the counts and
 * pages through a FileWindow, then closes its own descriptor and has a host::Conversion open and
 * run the same path. The conversion's status decides the verdict; the walk's result matters to it
 * only for a protected file, where the run does not take place. The finished Identity is then
 * rendered by IdentityJson or IdentityLine, which read nothing but that struct.
 */
#include "document/identify.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "document/document.h"
#include "document/range_text.h"
#include "document/text_units.h"
#include <vwks/wcvt_filter.h>

namespace vwks::doc {
namespace {

// The meaning of this status depends on where it arises: from Open it gives the Version verdict,
// from Run it gives Damaged, because by then the open has accepted the format id.
constexpr uint16_t STATUS_BAD_FORMAT = 0x8202;
constexpr uint16_t STATUS_PROTECTED_FILE = 0x822A;

constexpr uint16_t REC_EOF = 0x01;
// REC_BLANK to REC_FORMULA is used as an inclusive interval, 0x0C to 0x10, so the five opcodes in
// it all count as cell records.
constexpr uint16_t REC_BLANK = 0x0C;
constexpr uint16_t REC_FORMULA = 0x10;
constexpr uint16_t REC_PAGE_BEGIN = 0xDC;
constexpr uint16_t REC_PAGE_END = 0xDD;
constexpr uint16_t REC_PAGE_NAME = 0xDE;
// Upper limit on the name bytes taken from a record; a longer body is cut here, and a shorter one
// is read at its own length.
constexpr size_t kPageNameBytes = 16;

const char* const kPrintRangeName = "<Print Range>";

// Eight bytes suffice: "0x", four digits and the terminator take seven, as in "0x822A".
std::string Hex(uint16_t v) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%04X", v);
    return buffer;
}

// Reads a file at any offset through one window of its bytes, so a walk over
// small records costs few system calls.
class FileWindow {
public:
    // The descriptor is borrowed: the caller keeps it open until the last Get and closes it
    // itself.
    FileWindow(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t Size() const { return size_; }
    // Copies count bytes at offset; false when they do not all lie in the file.
    bool Get(uint64_t offset, size_t count, uint8_t* out) {
        // Testing offset first keeps size_ - offset from wrapping, and comparing count with the
        // remainder avoids an overflow in offset + count.
        if (offset > size_ || count > size_ - offset) return false;
        // A request that is only partly in the window restarts the window at its own offset. With
        // bytes 0 to 65535 held, four bytes at 65534 would end at 65538, so the window moves to
        // 65534. A request larger than the buffer can't be met and ends in false.
        if (offset < start_ || offset + count > start_ + filled_) {
            filled_ = 0;
            start_ = offset;
            // pread may deliver less than asked, so the loop goes on until the request is covered;
            // whatever arrives beyond count serves later calls.
            while (filled_ < count) {
                const ssize_t n = pread(fd_, buffer_ + filled_, sizeof buffer_ - filled_,
                                        static_cast<off_t>(start_ + filled_));
                if (n < 0 && errno == EINTR) continue;
                // Zero here means the file ended before the size given to the constructor, for
                // instance because it shrank meanwhile.
                if (n <= 0) return false;
                filled_ += static_cast<size_t>(n);
            }
        }
        std::memcpy(out, buffer_ + (offset - start_), count);
        return true;
    }

private:
    int fd_;
    uint64_t size_;
    uint64_t start_ = 0;
    size_t filled_ = 0;
    uint8_t buffer_[1 << 16];
};

// Little-endian: the bytes 0x20 0x51 give 0x5120.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A page name's bytes, up to the first zero, as UTF-8 under the code page.
std::string PageName(const uint8_t* bytes, size_t size, uint16_t codePage) {
    std::vector<uint16_t> units;
    uint32_t position = 0;
    const auto length = static_cast<uint32_t>(size);
    // Nothing in the loop body steps position itself; VwksAssembleCharacter advances it through
    // the pointer.
    while (position < length && bytes[position] != 0) {
        units.push_back(host::Conversion::ConvertCharacter(
            codePage, VwksAssembleCharacter(codePage, bytes, length, &position)));
    }
    return UnitsToUtf8(units.data(), units.size());
}

// Walks the record headers from the start to the end record: counts
// records and cell records and collects a version-2 file's pages with their
// names. False when a record runs past the end of the file or the file ends
// without its end record.
bool WalkRecords(FileWindow& file, Identity& id, uint16_t codePage) {
    uint64_t offset = 0;
    std::optional<std::string> pendingName;  // a name met before its page began
    bool inPage = false;
    while (true) {
        uint8_t head[4];
        if (!file.Get(offset, sizeof head, head)) return false;
        const uint16_t opcode = U16(head), length = U16(head + 2);
        const uint64_t body = offset + 4;
        // The body must fit in what remains after the header. A record may end exactly at the end
        // of the file, but unless it is the end record, the next header read fails and the walk
        // returns false.
        if (length > file.Size() - std::min(file.Size(), body)) return false;
        // Counted only after the length check, so a record that runs past the end is left out,
        // while the end record is included.
        ++id.records;
        if (opcode >= REC_BLANK && opcode <= REC_FORMULA) ++id.cellRecords;
        if (opcode == REC_EOF) return true;
        if (id.version == 2) {
            if (opcode == REC_PAGE_BEGIN && length >= 1) {
                uint8_t page = 0;
                file.Get(body, 1, &page);
                // The stored page number counts from zero, so a byte of 0 becomes page 1. A name
                // waiting from before the page is attached and then cleared, so that it can't pass
                // to a later page as well.
                id.pages.push_back({page + 1u, pendingName});
                pendingName.reset();
                inPage = true;
            } else if (opcode == REC_PAGE_END) {
                inPage = false;
            } else if ((opcode & 0xFF) == REC_PAGE_NAME) {
                uint8_t name[kPageNameBytes] = {};
                const size_t take = std::min<size_t>(length, kPageNameBytes);
                file.Get(body, take, name);
                std::string text = PageName(name, take, codePage);
                // The first name inside an open page belongs to that page. A name outside a page,
                // or a second one inside it, is held for the next page to begin; a later held name
                // replaces an earlier one.
                if (inPage && !id.pages.empty() && !id.pages.back().name) {
                    id.pages.back().name = std::move(text);
                } else {
                    pendingName = std::move(text);
                }
            }
        }
        // Each step moves at least the four header bytes, so even zero-length records bring the
        // walk to an end.
        offset = body + length;
    }
}

}  // namespace

int SniffVersion(const uint8_t* first, size_t size) {
    // Read as a record, the bytes are opcode 0, length 2 and a body word of 0x5120 for version 1
    // or 0x5121 for version 2.
    if (size < 6 || first[0] != 0 || first[1] != 0 || first[2] != 2 || first[3] != 0 || first[5] != 0x51) return 0;
    if (first[4] == 0x20) return 1;
    if (first[4] == 0x21) return 2;
    return 0;
}

int SniffVersion(const std::string& path) {
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal; fstat then lets
    // only regular files be read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return 0;
    struct stat info {};
    uint8_t first[6] = {};
    ssize_t got = 0;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        do {
            got = pread(fd, first, sizeof first, 0);
        } while (got < 0 && errno == EINTR);
    }
    close(fd);
    // A file shorter than six bytes gives a short count, which the size test in the other overload
    // turns into 0.
    return got > 0 ? SniffVersion(first, static_cast<size_t>(got)) : 0;
}

Identity IdentifyFile(const std::string& path, const IdentifyOptions& options) {
    Identity id;
    id.path = path;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // This return and the next leave the verdict at its default, NotReadable.
        id.message = std::string("cannot read: ") + std::strerror(errno);
        return id;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        id.message = "cannot read: not a regular file";
        return id;
    }
    id.bytes = static_cast<uint64_t>(info.st_size);
    FileWindow file(fd, id.bytes);
    uint8_t first[6] = {};
    id.version = file.Get(0, sizeof first, first) ? SniffVersion(first, sizeof first) : 0;
    if (id.version == 0) {
        close(fd);
        id.verdict = Verdict::NotWorksheet;
        id.message = "not a worksheet of either version";
        return id;
    }
    // Done before the conversion, so pages and cell counts are filled in even when the filter
    // refuses the file.
    const bool walked = WalkRecords(file, id, options.settings.codePage);
    close(fd);

    host::HostSettings settings = options.settings;
    // Without an override the id follows the detected version, so a mismatch can arise only from a
    // caller's formatId, such as 836 for a version-2 file.
    settings.formatId = options.formatId ? *options.formatId : id.version == 2 ? 838 : 836;
    settings.keepCharacterCodes = false;
    id.formatId = settings.formatId;
    host::Conversion conversion(settings);
    // This value stands if SetInputFile fails, and leads to the NotReadable verdict below.
    uint16_t status = host::HOST_NO_INPUT;
    if (conversion.SetInputFile(path)) {
        conversion.SetRecordViewSink([](const host::RecordView&) -> uint16_t { return 0; });
        status = conversion.Open();
    }
    // Held in a local vector, which the loop below still reads after Close.
    const std::vector<host::NamedRange> ranges = conversion.NamedRanges();
    // A file the open accepts is damaged only where the conversion's own
    // reads fail: it reads more than the header pass (a version-1 sheet to
    // its end record) and less than the walk (a version-2 sheet no further
    // than the last page of its extent). The sheet body is run through the
    // filter with every record dropped, so the verdict is the conversion's.
    bool noRange = false;
    uint16_t runStatus = 0;
    if (status == 0) {
        // The first entry is the range to convert; the tests run in this order so that front() is
        // never called on an empty list.
        noRange = ranges.empty() || ranges.front().ranges.empty() || !conversion.MarkRange(0);
        if (!noRange) runStatus = conversion.Run();
    }
    conversion.Close();
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].ranges.empty()) continue;
        if (i == 0) {
            const host::RangeBounds& r = ranges[i].ranges.front();
            id.activeRange = r;
            // The corners are sorted first, so a range stored from H30 back to A1 still reads
            // "A1:H30".
            id.extent = CellsText(std::min(r.firstCol, r.lastCol), std::min(r.firstRow, r.lastRow),
                                  std::max(r.firstCol, r.lastCol), std::max(r.firstRow, r.lastRow));
        } else if (ranges[i].utf8 == kPrintRangeName) {
            id.printRange = true;
        } else {
            ++id.namedRanges;
        }
    }
    // The walk collects pages for version 2 only; a version-1 sheet is given one unnamed page.
    if (id.version == 1) id.pages = {PageInfo{1, std::nullopt}};

    id.isProtected = status == STATUS_PROTECTED_FILE;
    id.hostStatus = status;
    switch (status) {
        case 0:
            id.verdict = Verdict::Worksheet;
            break;
        case STATUS_PROTECTED_FILE:
            id.verdict = Verdict::Protected;
            id.message = "the worksheet is password-protected";
            break;
        case STATUS_BAD_FORMAT:
            id.verdict = Verdict::Version;
            id.message = "a version-" + std::to_string(id.version) + " worksheet, but format id " +
                         std::to_string(id.formatId) + " is for version " + (id.formatId == 838 ? "2" : "1");
            break;
        case host::HOST_OUT_OF_MEMORY:
            id.verdict = Verdict::NoMemory;
            id.message = "out of memory";
            break;
        case host::HOST_NO_FILTER:
        case host::HOST_NO_INPUT:
            id.verdict = status == host::HOST_NO_FILTER ? Verdict::NoFilter : Verdict::NotReadable;
            id.message = status == host::HOST_NO_FILTER ? "cannot load the filter" : "cannot read the file";
            if (!conversion.Violations().empty()) id.message += ": " + conversion.Violations().back();
            break;
        // The message is left for the end of the function, where damage found by Open and by Run
        // is worded alike.
        default:
            id.damaged = true;
            id.verdict = Verdict::Damaged;
            break;
    }
    if (id.verdict == Verdict::Worksheet && noRange) {
        id.damaged = true;
        id.verdict = Verdict::Damaged;
        // The status stays 0 here: the open succeeded and no run was made.
        id.message = "damaged: the worksheet publishes no range to convert";
        return id;
    }
    if (id.verdict == Verdict::Worksheet && runStatus != 0) {
        id.hostStatus = runStatus;
        // Running out of memory says nothing about the file, so damaged stays false.
        if (runStatus == host::HOST_OUT_OF_MEMORY) {
            id.verdict = Verdict::NoMemory;
            id.message = "out of memory";
            return id;
        }
        id.damaged = true;
        id.verdict = Verdict::Damaged;
        if (runStatus == STATUS_BAD_FORMAT) {
            id.message = "damaged: the filter refused the file (status 0x8202)";
            return id;
        }
    }
    // The open stopped before a protected file's body: the walk tells whether that is whole.
    if (!walked && id.verdict == Verdict::Protected) id.damaged = true;
    if (id.verdict == Verdict::Damaged) {
        // Three host read statuses get a cause in words; any other status is reported by number
        // alone.
        const char* what = id.hostStatus == host::HOST_READ_PAST_END   ? ": a read past the end of the file"
                           : id.hostStatus == host::HOST_SEEK_OUTSIDE  ? ": a move outside the file"
                           : id.hostStatus == host::HOST_INJECTED_READ ? ": a read that failed"
                                                                       : nullptr;
        id.message = what != nullptr ? "damaged or truncated (host read status " + Hex(id.hostStatus) + what + ")"
                                     : "damaged: the conversion ended with status " + Hex(id.hostStatus);
    }
    return id;
}

nlohmann::ordered_json IdentityJson(const Identity& id) {
    using json = nlohmann::ordered_json;
    json j;
    j["path"] = id.path;
    j["bytes"] = id.bytes;
    // Facts that do not apply become null instead of 0 or an empty string, so the keys are the
    // same for every file.
    j["version"] = id.version == 0 ? json(nullptr) : json(id.version);
    j["format_id"] = id.formatId == 0 ? json(nullptr) : json(id.formatId);
    j["protected"] = id.isProtected;
    json pages = json::array();
    for (const PageInfo& p : id.pages) {
        pages.push_back({{"page", p.number}, {"name", p.name ? json(*p.name) : json(nullptr)}});
    }
    j["pages"] = std::move(pages);
    j["extent"] = id.extent.empty() ? json(nullptr) : json(id.extent);
    j["named_ranges"] = id.namedRanges;
    j["print_range"] = id.printRange;
    j["cell_records"] = id.cellRecords;
    j["damaged"] = id.damaged;
    j["host_status"] = id.hostStatus == 0 ? json(nullptr) : json(Hex(id.hostStatus));
    j["message"] = id.message;
    return j;
}

std::string IdentityLine(const Identity& id) {
    std::string line = id.path + ": ";
    // Without a version the other fields hold nothing useful, so the line ends with the message.
    if (id.version == 0) return line + (id.message.empty() ? "not a worksheet" : id.message);
    line += "version " + std::to_string(id.version) + " worksheet (format id " + std::to_string(id.formatId) + ")";
    if (id.isProtected) line += ", password-protected";
    if (id.version == 2) {
        line += ", " + std::to_string(id.pages.size()) + (id.pages.size() == 1 ? " page" : " pages");
        std::string names;
        for (const PageInfo& p : id.pages) {
            if (!names.empty()) names += ", ";
            // A page without a name is shown with empty quotes, so two pages may read: 1 "Costs",
            // 2 "".
            names += std::to_string(p.number) + " \"" + p.name.value_or("") + "\"";
        }
        if (!names.empty()) line += " (" + names + ")";
    }
    if (!id.extent.empty()) line += ", extent " + id.extent;
    line += ", " + std::to_string(id.namedRanges) + (id.namedRanges == 1 ? " named range" : " named ranges");
    line += ", " + std::to_string(id.cellRecords) + (id.cellRecords == 1 ? " cell record" : " cell records");
    // Protection has already been mentioned above, so a protected file's message is not added;
    // damage found by the walk still is, through the branch below.
    if (id.verdict != Verdict::Worksheet && id.verdict != Verdict::Protected) {
        line += ", " + id.message;
    } else if (id.damaged) {
        line += ", damaged";
    }
    return line;
}

}  // namespace vwks::doc
