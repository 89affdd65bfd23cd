// Scaling doubles by powers of ten for the number formatter. The scalings
// are inline: each text makes a chain of them, and a call between two
// dependent divisions only lengthens it.
#pragma once

#include <cstdint>

#include "display/bit_copy.h"

namespace vwks {

// The top 16 bits of a double: sign, 11-bit exponent, top four fraction bits.
inline uint16_t Top16(double value) {
    return static_cast<uint16_t>(DoubleBits(value) >> 48);
}

// 10^0 ... 10^9, exact.
extern const double kPowers[10];
// 10^0 ... 10^308, each the double nearest to the power.
extern const double kNearestPowers[309];

// ln 10 as the scaling outside the table has always used it.
inline constexpr double kLn10 = 2.3025850929940463;

// exp(k x ln 10) for the k met so far, -kExpFactorReach <= k <= kExpFactorReach:
// the very double the call gives, kept so that each factor is computed once
// per process rather than once per number.
inline constexpr int kExpFactorReach = 340;
struct ExpFactors {
    double factor[2 * kExpFactorReach + 1];
    bool known[2 * kExpFactorReach + 1];
};
extern ExpFactors gExpFactors;

// Computes exp(k x ln 10) and keeps it when k is within reach.
double ComputeExpFactor(int k);

inline double ExpFactor(int k) {
    const unsigned i = static_cast<unsigned>(k + kExpFactorReach);
    if (i <= 2u * kExpFactorReach && gExpFactors.known[i]) return gExpFactors.factor[i];
    return ComputeExpFactor(k);
}

// Multiplies value by 10^k: exactly from a table for -9..9, through
// exp(k x ln 10) otherwise. For k of 10 and above that factor lies slightly
// above 10^k, which lets the truncating digit stage show 0.3 as "0.3".
inline void ScaleByPowerOfTen(double& value, int k) {
    if (k >= 0 && k <= 9) {
        value *= kPowers[k];
    } else if (k < 0 && k >= -9) {
        value /= kPowers[-k];
    } else {
        value *= ExpFactor(k);
    }
}

// Multiplies value by the double nearest to 10^k, 0 <= k <= 308.
inline void ScaleByNearestPowerOfTen(double& value, int k) {
    if (k >= 0 && k <= 308) {
        value *= kNearestPowers[k];
    } else {
        ScaleByPowerOfTen(value, k);
    }
}

// A finite value needs a few rounds at most; the bound only makes the end
// plain to see.
inline constexpr int kMaxReduceRounds = 32;

// Divides value by powers of ten until its top 16 bits, masked with 0x7FF0,
// lie in [base, base + 64): [1, 16) for base 0x3FF0, [2^52, 2^56) for base
// 0x4330. Returns the total power of ten removed (negative when the value
// was scaled up). Zero, subnormals and non-finite values are left as they are.
inline int ReduceMagnitude(double& value, uint16_t base) {
    int total = 0;
    for (int round = 0; round < kMaxReduceRounds; ++round) {
        const int x = Top16(value) & 0x7FF0;
        if (x == 0 || x == 0x7FF0) break;
        // Four binary exponent steps per power of ten removed: the floor of
        // (x - base) / 64, which undershoots and so converges from one side.
        const int k = (x - static_cast<int>(base)) >> 6;
        if (k == 0) break;
        total += k;
        // Dividing by a large power goes through the nearest double: the exp
        // factor below 10^-k would leave 10^13 at 9.99999999999997.
        if (k >= 10 && k <= 308) {
            value /= kNearestPowers[k];
        } else {
            ScaleByPowerOfTen(value, -k);
        }
        // An odd bit pattern moves up one unit in the last place.
        const uint64_t bits = DoubleBits(value);
        if ((bits & 1) != 0) value = BitsDouble(bits + 1);
    }
    return total;
}

}  // namespace vwks
