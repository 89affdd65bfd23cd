// A SHA-256 digest of a record stream, taken record by record as the host
// receives them, so a conversion's output can be pinned without keeping it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/record_stream.h"

namespace vwks::test {

// Streaming SHA-256.
class Sha256Stream {
public:
    Sha256Stream();
    void Add(const void* bytes, size_t size);
    // The digest as 64 lowercase hex digits; the stream is finished by it.
    std::string HexDigest();

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    uint8_t pending_[64] = {};
    size_t pendingSize_ = 0;
    uint64_t total_ = 0;
};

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
