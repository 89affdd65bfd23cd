// One worksheet file through the reference host: open, choose the range,
// convert, close, with every failure turned into an exit code and a message.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "host/reference_host.h"
#include "vwks/exit_codes.h"

namespace vwks::api {

struct HostOptions {
    std::optional<uint16_t> formatId;  // none: from the file's first record
    uint16_t codePage = 437;
    unsigned columns = 64;             // 32, 50 or 64
    bool formulas = true;
    std::string filterPath;            // empty: the installed or built filter
    uint32_t failAllocation = 0;       // the host refuses its nth memory request (0: never)
    uint64_t maxInput = 256ull << 20;  // the most read from standard input (path "-")
};

// Whether a path names standard input: "-" or /dev/stdin.
bool IsStandardInput(const std::string& path);

// Standard input read whole, up to bound bytes; none with the reason in
// error (a read refused, or more than bound bytes).
std::optional<std::vector<uint8_t>> ReadStandardInput(uint64_t bound, std::string& error);

struct Failure {
    ExitCode code = EXIT_SEVERAL;
    std::string message;
};

// The host's option word for the column limit and formula mode.
uint32_t OptionWord(const HostOptions& options);

// The filter library a conversion loads: $VWKS_FILTER, else the one beside
// the shared vwks library, else the one installed beside the running program,
// else the one built with this library.
std::string FindFilter();

// Keeps a filter library loaded for the life of the process, so the many
// conversions of one worker load it once; each conversion's own load of it
// then only counts a reference.
void PinFilter(const std::string& path);

class Session {
public:
    // The file at path; "-" (or /dev/stdin) reads standard input, at most
    // options.maxInput bytes, and names it "stdin". A path that is not a
    // regular file (a folder, a FIFO, a device, a socket) is refused without
    // being opened for reading.
    Session(std::string path, const HostOptions& options);
    // A worksheet held in memory; name stands for its path in messages.
    Session(std::vector<uint8_t> bytes, std::string name, const HostOptions& options);

    // Checks that the file can be read, picks the format id and opens the
    // conversion; the sink is shown each record the filter writes where it
    // was written (valid only during the call: the sink copies what it keeps).
    std::optional<Failure> Open(host::Conversion::RecordViewSink sink);
    // The named-range table as the open published it.
    const std::vector<host::NamedRange>& Ranges() const { return ranges_; }
    // Marks the range to convert: an index, or a name; none: the active range.
    std::optional<Failure> Select(const std::optional<std::string>& range);
    size_t Selected() const { return selected_; }
    // First row, column and page of the marked range, as the conversion uses them.
    uint16_t OriginRow() const { return originRow_; }
    uint16_t OriginCol() const { return originCol_; }
    uint16_t OriginPage() const { return originPage_; }
    std::optional<Failure> Run();
    void Close();

    uint16_t FormatId() const { return formatId_; }
    int Version() const { return formatId_ == VWKS_FORMAT_ID_V2 ? 2 : 1; }
    const std::string& Path() const { return path_; }
    // The worksheet's bytes when it is held in memory, else null.
    const std::vector<uint8_t>* Bytes() const { return bytes_ ? &*bytes_ : nullptr; }
    host::Conversion& Host() { return *conversion_; }

private:
    Failure FromStatus(uint16_t status, bool opening) const;

    std::string path_;
    std::optional<std::vector<uint8_t>> bytes_;  // set: the input is in memory
    HostOptions options_;
    uint16_t formatId_ = VWKS_FORMAT_ID_V1;
    int fileVersion_ = 0;        // from the first record: 1, 2, or 0 when neither
    std::unique_ptr<host::Conversion> conversion_;
    std::vector<host::NamedRange> ranges_;
    size_t selected_ = 0;
    uint16_t originRow_ = 0, originCol_ = 0, originPage_ = 0;
};

// The range of a named-range entry, its page flags taken off.
doc::RangeRef RangeOf(const host::RangeBounds& range);
// A range as "B2:D9", or with its pages "B2:D9 on page 1", "B2:D9 on pages
// 1-3" (document/range_text.h); a worksheet of several pages names them.
std::string DescribeRange(const host::RangeBounds& range, bool withPages);

}  // namespace vwks::api
