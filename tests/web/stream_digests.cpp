// Prints the record-stream digest of every benchmark sheet, one line a sheet:
// name, status, records, digest. Built natively and for WebAssembly; the web
// tests compare the two outputs line by line. With --write, writes each
// sheet to DIR/<name>.wks instead, for the page's tests.
//
//   stream_digests [--small] [--write DIR]   (--small: the pinned test's sizes)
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

bool WriteSheet(const Sheet& sheet, const std::string& dir) {
    const BenchSheet bench = sheet.make();
    const std::string path = dir + "/" + sheet.name + ".wks";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(bench.bytes.data(), 1, bench.bytes.size(), out) == bench.bytes.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    bool small = false;
    std::string writeDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0) {
            small = true;
        } else if (std::strcmp(argv[i], "--write") == 0 && i + 1 < argc) {
            writeDir = argv[++i];
        } else {
            std::fputs("usage: stream_digests [--small] [--write DIR]\n", stderr);
            return 2;
        }
    }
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
    for (const Sheet& sheet : small ? few : full) {
        if (writeDir.empty()) {
            PrintDigest(sheet);
        } else if (!WriteSheet(sheet, writeDir)) {
            std::perror(writeDir.c_str());
            return 1;
        }
    }
    return 0;
}
