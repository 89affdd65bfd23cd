#include "host/sha256.h"

#include <nettle/base64.h>
#include <nettle/sha2.h>

namespace vwks::doc {

struct Sha256Stream::State {
    sha256_ctx context;
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) { sha256_init(&state_->context); }

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Add(const void* bytes, size_t size) {
    if (size != 0) sha256_update(&state_->context, size, static_cast<const uint8_t*>(bytes));
}

std::array<uint8_t, 32> Sha256Stream::Digest() {
    std::array<uint8_t, 32> digest {};
    sha256_digest(&state_->context, digest.size(), digest.data());
    return digest;
}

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

std::string Base64(const uint8_t* data, size_t size) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(size), '\0');
    if (size != 0) base64_encode_raw(out.data(), size, data);
    return out;
}

}  // namespace vwks::doc
