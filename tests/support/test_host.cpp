/*
 * Drives host::Conversion for the tests with settings whose entry point is the linked filter.
 * RunAll takes a worksheet through open, run and close and collects what came out, while
 * OpenedFilter stops after the open so that a test can work on the filter's own state. The
 * Describe functions turn records into text for failure messages.
 */
#include "support/test_host.h"

#include <cstdio>

#include "conversion/entry.h"
#include "driver/host_interface.h"
#include "driver/reader.h"

namespace vwks::test {

host::HostSettings LinkedSettings(uint16_t formatId, uint16_t codePage, uint32_t optionWord) {
    host::HostSettings settings;
    settings.formatId = formatId;
    settings.codePage = codePage;
    settings.optionWord = optionWord;
    settings.entry = &WcvtDrvrInitFr;
    return settings;
}

host::HostSettings LinkedSettingsFor(const Worksheet& ws) {
    return LinkedSettings(ws.Version() == 2 ? 838 : 836);
}

std::unique_ptr<host::Conversion> MakeConversion(const Bytes& bytes, host::HostSettings settings) {
    auto conversion = std::make_unique<host::Conversion>(std::move(settings));
    conversion->SetInputBytes(bytes);
    return conversion;
}

std::unique_ptr<host::Conversion> MakeConversion(const Worksheet& ws) {
    return MakeConversion(ws.Data(), LinkedSettingsFor(ws));
}

RunResult RunAll(const Bytes& bytes, host::HostSettings settings) {
    RunResult result;
    auto conversion = MakeConversion(bytes, std::move(settings));
    result.openStatus = conversion->Open();
    // Read before Run, so the list is what the open published.
    result.namedRanges = conversion->NamedRanges();
    // A failed open skips the run, but Close is still called and the records and violations are
    // still collected.
    if (result.openStatus == 0) result.runStatus = conversion->Run();
    result.closeStatus = conversion->Close();
    result.records = conversion->Records();
    // Counted after Close, so blocks that outlive the conversion show up.
    result.liveBlocksAfterClose = conversion->LiveBlocks();
    result.violations = conversion->Violations();
    return result;
}

RunResult RunAll(const Worksheet& ws) { return RunAll(ws.Data(), LinkedSettingsFor(ws)); }

OpenedFilter::OpenedFilter(const Bytes& bytes, host::HostSettings settings)
    : conversion_(MakeConversion(bytes, std::move(settings))) {
    openStatus_ = conversion_->Open();
    conversion_->Activate();
}

OpenedFilter::OpenedFilter(const Worksheet& ws) : OpenedFilter(ws.Data(), LinkedSettingsFor(ws)) {}

// Closes after a failed open too, as RunAll does.
OpenedFilter::~OpenedFilter() { conversion_->Close(); }

WorkArea& OpenedFilter::Wa() { return *BoundWorkArea(); }

void OpenedFilter::Seek(uint32_t offset) { SeekPosition(Wa(), offset); }

std::string TextOf(const host::Record& record) {
    std::string text;
    // Units are two bytes, low byte first. The bound leaves out an odd last byte and handles empty
    // data.
    for (size_t i = 0; i + 1 < record.data.size(); i += 2) {
        const unsigned unit = record.data[i] | record.data[i + 1] << 8;
        if (unit >= 0x20 && unit < 0x7F) {
            text.push_back(static_cast<char>(unit));
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", unit);
            text += escape;
        }
    }
    return text;
}

std::string Describe(const host::Record& record) {
    char head[64];
    std::snprintf(head, sizeof head, "kind 0x%02X sub %u count %u len %zu", record.kind,
                  record.subkind, record.count, record.data.size());
    std::string line = head;
    if (record.kind == 0x00) return line + " \"" + TextOf(record) + "\"";
    // Other records: the bytes up to the last nonzero one (at most 48).
    size_t used = record.data.size();
    while (used > 0 && record.data[used - 1] == 0) --used;
    // Data that is all zero prints as the head alone; its length still shows there.
    if (used == 0) return line;
    line += ":";
    for (size_t i = 0; i < used && i < 48; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, " %02X", record.data[i]);
        line += byte;
    }
    // Compares the trimmed length, so zeros beyond byte 48 do not add the dots.
    if (used > 48) line += " ...";
    return line;
}

std::string Describe(const host::RecordStream& records) {
    std::string out;
    for (size_t i = 0; i < records.size(); ++i) {
        out += "  [" + std::to_string(i) + "] " + Describe(records[i]) + "\n";
    }
    return out.empty() ? "  (no records)\n" : out;
}

}  // namespace vwks::test

namespace vwks::host {
// Must stand in the namespace of Record, because GoogleTest finds PrintTo by argument-dependent
// lookup.
void PrintTo(const Record& record, std::ostream* out) { *out << vwks::test::Describe(record); }
}  // namespace vwks::host
