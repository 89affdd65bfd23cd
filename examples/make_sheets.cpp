// Writes generated worksheets of every benchmark kind, at sizes small enough
// for tests that convert each of them several ways:
//   vwks_make_sheets DIR  ->  DIR/numbers.wks, labels.wks, formulas.wks,
//                             styles.wks, sparse.wks
#include <cstdio>
#include <string>

#include "support/bench_sheets.h"

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    using namespace vwks::test;
    const BenchSheet sheets[] = {NumberSheet(40, 12), LabelSheet(40, 12), FormulaSheet(40, 12),
                                 StyleSheet(3, 20, 8), SparseSheet(200, 20)};
    const char* names[] = {"numbers", "labels", "formulas", "styles", "sparse"};
    for (size_t i = 0; i < std::size(sheets); ++i) {
        const std::string path = dir + "/" + names[i] + ".wks";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) {
            std::perror(path.c_str());
            return 1;
        }
        const bool written = std::fwrite(sheets[i].bytes.data(), 1, sheets[i].bytes.size(), out) == sheets[i].bytes.size();
        if (std::fclose(out) != 0 || !written) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
