// A number in the JSON the host writes: JSON has no NaN or infinities, so
// those are written as the strings "NaN", "Infinity" and "-Infinity".
#pragma once

#include <cmath>

#include <nlohmann/json.hpp>

namespace vwks::doc {

inline nlohmann::ordered_json JsonNumber(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return v;
}

}  // namespace vwks::doc
