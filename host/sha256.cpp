/*
 * Hands SHA-256 and Base64 to Nettle, keeping its context behind the stream's pointer so that the
 * header needs no Nettle include.
 */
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
    // Nettle also reinitialises the context here, which is what leaves the stream empty for its
    // next use.
    sha256_digest(&state_->context, digest.size(), digest.data());
    return digest;
}

std::string Base64(const uint8_t* data, size_t size) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(size), '\0');
    if (size != 0) base64_encode_raw(out.data(), size, data);
    return out;
}

}  // namespace vwks::doc
