// Runs the filter, linked into the test program, through the reference host
// over worksheet bytes, and prints record streams for failure messages.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "driver/work_area.h"
#include "host/reference_host.h"
#include "support/worksheet_builder.h"

namespace vwks::test {

// Host settings that call the linked filter; the format id follows the
// worksheet's version unless given.
host::HostSettings LinkedSettings(uint16_t formatId = 836, uint16_t codePage = 437,
                                  uint32_t optionWord = 0x200 | 0x80);
host::HostSettings LinkedSettingsFor(const Worksheet& ws);

// A conversion over the bytes, not yet opened.
std::unique_ptr<host::Conversion> MakeConversion(const Bytes& bytes, host::HostSettings settings);
std::unique_ptr<host::Conversion> MakeConversion(const Worksheet& ws);

// The outcome of open, mark entry 0, run and close.
struct RunResult {
    uint16_t openStatus = 0;
    uint16_t runStatus = 0;   // not called (0) when the open failed
    uint16_t closeStatus = 0;
    std::vector<host::NamedRange> namedRanges;  // as published by the open
    host::RecordStream records;
    size_t liveBlocksAfterClose = 0;
    std::vector<std::string> violations;
};

RunResult RunAll(const Bytes& bytes, host::HostSettings settings);
RunResult RunAll(const Worksheet& ws);

// A file opened with the linked filter whose conversion stays active, so a
// test can call the filter's own operations on its WorkArea (the bindings
// stay as the open left them). Closes on destruction.
class OpenedFilter {
public:
    OpenedFilter(const Bytes& bytes, host::HostSettings settings);
    explicit OpenedFilter(const Worksheet& ws);
    ~OpenedFilter();
    OpenedFilter(const OpenedFilter&) = delete;
    OpenedFilter& operator=(const OpenedFilter&) = delete;

    host::Conversion& Host() { return *conversion_; }
    WorkArea& Wa();  // the filter's WorkArea (the open must have allocated it)
    uint16_t OpenStatus() const { return openStatus_; }
    // Moves the file to offset, as the filter's set-position would.
    void Seek(uint32_t offset);

private:
    std::unique_ptr<host::Conversion> conversion_;
    uint16_t openStatus_ = 0;
};

// Readable forms: one line per record, text records as their characters.
std::string Describe(const host::Record& record);
std::string Describe(const host::RecordStream& records);
// The units of a text record as a string (non-ASCII as \uXXXX).
std::string TextOf(const host::Record& record);

}  // namespace vwks::test

namespace vwks::host {
// Lets GoogleTest print records and streams readably.
void PrintTo(const Record& record, std::ostream* out);
}  // namespace vwks::host
