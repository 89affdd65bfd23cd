// Writes the benchmark sheets for the tool benchmark of scripts/bench.sh and
// times the filter alone over each, as the tool's figures are compared with:
//   vwks_tool_sheets DIR
// writes DIR/numbers.wks, labels.wks, formulas.wks, styles.wks and
// sparse.wks (64 columns x 8192 rows; styles: 8 pages x 2048 rows) and
// prints one line a sheet: its name, its size in bytes and the best of five
// conversions through the reference host (open, run, close; every record
// shown in place to a sink that drops it, as the tool's own sink is shown
// it), in seconds.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/reference_host.h"
#include "support/bench_sheets.h"

namespace {

using vwks::test::BenchSheet;

double FilterSeconds(const BenchSheet& sheet) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        vwks::host::HostSettings settings = sheet.settings;
        settings.keepCharacterCodes = false;
        vwks::host::Conversion conversion(settings);
        conversion.SetInputBytes(sheet.bytes);
        uint64_t records = 0;
        conversion.SetRecordViewSink([&records](const vwks::host::RecordView&) -> uint16_t {
            ++records;
            return 0;
        });
        const auto start = std::chrono::steady_clock::now();
        const uint16_t status = conversion.ConvertAll();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0 || records == 0) {
            std::fprintf(stderr, "vwks_tool_sheets: %s converts with status 0x%04X\n", sheet.name.c_str(), status);
            return -1;
        }
        if (seconds < best) best = seconds;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vwks_tool_sheets DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<BenchSheet> sheets = {
        vwks::test::NumberSheet(8192), vwks::test::LabelSheet(8192), vwks::test::FormulaSheet(8192),
        vwks::test::StyleSheet(8, 2048), vwks::test::SparseSheet(8192),
    };
    const char* names[] = {"numbers", "labels", "formulas", "styles", "sparse"};
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string path = dir + "/" + names[i] + ".wks";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr ||
            std::fwrite(sheets[i].bytes.data(), 1, sheets[i].bytes.size(), file) != sheets[i].bytes.size() ||
            std::fclose(file) != 0) {
            std::perror(path.c_str());
            return 1;
        }
        const double seconds = FilterSeconds(sheets[i]);
        if (seconds < 0) return 1;
        std::printf("%s %zu %.4f\n", names[i], sheets[i].bytes.size(), seconds);
    }
    return 0;
}
