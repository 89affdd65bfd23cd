// Prints the record-stream digest of every benchmark sheet, one line a sheet:
// name, status, records, digest. Built natively and for WebAssembly; the web
// tests compare the two outputs line by line. With --write, writes each
// sheet to DIR/<name>.wks instead, for the page's tests, with a small sheet
// of texts in several code pages beside them (code-pages.wks).
//
//   stream_digests [--small] [--write DIR]   (--small: the pinned test's sizes)
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/bench_sheets.h"
#include "support/stream_digest.h"
#include "support/worksheet_builder.h"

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

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

bool WriteSheet(const Sheet& sheet, const std::string& dir) {
    return WriteFile(dir + "/" + sheet.name + ".wks", sheet.make().bytes);
}

// Labels and a range name whose bytes mean different characters in
// different code pages: high single bytes, and lead and trail bytes of the
// double-byte pages (Shift-JIS, GBK, Korean, Big5).
Bytes CodePageSheet() {
    const std::string texts[] = {
        "caf\x82 na\xEFve \x9C\xE9\xFC\xC7",    // single-byte pages
        "\x82\xA0\x82\xA2\x93\xFA\x96\x7B",  // Shift-JIS: kana, kanji
        "\xB0\xA1\xC4\xE3\xBA\xC3",              // GBK and Korean
        "\xA4\xA4\xA4\xE5 \xB0\xEA",             // Big5
        "mixed \x81\x40 and \xFE\xFE end",
    };
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {1, 4}).NamedRange("\x82\xA0\xB0\xA1", {0, 0}, {0, 4});
    // Cell records column by column, as the format stores them.
    for (uint16_t row = 0; row < 5; ++row) ws.Label({0, row}, texts[row]);
    for (uint16_t row = 0; row < 5; ++row) ws.Number({1, row}, row * 1.25);
    return ws.Eof().Build();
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
    if (!writeDir.empty() && !WriteFile(writeDir + "/code-pages.wks", CodePageSheet())) {
        std::perror(writeDir.c_str());
        return 1;
    }
    return 0;
}
