// SHA-256 for the WebAssembly build, which has no Nettle: the stream and
// Base64 of sha256.cpp, computed here (sha256_text.cpp holds the rest). The
// web tests compare its digests with the native build's (the pages'
// style-sheet hashes and the record streams).
#include "host/sha256.h"

#include <cstring>

namespace vwks::doc {

namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Rotates right; n must be 1 to 31, since n = 0 would shift a 32-bit value by 32, which is
// undefined.
constexpr uint32_t Rotate(uint32_t x, int n) { return x >> n | x << (32 - n); }

constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

}  // namespace

// Between calls pendingSize stays below 64: pending holds the tail not yet hashed, hash covers the
// whole blocks before it, and total counts the bytes added, padding included.
struct Sha256Stream::State {
    uint32_t hash[8];
    uint8_t pending[64];
    size_t pendingSize = 0;
    uint64_t total = 0;

    State() { std::memcpy(hash, kInitial, sizeof hash); }
    void Block(const uint8_t* block);
    void Add(const uint8_t* in, size_t size);
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::State::Block(const uint8_t* block) {
    uint32_t w[64];
    // Words are read big-endian whatever the machine's byte order: 61 62 63 80 becomes 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 |
               uint32_t{block[4 * i + 2]} << 8 | uint32_t{block[4 * i + 3]};
    // Each further word mixes four earlier ones; the sums wrap modulo 2^32, as SHA-256 requires.
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = Rotate(w[i - 15], 7) ^ Rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = Rotate(w[i - 2], 17) ^ Rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    uint32_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = h + (Rotate(e, 6) ^ Rotate(e, 11) ^ Rotate(e, 25)) + ((e & f) ^ (~e & g)) +
                            kRound[i] + w[i];
        const uint32_t t2 = (Rotate(a, 2) ^ Rotate(a, 13) ^ Rotate(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the old hash chains the blocks, so they must come in stream order.
    hash[0] += a, hash[1] += b, hash[2] += c, hash[3] += d;
    hash[4] += e, hash[5] += f, hash[6] += g, hash[7] += h;
}

void Sha256Stream::State::Add(const uint8_t* in, size_t size) {
    total += size;
    if (pendingSize != 0) {
        // With 60 bytes pending and 10 arriving, take is 4: the block is completed and hashed, and
        // the other 6 become the new tail.
        const size_t take = size < 64 - pendingSize ? size : 64 - pendingSize;
        std::memcpy(pending + pendingSize, in, take);
        pendingSize += take;
        in += take;
        size -= take;
        // Without this return the last line would set pendingSize to 0 and lose the bytes just
        // stored.
        if (pendingSize < 64) return;
        Block(pending);
        pendingSize = 0;
    }
    for (; size >= 64; in += 64, size -= 64) Block(in);
    if (size != 0) std::memcpy(pending, in, size);
    pendingSize = size;
}

void Sha256Stream::Add(const void* bytes, size_t size) {
    if (size != 0) state_->Add(static_cast<const uint8_t*>(bytes), size);
}

std::array<uint8_t, 32> Sha256Stream::Digest() {
    State& s = *state_;
    // Taken before the padding, because each Add below raises total.
    const uint64_t bits = s.total * 8;
    const uint8_t one = 0x80;
    s.Add(&one, 1);
    // Zeros run until 8 bytes are left in the block for the length. A 3-byte text gets 52 of them;
    // a 60-byte one gets 59, 3 to finish its block and 56 in the next.
    const uint8_t zero = 0;
    while (s.pendingSize != 56) s.Add(&zero, 1);
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    // Brings the block to 64 bytes, so Block runs and hash is final.
    s.Add(length, 8);
    std::array<uint8_t, 32> out{};
    for (size_t i = 0; i < 8; ++i) {
        for (size_t j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(s.hash[i] >> (24 - 8 * j));
    }
    // Replaces the finished state so that the next Add starts a new text; s dangles from here on.
    state_ = std::make_unique<State>();
    return out;
}

std::string Base64(const uint8_t* data, size_t size) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes make 24 bits and four characters; missing bytes count as zero bits and '=' fills
    // their places. The single byte 0x4D gives "TQ==".
    for (size_t i = 0; i < size; i += 3) {
        uint32_t v = uint32_t{data[i]} << 16;
        if (i + 1 < size) v |= uint32_t{data[i + 1]} << 8;
        if (i + 2 < size) v |= data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < size ? kAlphabet[v & 63] : '=';
    }
    return out;
}

}  // namespace vwks::doc
