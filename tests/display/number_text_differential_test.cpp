// The number formatter against the previous one, kept whole in
// tests/display/previous: random values, flag words, separators and buffer
// sizes, every byte of the buffer compared, those past the text included.
// VWKS_NUMBER_TEXT_VALUES sets how many values a run draws (tens of millions
// by hand after a change of the formatter; a few hundred thousand by default).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "display/number_format.h"
#include "previous/previous_number_format.h"

namespace vwks {
namespace {

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        // xorshift64*
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    uint64_t state_;
};

double NearestPowerOfTen(int k) { return std::pow(10.0, k); }

// Values of every kind: any bit pattern, what worksheets hold, decimal
// fractions with few digits, the neighbours of powers of ten and of the
// integer conversion's reach, zeros, subnormals and values without digits.
double DrawValue(Random& random) {
    double value = 0;
    switch (random.Below(10)) {
        case 0: {
            const uint64_t bits = random.Next();
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        case 1:
            value = static_cast<double>(random.Next() >> random.Below(64));
            break;
        case 2:
            value = static_cast<double>(random.Below(2000000)) / NearestPowerOfTen(random.Below(9));
            break;
        case 3:
            value = random.Unit() * NearestPowerOfTen(static_cast<int>(random.Below(50)) - 25);
            break;
        case 4: {
            value = NearestPowerOfTen(static_cast<int>(random.Below(80)) - 40);
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            bits += random.Below(9) - 4;
            std::memcpy(&value, &bits, sizeof value);
            break;
        }
        case 5:
            value = static_cast<double>(static_cast<int32_t>(random.Below(70000)) - 35000);
            break;
        case 6: {
            // Near 2^52, 2^53, 2^56, 2^63 and 10^15 .. 10^18.
            static const double kEdges[] = {0x1p52, 0x1p52 * 17 / 16, 0x1p53, 0x1p56, 0x1p63,
                                            1e15,   1e16,             1e17,   1e18,   1e12};
            value = kEdges[random.Below(10)];
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            bits += random.Below(65) - 32;
            std::memcpy(&value, &bits, sizeof value);
            break;
        }
        case 7: {
            static const double kSpecial[] = {0.0,
                                              std::numeric_limits<double>::denorm_min(),
                                              std::numeric_limits<double>::min(),
                                              std::numeric_limits<double>::max(),
                                              std::numeric_limits<double>::infinity(),
                                              std::numeric_limits<double>::quiet_NaN(),
                                              0.1,
                                              0.3,
                                              1.0 / 3.0,
                                              9.999999999999999};
            value = kSpecial[random.Below(10)];
            break;
        }
        case 8:
            value = random.Unit() * 1000.0;
            break;
        default:
            value = random.Unit() * NearestPowerOfTen(static_cast<int>(random.Below(620)) - 310);
            break;
    }
    return random.Below(3) == 0 ? -value : value;
}

// Flag words as the callers make them (the number block, a cell of some
// width with its format word) and any others.
uint32_t DrawFlags(Random& random) {
    static const uint16_t kWords[] = {0x8202, 0x4702, 0xA452, 0x8301, 0x8650, 0x0000, 0x0003,
                                      0x8100, 0x8080, 0x4700, 0x8200, 0xA450, 0x8300, 0x0502};
    switch (random.Below(6)) {
        case 0:
            return 0x15000000;
        case 1:
        case 2: {
            const uint32_t word = kWords[random.Below(std::size(kWords))] | random.Below(16);
            const uint32_t width = random.Below(4) == 0 ? random.Below(256) : random.Below(24);
            return word | 0x60000 | width << 24;
        }
        case 3:
            return (random.Below(4) == 0 ? 0u : random.Below(0x10000)) | random.Below(32) << 24;
        default:
            return static_cast<uint32_t>(random.Next());
    }
}

uint16_t DrawSeparators(Random& random) {
    static const uint16_t kSeparators[] = {0x2C2E, 0x2E2C, 0x002C, 0x002E};
    return random.Below(4) == 0 ? static_cast<uint16_t>(random.Next())
                                : kSeparators[random.Below(4)];
}

size_t DrawCapacity(Random& random) {
    static const size_t kCapacities[] = {64, 1024, 512, 511, 32, 22, 21, 12};
    return random.Below(3) == 0 ? random.Below(612) : kCapacities[random.Below(8)];
}

uint64_t ValueCount() {
    const char* text = std::getenv("VWKS_NUMBER_TEXT_VALUES");
    if (text == nullptr) return 400000;
    return std::strtoull(text, nullptr, 10);
}

TEST(NumberTextDifferential, WritesWhatThePreviousFormatterWrote) {
    constexpr size_t kGuard = 16;
    std::vector<char> now(1024 + kGuard);
    std::vector<char> before(1024 + kGuard);
    Random random(0x6A09E667F3BCC908ull);
    const uint64_t count = ValueCount();
    uint64_t mismatches = 0;
    double drawn = 0;
    for (uint64_t i = 0; i < count && mismatches < 20; ++i) {
        // Each value three times, the third time with its sign turned, each
        // time under other flags: the texts of one value come one after the
        // other, as the number block and the shown text of a cell do.
        if (i % 3 == 0) drawn = DrawValue(random);
        const double value = i % 3 == 2 ? -drawn : drawn;
        const uint32_t flags = DrawFlags(random);
        const uint16_t separators = DrawSeparators(random);
        const size_t capacity = DrawCapacity(random);
        const char fill = static_cast<char>(random.Below(256));
        std::memset(now.data(), fill, now.size());
        std::memset(before.data(), fill, before.size());
        const double given = value;
        const char* end = FormatNumber(now.data(), capacity, given, separators, flags);
        const char* previousEnd =
            previous::FormatNumber(before.data(), capacity, value, separators, flags);
        const bool same = end - now.data() == previousEnd - before.data() &&
                          std::memcmp(now.data(), before.data(), capacity + kGuard) == 0 &&
                          std::memcmp(&given, &value, sizeof value) == 0;
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << std::hexfloat << value << " flags 0x" << std::hex << flags
                          << " separators 0x" << separators << std::dec << " capacity "
                          << capacity << ": \"" << std::string(before.data(), static_cast<size_t>(previousEnd - before.data())) << "\" became \""
                          << std::string(now.data(), static_cast<size_t>(end - now.data())) << "\"";
        }
    }
}


// Integers in general mode at the widths that show them as their digits:
// every one up to 2^17, those next to each power of ten and to 2^31, and
// random ones over the whole 32-bit range.
TEST(NumberTextDifferential, WritesPlainIntegersAsThePreviousFormatterDid) {
    std::vector<double> values;
    for (int64_t n = -(int64_t{1} << 17); n <= int64_t{1} << 17; ++n) {
        values.push_back(static_cast<double>(n));
    }
    for (int64_t power = 1; power <= 100000000000ll; power *= 10) {
        for (int64_t d = -3; d <= 3; ++d) {
            values.push_back(static_cast<double>(power + d));
            values.push_back(static_cast<double>(-power - d));
        }
    }
    for (int64_t d = -3; d <= 3; ++d) {
        values.push_back(static_cast<double>((int64_t{1} << 31) + d));
        values.push_back(static_cast<double>(-(int64_t{1} << 31) + d));
    }
    Random random(0xBB67AE8584CAA73Bull);
    const uint64_t count = ValueCount() / 2;
    for (uint64_t i = 0; i < count; ++i) {
        values.push_back(static_cast<double>(static_cast<int32_t>(random.Next())));
    }
    for (uint32_t width : {0u, 13u, 14u, 15u, 21u, 255u}) {
        for (double value : values) {
            char now[64];
            char before[64];
            FormatNumber(now, sizeof now, value, 0x2C2E, width << 24);
            previous::FormatNumber(before, sizeof before, value, 0x2C2E, width << 24);
            ASSERT_STREQ(now, before) << "width " << width << " value " << value;
        }
    }
}

// General mode with no other flag, and scientific notation, where the
// digits shown are decided by the last steps of the scaling: values whose
// scaled digits lie on an integer (binary fractions, decimal fractions),
// just below or above one, and at the margins the direct texts keep from
// it, with their neighbours, at the decades' ends, at every width up to 40
// and every count of places up to 10.
TEST(NumberTextDifferential, WritesTextsNearTheirLastDigitAsThePreviousFormatterDid) {
    Random random(0xA54FF53A5F1D36F1ull);
    std::vector<double> values;
    constexpr double kFractions[] = {0.0,        1e-9,       1e-4,      1.0 / 2048, 1.0 / 1024,
                                     1.5 / 1024, 0.5,        0.95,      0.965,      1.0 - 1.0 / 32,
                                     0.97,       0.98,       0.99,      1.0 - 1.0 / 1024,
                                     1.0 - 1.0 / 2048,       1.0 - 1e-4, 1.0 - 1e-9};
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + static_cast<int>(random.Below(12));
        const auto whole = static_cast<double>(random.Next() % (uint64_t{9} * 100000000000ull) /
                                               static_cast<uint64_t>(std::pow(10.0, 12 - digits)));
        const int places = static_cast<int>(random.Below(19));
        const double fraction = kFractions[random.Below(std::size(kFractions))];
        double value = (whole + fraction) / NearestPowerOfTen(places);
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        bits += random.Below(5) - 2;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
        values.push_back(static_cast<double>(random.Next() >> 24) /
                         static_cast<double>(uint64_t{1} << random.Below(40)));
    }
    for (int exponent = -9; exponent <= 13; ++exponent) {
        double value = NearestPowerOfTen(exponent);
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int step = -8; step <= 8; ++step) {
            const uint64_t near = bits + static_cast<uint64_t>(step);
            std::memcpy(&value, &near, sizeof value);
            values.push_back(value);
        }
    }
    std::vector<uint32_t> flagWords;
    for (uint32_t width = 0; width <= 40; ++width) {
        flagWords.push_back(width << 24);
        flagWords.push_back(0x60000 | width << 24);
    }
    // Scientific notation with every count of places its short text takes,
    // plain, of a cell, and in percent with thousands characters.
    for (uint32_t places = 0; places <= 10; ++places) {
        for (uint32_t form : {0x00004000u, 0x0A064700u, 0x0C064310u}) flagWords.push_back(form | places);
    }
    for (uint32_t flags : flagWords) {
        for (double magnitude : values) {
            for (double value : {magnitude, -magnitude}) {
                char now[64];
                char before[64];
                std::memset(now, 0x5A, sizeof now);
                std::memset(before, 0x5A, sizeof before);
                const char* end = FormatNumber(now, sizeof now, value, 0x2C2E, flags);
                const char* previousEnd =
                    previous::FormatNumber(before, sizeof before, value, 0x2C2E, flags);
                ASSERT_EQ(end - now, previousEnd - before)
                    << std::hexfloat << value << " flags 0x" << std::hex << flags;
                ASSERT_EQ(std::memcmp(now, before, sizeof now), 0)
                    << std::hexfloat << value << " flags 0x" << std::hex << flags << ": \""
                    << before << "\" became \"" << now << "\"";
            }
        }
    }
}

