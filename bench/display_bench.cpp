// The cost of number and date display: FormatNumber beside snprintf with a
// comparable format on the same values, and SplitSerialDate beside a plain
// civil-from-days conversion.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "display/serial_date.h"
#include "display/number_format.h"
#include "driver/host_interface.h"

namespace {

constexpr uint16_t kSeparators = 0x2C2E;

// A fixed mixture of what worksheets hold: small integers, money amounts,
// fractions, large and tiny magnitudes, negatives.
std::vector<double> Values() {
    std::vector<double> values;
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 11;
    };
    const double scales[] = {1.0, 100.0, 0.01, 1e6, 1e-4, 1e12, 1e-9, 1e15};
    for (int i = 0; i < 256; ++i) {
        const double unit = static_cast<double>(next()) / 9007199254740992.0;  // [0, 1)
        double value = unit * scales[i % 8];
        if (i % 4 == 0) value = static_cast<double>(next() % 100000);
        if (i % 3 == 0) value = -value;
        values.push_back(value);
    }
    return values;
}

struct Format {
    const char* name;
    uint32_t flags;
    const char* printfFormat;
};

// The cell formats of a column 12 characters wide, and the number text of
// a cell record, each with the printf format that comes closest.
const Format kFormats[] = {
    {"general_w21", 0x15000000, "%.12g"},
    {"general_w12", 0x0C060000, "%.10g"},
    {"fixed2", 0x0C068202, "%.2f"},
    {"grouped_currency", 0x0C06A452, "$%.2f"},
    {"scientific2", 0x0C064702, "%.2e"},
    {"percent1", 0x0C068301, "%.1f%%"},
};

void BM_FormatNumber(benchmark::State& state) {
    const Format& format = kFormats[state.range(0)];
    const std::vector<double> values = Values();
    char text[1024];
    for (auto _ : state) {
        for (double value : values) {
            benchmark::DoNotOptimize(
                vwks::FormatNumber(text, sizeof text, value, kSeparators, format.flags));
            benchmark::ClobberMemory();
        }
    }
    state.SetLabel(format.name);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_Snprintf(benchmark::State& state) {
    const Format& format = kFormats[state.range(0)];
    const std::vector<double> values = Values();
    char text[1024];
    for (auto _ : state) {
        for (double value : values) {
            benchmark::DoNotOptimize(std::snprintf(text, sizeof text, format.printfFormat, value));
            benchmark::ClobberMemory();
        }
    }
    state.SetLabel(format.name);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

BENCHMARK(BM_FormatNumber)->DenseRange(0, std::size(kFormats) - 1);
BENCHMARK(BM_Snprintf)->DenseRange(0, std::size(kFormats) - 1);

// Day numbers over the years 1900 to 2300, with times of day.
std::vector<double> DayNumbers() {
    std::vector<double> days;
    uint64_t state = 12345;
    for (int i = 0; i < 256; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        days.push_back(1.0 + static_cast<double>((state >> 33) % 146000) +
                       static_cast<double>(state & 0xFFFF) / 65536.0);
    }
    return days;
}

void BM_SplitSerialDate(benchmark::State& state) {
    const std::vector<double> days = DayNumbers();
    uint8_t record[vwks::DATE_TIME_RECORD_SIZE] = {};
    for (auto _ : state) {
        for (double day : days) {
            benchmark::DoNotOptimize(vwks::SplitSerialDate(record, day));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(days.size()));
}

// The usual civil-from-days conversion (days since 1970-01-01 to year, month,
// day) with the same time-of-day split, for comparison.
struct CivilDate {
    int32_t year;
    uint32_t month, day, hour, minute, second;
};

CivilDate CivilFromDays(double dayNumber) {
    const auto whole = static_cast<int64_t>(dayNumber);
    const int64_t z = whole - 25568 + 719468;  // day 1 = 1900-01-01
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<uint32_t>(z - era * 146097);
    const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const uint32_t mp = (5 * doy + 2) / 153;
    CivilDate date{};
    date.day = doy - (153 * mp + 2) / 5 + 1;
    date.month = mp < 10 ? mp + 3 : mp - 9;
    date.year = static_cast<int32_t>(yoe + era * 400 + (date.month <= 2));
    const auto s = static_cast<uint32_t>((dayNumber - static_cast<double>(whole)) * 86400.0);
    date.hour = s / 3600;
    date.minute = s / 60 % 60;
    date.second = s % 60;
    return date;
}

void BM_CivilFromDays(benchmark::State& state) {
    const std::vector<double> days = DayNumbers();
    for (auto _ : state) {
        for (double day : days) {
            benchmark::DoNotOptimize(CivilFromDays(day));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(days.size()));
}

BENCHMARK(BM_SplitSerialDate);
BENCHMARK(BM_CivilFromDays);

}  // namespace
