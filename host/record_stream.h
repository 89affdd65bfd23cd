// The record stream a conversion writes: each record as the host's
// write-record service received it, kept, or seen in place.
#pragma once

#include <cstdint>
#include <vector>

namespace vwks::host {

struct Record {
    uint8_t kind = 0;
    uint8_t subkind = 0;
    uint16_t count = 0;            // text units of a text record, else 0
    std::vector<uint8_t> data;     // the length bytes of the data buffer
};

using RecordStream = std::vector<Record>;

// A record as the write-record service received it, its bytes left where the
// filter wrote them: they hold only while the sink that is given the view
// runs (the filter zeroes them as soon as the write returns).
struct RecordView {
    uint8_t kind = 0;
    uint8_t subkind = 0;
    uint16_t count = 0;            // text units of a text record, else 0
    uint16_t length = 0;           // data bytes
    const uint8_t* data = nullptr;
};

}  // namespace vwks::host
