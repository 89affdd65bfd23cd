// Prints the record-stream digest of every benchmark sheet, one line a sheet:
// name, status, records, digest. Built natively and for WebAssembly; the web
// tests compare the two outputs line by line.
//
//   stream_digests [--small]    (--small: the sheets of the pinned test)
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/bench_sheets.h"
#include "support/stream_digest.h"

namespace {

using namespace vwks::test;

struct Sheet {
    const char* name;
    std::function<BenchSheet()> make;
};

void PrintDigest(const Sheet& sheet) {
    const BenchSheet bench = sheet.make();
    RecordDigest digest;
    vwks::host::Conversion conversion(bench.settings);
    conversion.SetInputBytes(bench.bytes);
    conversion.SetRecordSink([&digest](const vwks::host::Record& record) {
        digest.Add(record);
        return uint16_t{0};
    });
    const uint16_t status = conversion.ConvertAll();
    std::printf("%s status=%u records=%llu %s\n", sheet.name, status,
                static_cast<unsigned long long>(digest.Records()), digest.HexDigest().c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const bool small = argc > 1 && std::strcmp(argv[1], "--small") == 0;
    const std::vector<Sheet> full = {
        {"numbers-64x8192", [] { return NumberSheet(8192); }},
        {"labels-64x8192", [] { return LabelSheet(8192); }},
        {"formulas-64x8192", [] { return FormulaSheet(8192); }},
        {"styles-8x64x2048", [] { return StyleSheet(8, 2048); }},
        {"sparse-64x8192", [] { return SparseSheet(8192); }},
    };
    const std::vector<Sheet> few = {
        {"numbers-64x48", [] { return NumberSheet(48); }},
        {"labels-64x48", [] { return LabelSheet(48); }},
        {"formulas-64x48", [] { return FormulaSheet(48); }},
        {"styles-3x64x40", [] { return StyleSheet(3, 40); }},
        {"sparse-64x400", [] { return SparseSheet(400); }},
    };
    for (const Sheet& sheet : small ? few : full) PrintDigest(sheet);
    return 0;
}
