// Writes a folder of worksheets for the batch benchmark of scripts/bench.sh:
//   vwks_bench_files DIR COUNT [ROWS]
// COUNT copies of the version-1 number sheet of 64 columns x ROWS rows
// (default 16: 1,024 positions), as DIR/sheet-00000.wks and on.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/bench_sheets.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vwks_bench_files DIR COUNT [ROWS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    const long rows = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 16;
    if (count < 0 || count > 1000000 || rows < 1 || rows > 8192) {
        std::fprintf(stderr, "vwks_bench_files: COUNT up to 1000000, ROWS 1 to 8192\n");
        return 2;
    }
    const vwks::test::BenchSheet sheet = vwks::test::NumberSheet(static_cast<uint16_t>(rows));
    for (long i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/sheet-%05ld.wks", i);
        std::FILE* file = std::fopen((dir + name).c_str(), "wb");
        if (file == nullptr || std::fwrite(sheet.bytes.data(), 1, sheet.bytes.size(), file) != sheet.bytes.size() ||
            std::fclose(file) != 0) {
            std::perror((dir + name).c_str());
            return 1;
        }
    }
    return 0;
}
