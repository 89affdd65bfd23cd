// SHA-256 (Nettle's), for the hash that lets a page's own style sheet pass
// its Content-Security-Policy, for digests of record streams, and for the
// hashes of inputs and outputs in a batch's manifest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vwks::doc {

// Streaming SHA-256: add bytes in any pieces, then take the digest once.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;
    void Add(const void* bytes, size_t size);
    // The digest; the stream starts again empty after it.
    std::array<uint8_t, 32> Digest();
    // The digest as 64 lowercase hex digits; the stream starts again empty after it.
    std::string HexDigest();

private:
    struct State;
    std::unique_ptr<State> state_;
};

std::array<uint8_t, 32> Sha256(std::string_view data);
// 64 lowercase hex digits.
std::string Sha256Hex(std::string_view data);
std::string HexText(const uint8_t* data, size_t size);
std::string Base64(const uint8_t* data, size_t size);

}  // namespace vwks::doc
