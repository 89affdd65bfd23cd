// SHA-256, for the hash that lets a page's own style sheet pass its
// Content-Security-Policy and for digests of record streams.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vwks::doc {

// Streaming SHA-256: add bytes in any pieces, then take the digest once.
class Sha256Stream {
public:
    Sha256Stream();
    void Add(const void* bytes, size_t size);
    // The digest; the stream is finished by it.
    std::array<uint8_t, 32> Digest();
    // The digest as 64 lowercase hex digits; the stream is finished by it.
    std::string HexDigest();

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> state_;
    uint8_t pending_[64] = {};
    size_t pendingSize_ = 0;
    uint64_t total_ = 0;
};

std::array<uint8_t, 32> Sha256(std::string_view data);
std::string Base64(const uint8_t* data, size_t size);

}  // namespace vwks::doc
