// A stand-in until the document model carries its own ISO dates: day 1 is
// 1 January 1900 on the Gregorian calendar, the fraction the time of day.
#include "api/cell_iso.h"

#include <cmath>
#include <cstdio>

namespace vwks::api {
namespace {

// Civil date of a count of days from 1 January 1970.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

}  // namespace

std::optional<std::string> CellIso(const doc::Cell& cell) {
    if (!cell.value || !std::isfinite(*cell.value)) return std::nullopt;
    const double v = *cell.value + 0.000005;
    char buffer[40];
    if (cell.format.kind == doc::FormatKind::Date) {
        if (v < 1 || v >= 35651584) return std::nullopt;
        int64_t y = 0;
        unsigned m = 0, d = 0;
        // 1 January 1900 is 25567 days before 1 January 1970.
        CivilFromDays(static_cast<int64_t>(v) - 1 - 25567, y, m, d);
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
        return std::string(buffer);
    }
    if (cell.format.kind == doc::FormatKind::Time) {
        double t = v - std::floor(v);
        if (t >= 1.0) t = 0.0;
        const auto s = static_cast<unsigned>(t * 86400.0);
        std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
        return std::string(buffer);
    }
    return std::nullopt;
}

}  // namespace vwks::api
