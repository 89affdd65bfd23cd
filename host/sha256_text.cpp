// The parts of SHA-256 that do not depend on where the digest is computed
// (Nettle natively, the project's own rounds in the WebAssembly build): one
// call over a whole text, and digests as hexadecimal.
#include "host/sha256.h"

namespace vwks::doc {

std::string Sha256Stream::HexDigest() {
    const std::array<uint8_t, 32> digest = Digest();
    return HexText(digest.data(), digest.size());
}

std::array<uint8_t, 32> Sha256(std::string_view data) {
    Sha256Stream stream;
    stream.Add(data.data(), data.size());
    return stream.Digest();
}

std::string Sha256Hex(std::string_view data) {
    const std::array<uint8_t, 32> digest = Sha256(data);
    return HexText(digest.data(), digest.size());
}

std::string HexText(const uint8_t* data, size_t size) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(kHex[data[i] >> 4]);
        out.push_back(kHex[data[i] & 0xF]);
    }
    return out;
}

}  // namespace vwks::doc