// The texts with short paths of their own: general mode with no other flag
// (the number block, a general cell) at every width up to 40, and fixed and
// scientific notation with every count of places, thousands characters,
// signs and classes. Values of every decimal exponent the short paths take and a few
// beyond, the neighbours of powers of ten and of the last digit shown, both
// signs, buffers that hold the text and some that cut it, the bytes past the
// text included.
TEST(NumberTextDifferential, WritesShortPathTextsAsThePreviousFormatterDid) {
    Random random(0x3C6EF372FE94F82Bull);
    std::vector<double> values;
    for (int exponent = -12; exponent <= 14; ++exponent) {
        const double power = NearestPowerOfTen(exponent);
        for (int i = 0; i < 100; ++i) values.push_back((1.0 + 9.0 * random.Unit()) * power);
        for (double mantissa : {1.0, 1.5, 2.5, 9.99999999999, 9.999999999995, 9.9999999999999}) {
            double value = mantissa * power;
            uint64_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            for (int step = -3; step <= 3; ++step) {
                const uint64_t near = bits + static_cast<uint64_t>(step);
                std::memcpy(&value, &near, sizeof value);
                values.push_back(value);
            }
        }
        values.push_back(static_cast<double>(random.Below(2000)) / 4.0 * power);
    }
    values.push_back(0.0);
    std::vector<uint32_t> flagWords;
    for (uint32_t width = 0; width <= 40; ++width) {
        flagWords.push_back(width << 24);
        flagWords.push_back(0x60000 | width << 24);
    }
    for (uint32_t places = 0; places <= 15; ++places) {
        // Fixed (0x8000) and scientific (0x4000) with thousands characters
        // (0x10), parentheses (0x40), sign letters (0x80), percent (0x300),
        // currency (0x2000) before or after (0x400000), with a space
        // (0x200000) or a TAB (class 0x500).
        for (uint32_t form : {0x8000u, 0x8010u, 0x8050u, 0x8090u, 0x8310u, 0xA450u, 0xE4D0u,
                              0x60A010u, 0x20A550u, 0x40A040u, 0x4000u, 0x4050u, 0x4310u,
                              0x6450u, 0x206550u, 0x606010u}) {
            flagWords.push_back(form | places | 0x0A060000);
        }
    }
    constexpr size_t kGuard = 16;
    char now[1024 + kGuard];
    char before[1024 + kGuard];
    for (uint32_t flags : flagWords) {
        for (double magnitude : values) {
            for (double value : {magnitude, -magnitude}) {
                for (size_t capacity : {size_t{1024}, size_t{64}, size_t{34}, size_t{12}}) {
                    std::memset(now, 0x5A, sizeof now);
                    std::memset(before, 0x5A, sizeof before);
                    const char* end = FormatNumber(now, capacity, value, 0x2C2E, flags);
                    const char* previousEnd =
                        previous::FormatNumber(before, capacity, value, 0x2C2E, flags);
                    ASSERT_EQ(end - now, previousEnd - before)
                        << std::hexfloat << value << " flags 0x" << std::hex << flags;
                    ASSERT_EQ(std::memcmp(now, before, capacity + kGuard), 0)
                        << std::hexfloat << value << " flags 0x" << std::hex << flags
                        << " capacity " << std::dec << capacity << ": \"" << before
                        << "\" became \"" << now << "\"";
                }
            }
        }
    }
}

}  // namespace
}  // namespace vwks
