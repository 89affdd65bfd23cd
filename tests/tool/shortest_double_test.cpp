// The WebAssembly build writes shortest numbers without std::to_chars: its
// own text must be to_chars's, byte for byte.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "document/shortest_double.h"

namespace vwks::doc {
namespace {

std::string ToChars(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

TEST(ShortestDouble, IsWhatToCharsWrites) {
    const double kCases[] = {0.0, -0.0, 1.0, -1.0, 0.1, 0.3, 1234.5, 1e21, 1e22, 1e23, 123456789012345680.0,
                             5e-324, 2.2250738585072014e-308, std::numeric_limits<double>::max(), 1.5e-7,
                             0.001, 0.0001, 100000.0, 1e15, 1e16, 9007199254740993.0, 2.5, 1.0 / 3,
                             999999999999999.0, 100000000000000.0, 120.0, 1e22 + 4194304, 123e-20, 5e-5};
    for (double v : kCases) EXPECT_EQ(ShortestDoubleText(v), ToChars(v)) << v;

    // Every power of two, where the values that read back lie unevenly.
    for (int e = -1074; e <= 1023; ++e) {
        const double v = std::ldexp(1.0, e);
        ASSERT_EQ(ShortestDoubleText(v), ToChars(v)) << "2^" << e;
    }

    // Bit patterns across the whole range, and short decimals as cells hold them.
    std::mt19937_64 random(20261231);
    for (int i = 0; i < 50000; ++i) {
        uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(ShortestDoubleText(v), ToChars(v)) << bits;
        const double money = static_cast<double>(static_cast<int64_t>(random() % 100000000) - 50000000) / 100;
        ASSERT_EQ(ShortestDoubleText(money), ToChars(money)) << money;
        const double whole = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 64));
        ASSERT_EQ(ShortestDoubleText(whole), ToChars(whole)) << whole;
        const double integer = std::trunc(whole);
        ASSERT_EQ(ShortestDoubleText(integer), ToChars(integer)) << integer;
    }
}

}  // namespace
}  // namespace vwks::doc
