// Writes generated worksheets of every benchmark kind, at sizes small enough
// for tests that convert each of them several ways:
//   vwks_make_sheets DIR          ->  DIR/numbers.wks, labels.wks, formulas.wks,
//                                     styles.wks, sparse.wks, wide.wks (64 columns)
//   vwks_make_sheets DIR --large  ->  DIR/large.wks, 64 columns x 4096 rows
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/bench_sheets.h"

namespace {

bool WriteSheet(const std::string& path, const vwks::test::Bytes& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vwks::test;
    const std::string dir = argc > 1 ? argv[1] : ".";
    const bool large = argc > 2 && std::string(argv[2]) == "--large";
    std::vector<std::pair<const char*, BenchSheet>> sheets;
    if (large) {
        sheets.emplace_back("large", NumberSheet(4096, 64));
    } else {
        sheets.emplace_back("numbers", NumberSheet(40, 12));
        sheets.emplace_back("labels", LabelSheet(40, 12));
        sheets.emplace_back("formulas", FormulaSheet(40, 12));
        sheets.emplace_back("styles", StyleSheet(3, 20, 8));
        sheets.emplace_back("sparse", SparseSheet(200, 20));
        sheets.emplace_back("wide", NumberSheet(4, 64));
    }
    for (const auto& [name, sheet] : sheets) {
        if (!WriteSheet(dir + "/" + name + ".wks", sheet.bytes)) return 1;
    }
    return 0;
}
