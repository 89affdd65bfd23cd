// vwks: a first command over the reference host.
//
//   vwks dump FILE [--format-id N] [--code-page N] [--filter PATH]
//
// Opens FILE with the filter, prints the named ranges the filter published,
// converts the active range and prints one line per output record, then
// closes. The format id follows the file's first record unless given.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "host/reference_host.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: vwks dump FILE [--format-id N] [--code-page N] [--filter PATH]\n");
    return 2;
}

// 838 for a file whose first record carries the version-2 word, else 836.
uint16_t GuessFormatId(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[6] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    return (in.gcount() == 6 && head[4] == 0x21 && head[5] == 0x51) ? 838 : 836;
}

void PrintRecord(size_t index, const vwks::host::Record& r) {
    std::printf("%4zu  kind 0x%02X sub %-3u count %-4u len %-4zu", index, r.kind, r.subkind,
                r.count, r.data.size());
    if (r.kind == 0x00) {
        std::u16string text;
        for (size_t i = 0; i + 1 < r.data.size(); i += 2)
            text.push_back(static_cast<char16_t>(r.data[i] | r.data[i + 1] << 8));
        std::string utf8 = vwks::host::Utf16ToUtf8(text);
        for (char& c : utf8)
            if (static_cast<unsigned char>(c) < 0x20) c = '.';
        std::printf(" \"%s\"\n", utf8.c_str());
        return;
    }
    size_t used = r.data.size();
    while (used > 0 && r.data[used - 1] == 0) --used;
    for (size_t i = 0; i < used && i < 24; ++i) std::printf(" %02X", r.data[i]);
    std::printf(used > 24 ? " ...\n" : "\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "dump") != 0) return Usage();
    const std::string path = argv[2];
    vwks::host::HostSettings settings;
    settings.formatId = GuessFormatId(path);
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return Usage();
        const char* value = argv[++i];
        if (option == "--format-id") {
            settings.formatId = static_cast<uint16_t>(std::strtoul(value, nullptr, 0));
        } else if (option == "--code-page") {
            settings.codePage = static_cast<uint16_t>(std::strtoul(value, nullptr, 0));
        } else if (option == "--filter") {
            settings.filterPath = value;
        } else {
            return Usage();
        }
    }

    vwks::host::Conversion conversion(settings);
    if (!conversion.SetInputFile(path)) {
        std::fprintf(stderr, "vwks: cannot read %s\n", path.c_str());
        return 1;
    }
    const uint16_t opened = conversion.Open();
    std::printf("open: status 0x%04X%s (format id %u, code page %u)\n", opened,
                opened == 0 ? " accepted" : " refused", settings.formatId, settings.codePage);
    for (const std::string& v : conversion.Violations()) std::fprintf(stderr, "vwks: %s\n", v.c_str());
    const auto ranges = conversion.NamedRanges();
    for (size_t i = 0; i < ranges.size(); ++i) {
        const auto& e = ranges[i];
        std::printf("range %zu \"%s\"", i, i == 0 && e.utf8.empty() ? "(active range)" : e.utf8.c_str());
        for (const auto& b : e.ranges)
            std::printf("  col %u row %u page %u .. col %u row %u page %u", b.firstCol, b.firstRow,
                        b.firstPage, b.lastCol, b.lastRow, b.LastPage());
        std::printf("\n");
    }
    uint16_t status = opened;
    if (opened == 0) {
        status = conversion.Run();
        std::printf("convert: status 0x%04X, %zu records\n", status, conversion.Records().size());
        const auto& records = conversion.Records();
        for (size_t i = 0; i < records.size(); ++i) PrintRecord(i, records[i]);
    }
    const uint16_t closed = conversion.Close();
    std::printf("close: status 0x%04X, %zu blocks left\n", closed, conversion.LiveBlocks());
    return status == 0 && closed == 0 ? 0 : 1;
}
