#include "document/shortest_double.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vwks::doc {
namespace {

// Digits (no leading zero) and the decimal exponent of the first digit.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Splits "%.*e" text ("d.ddde-05") into digits and exponent.
Decimal FromScientific(const char* text) {
    Decimal d;
    const char* p = text;
    for (; *p != '\0' && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    if (*p == 'e') d.exponent = std::atoi(p + 1);
    return d;
}

// 10^0 ... 10^22, each exact in a double.
constexpr double kExactPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool ReadsBackAs(const Decimal& d, double value) {
    // Up to 15 digits times an exact power of ten: one correctly rounded
    // multiplication or division is the nearest double, as reading gives.
    const int scale = d.exponent - static_cast<int>(d.digits.size()) + 1;
    if (d.digits.size() <= 15 && scale >= -22 && scale <= 22) {
        double whole = 0;
        for (char c : d.digits) whole = whole * 10 + (c - '0');
        const double read = scale >= 0 ? whole * kExactPowers[scale] : whole / kExactPowers[-scale];
        return read == value;
    }
    const std::string text = d.digits.substr(0, 1) + "." + d.digits.substr(1) + "e" + std::to_string(d.exponent);
    return std::strtod(text.c_str(), nullptr) == value;
}

// The digit string one unit higher or lower in its last place, the exponent
// kept; empty when that would change the number of digits.
Decimal Step(Decimal d, int direction) {
    for (size_t i = d.digits.size(); i-- > 0;) {
        char& c = d.digits[i];
        if (direction > 0 ? c < '9' : c > '0') {
            c = static_cast<char>(c + direction);
            if (d.digits[0] == '0') return {};
            return d;
        }
        c = direction > 0 ? '0' : '9';
    }
    return {};
}

Decimal Nearest(double value, int precision) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
    return FromScientific(text);
}

// The nearest digits of a precision, from the value's 25 correctly rounded
// digits: rounding those again gives the same as rounding the value unless
// what is cut off reads as an exact half, which is then printed afresh.
Decimal Nearest(double value, const Decimal& long25, int precision) {
    const auto p = static_cast<size_t>(precision);
    const std::string_view rest = std::string_view(long25.digits).substr(p);
    if (rest.front() == '5' && rest.find_first_not_of('0', 1) == std::string_view::npos) return Nearest(value, precision);
    Decimal d{long25.digits.substr(0, p), long25.exponent};
    if (rest.front() >= '5') {
        const Decimal up = Step(d, 1);
        if (!up.digits.empty()) return up;
        return Decimal{"1" + std::string(p - 1, '0'), d.exponent + 1};  // 9.99 rounds to 10.0
    }
    return d;
}

// The shortest digits that read back as value (value > 0, finite). The
// nearest digits of a precision read back from some precision on (17 always
// does), so the precision is searched by halves.
Decimal Shortest(double value) {
    const Decimal long25 = Nearest(value, 25);
    int low = 1, high = 17;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (ReadsBackAs(Nearest(value, long25, middle), value)) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    // Beside a power of two the values that read back lie unevenly around
    // it: a neighbour of the nearest digits one shorter may still be inside.
    if (low > 1) {
        const Decimal shorter = Nearest(value, long25, low - 1);
        for (int direction : {-1, 1}) {
            const Decimal other = Step(shorter, direction);
            if (!other.digits.empty() && ReadsBackAs(other, value)) return other;
        }
    }
    return Nearest(value, long25, low);
}

std::string Scientific(const Decimal& d) {
    std::string out = d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    const int e = d.exponent < 0 ? -d.exponent : d.exponent;
    out += d.exponent < 0 ? "e-" : "e+";
    if (e < 10) out += '0';
    out += std::to_string(e);
    return out;
}

// Fixed notation; a whole number shows every digit of its exact value, as
// printf's %.0f does (2^55 is 36028797018963968, not ...970).
std::string Fixed(const Decimal& d, double value) {
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0) return "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
    if (d.exponent + 1 >= n) {
        if (d.exponent >= 309) return d.digits + std::string(static_cast<size_t>(d.exponent + 1 - n), '0');
        char text[320];
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    const auto point = static_cast<size_t>(d.exponent + 1);
    return d.digits.substr(0, point) + "." + d.digits.substr(point);
}

}  // namespace

// A whole number below 10^15 is its own shortest digits: any other
// decimal of as many digits or fewer lies at least 1 away, farther than
// half the doubles' spacing there.
Decimal WholeNumber(double magnitude) {
    Decimal d{std::to_string(static_cast<uint64_t>(magnitude)), 0};
    d.exponent = static_cast<int>(d.digits.size()) - 1;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string ShortestDoubleText(double value) {
    const bool negative = std::signbit(value);
    if (value == 0) return negative ? "-0" : "0";
    const double magnitude = negative ? -value : value;
    const Decimal d = magnitude < 1e15 && std::floor(magnitude) == magnitude ? WholeNumber(magnitude) : Shortest(magnitude);
    std::string fixed = Fixed(d, magnitude);
    std::string scientific = Scientific(d);
    std::string& best = scientific.size() < fixed.size() ? scientific : fixed;
    return negative ? "-" + best : best;
}

}  // namespace vwks::doc
