// Helpers shared by the settings tests: standing the filter's reader on a
// record of an opened file, and reading the named-range table as the host
// holds it, position by position.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/host_interface.h"
#include "driver/reader.h"
#include "host/reference_host.h"
#include "support/test_host.h"
#include "support/worksheet_builder.h"

namespace vwks::test {

// Stands the reader on the record whose header is at offset, as a dispatch
// loop does before it calls the record's handler; returns the opcode.
inline uint16_t EnterRecord(OpenedFilter& filter, size_t offset) {
    filter.Seek(static_cast<uint32_t>(offset));
    filter.Wa().reader.status = 0;
    return ReadRecordHeader(filter.Wa());
}

// Runs a handler on the record at offset, then skips the rest of its body.
template <typename Handler>
inline void HandleRecordAt(OpenedFilter& filter, size_t offset, Handler handler) {
    EnterRecord(filter, offset);
    handler(filter.Wa());
    SkipRecordRest(filter.Wa());
}

// Records the host received from the index `first` on.
inline host::RecordStream RecordsSince(OpenedFilter& filter, size_t first) {
    const host::RecordStream& all = filter.Host().Records();
    if (first >= all.size()) return {};
    return host::RecordStream(all.begin() + static_cast<long>(first), all.end());
}

// One position of the named-range table: its 17 name units and its six
// range words, read straight from the pool pieces the table points to.
struct TableEntry {
    std::array<uint16_t, 17> units{};
    std::array<uint16_t, 6> words{};
    std::u16string Name() const {
        std::u16string name;
        for (uint16_t unit : units) {
            if (unit == 0) break;
            name.push_back(static_cast<char16_t>(unit));
        }
        return name;
    }
};

inline uint16_t PublishedCount(uint8_t* driverBlock) {
    return LoadField<uint16_t>(driverBlock, DB_NAMED_RANGE_COUNT);
}

inline TableEntry TableEntryAt(uint8_t* driverBlock, size_t position) {
    TableEntry entry;
    const uint8_t* table = LoadField<uint8_t*>(driverBlock, DB_NAMED_RANGES);
    const uint8_t* name = LoadField<uint8_t*>(table, 16 * position);
    const uint8_t* range = LoadField<uint8_t*>(table, 16 * position + 8);
    for (size_t k = 0; k < entry.units.size(); ++k) entry.units[k] = LoadField<uint16_t>(name, 2 * k);
    for (size_t k = 0; k < entry.words.size(); ++k) entry.words[k] = LoadField<uint16_t>(range, 2 * k);
    return entry;
}

inline std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace vwks::test
