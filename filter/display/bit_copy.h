// The bit pattern of a double as a 64-bit word and back.
#pragma once

#include <cstdint>
#include <cstring>

namespace vwks {

// Copied through memcpy rather than std::bit_cast, which the standard library
// of the WebAssembly build lacks; compilers turn either into a register move.
inline uint64_t DoubleBits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double BitsDouble(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace vwks
