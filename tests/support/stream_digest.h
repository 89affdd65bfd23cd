// A SHA-256 digest of a record stream, taken record by record as the host
// receives them, so a conversion's output can be pinned without keeping it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/record_stream.h"
#include "host/sha256.h"

namespace vwks::test {

using doc::Sha256Stream;

// The digest of a record stream: each record as kind, subkind, count and
// data length (little-endian 16-bit), then its data bytes.
class RecordDigest {
public:
    void Add(const host::Record& record);
    uint64_t Records() const { return records_; }
    uint64_t DataBytes() const { return dataBytes_; }
    std::string HexDigest() { return hash_.HexDigest(); }

private:
    Sha256Stream hash_;
    uint64_t records_ = 0;
    uint64_t dataBytes_ = 0;
};

}  // namespace vwks::test
