// The record stream a conversion writes: each record as the host's
// write-record service received it.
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

}  // namespace vwks::host
