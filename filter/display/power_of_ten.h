// Scaling doubles by powers of ten for the number formatter.
#pragma once

#include <cstdint>

#include "display/bit_copy.h"

namespace vwks {

// The top 16 bits of a double: sign, 11-bit exponent, top four fraction bits.
inline uint16_t Top16(double value) {
    return static_cast<uint16_t>(DoubleBits(value) >> 48);
}

// Multiplies value by 10^k: exactly from a table for -9..9, through
// exp(k x ln 10) otherwise. For k of 10 and above that factor lies slightly
// above 10^k, which lets the truncating digit stage show 0.3 as "0.3".
void ScaleByPowerOfTen(double& value, int k);

// Multiplies value by the double nearest to 10^k, 0 <= k <= 308.
void ScaleByNearestPowerOfTen(double& value, int k);

// Divides value by powers of ten until its top 16 bits, masked with 0x7FF0,
// lie in [base, base + 64): [1, 16) for base 0x3FF0, [2^52, 2^56) for base
// 0x4330. Returns the total power of ten removed (negative when the value
// was scaled up). Zero, subnormals and non-finite values are left as they are.
int ReduceMagnitude(double& value, uint16_t base);

}  // namespace vwks
