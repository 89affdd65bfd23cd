// The conversions of scripts/compare_filters.sh: for each worksheet named on
// standard input, under each host setting below, one line with the open's
// and the conversion's statuses, the record count and a hash of every
// record's kind, subkind, count and data bytes. The filter is the library
// named by the first argument, loaded by the reference host.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "host/reference_host.h"

namespace {

using vwks::host::Conversion;
using vwks::host::HostSettings;
using vwks::host::Record;

struct Outcome {
    uint32_t records = 0;
    uint64_t hash = 14695981039346656037ull;
    void Mix(const uint8_t* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    uint16_t Take(const Record& r) {
        const uint8_t head[8] = {r.kind, r.subkind, static_cast<uint8_t>(r.count),
                                 static_cast<uint8_t>(r.count >> 8),
                                 static_cast<uint8_t>(r.data.size()),
                                 static_cast<uint8_t>(r.data.size() >> 8), 0, 0};
        Mix(head, sizeof head);
        Mix(r.data.data(), r.data.size());
        ++records;
        return 0;
    }
};

struct Setting {
    const char* name;
    bool otherFormat;     // open with the other version's format id
    uint16_t codePage;
    uint32_t optionWord;  // column code in bits 8-9, formula mode 0x80
    bool checks;          // the host's test mode
    bool lastRange;       // the last named range converted, not the active one
};

// Code pages without and with lead bytes, formulas on and off, each column
// limit, test mode, the other version's format id, and a named range.
constexpr Setting kSettings[] = {
    {"437", false, 437, 0x280, false, false},
    {"932", false, 932, 0x280, false, false},
    {"1252-values-50", false, 1252, 0x100, false, false},
    {"437-checks-32", false, 437, 0x080, true, false},
    {"850-other-format", true, 850, 0x380, false, false},
    {"932-last-range", false, 932, 0x280, false, true},
};

std::string Convert(const std::vector<uint8_t>& file, const std::string& filter, const Setting& s) {
    const bool version2 = file.size() >= 6 && file[4] == 0x21 && file[5] == 0x51;
    HostSettings settings;
    settings.formatId = version2 != s.otherFormat ? 838 : 836;
    settings.codePage = s.codePage;
    settings.optionWord = s.optionWord;
    settings.keepCharacterCodes = false;
    settings.filterPath = filter;
    Outcome outcome;
    Conversion c(settings);
    if (s.checks) c.EnableChecks();
    c.SetInputBytes(file);
    c.SetRecordSink([&outcome](const Record& r) { return outcome.Take(r); });
    const uint16_t opened = c.Open();
    char text[32];
    std::snprintf(text, sizeof text, "%04x", opened);
    std::string statuses = text;
    if (opened == 0) {
        const size_t entries = c.NamedRanges().size();
        // A mark the host refuses converts the active range: say so.
        if (s.lastRange && entries != 0 && !c.MarkRange(entries - 1)) statuses += " unmarked";
        std::snprintf(text, sizeof text, " %04x", c.Run());
        statuses += text;
    }
    std::snprintf(text, sizeof text, " close %04x", c.Close());
    statuses += text;
    std::snprintf(text, sizeof text, " %u %016llx", outcome.records,
                  static_cast<unsigned long long>(outcome.hash));
    return statuses + text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: compare_filters FILTER < FILES\n");
        return 2;
    }
    std::string path;
    while (std::getline(std::cin, path)) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            // A file not converted is not compared: the comparison fails.
            std::fprintf(stderr, "%s: unreadable\n", path.c_str());
            return 2;
        }
        const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
        for (const Setting& s : kSettings)
            std::printf("%s %s %s\n", path.c_str(), s.name, Convert(file, argv[1], s).c_str());
    }
    return 0;
}
