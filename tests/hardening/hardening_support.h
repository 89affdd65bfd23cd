// Conversions of the bundled samples under the reference host's test mode,
// with a fault injected, for the hardening tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "conversion/entry.h"

#include "host/reference_host.h"
#include "support/worksheet_builder.h"

namespace vwks::test {

struct Sample {
    std::string name;
    Bytes bytes;
    uint16_t formatId = 836;
};

// examples/sample-v1.wks and examples/sample-v2.wks.
inline const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = [] {
        std::vector<Sample> list;
        for (const auto& [name, formatId] :
             {std::pair<std::string, uint16_t>{"sample-v1.wks", 836}, {"sample-v2.wks", 838}}) {
            std::ifstream in(std::string(VWKS_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
            Sample sample;
            sample.name = name;
            sample.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            sample.formatId = formatId;
            list.push_back(std::move(sample));
        }
        return list;
    }();
    return samples;
}

// What one conversion did: open, mark entry 0, run (only after an open of
// 0), close, with the host's checks collecting violations.
struct Outcome {
    uint16_t openStatus = 0;
    uint16_t runStatus = 0;
    bool ran = false;
    host::ServiceCounts afterOpen;  // service calls when the open returned
    host::ServiceCounts counts;     // service calls in all
    host::RecordStream records;     // the records the host accepted
    size_t liveBlocks = 0;          // blocks held after close
    bool guardsIntact = true;
    std::vector<std::string> violations;

    // The status of the step that failed, or 0.
    uint16_t Status() const { return openStatus != 0 ? openStatus : runStatus; }
};

// Host settings for the linked filter: formulas on, 64 columns.
inline host::HostSettings HardeningSettings(uint16_t formatId, uint16_t codePage = 437) {
    host::HostSettings settings;
    settings.formatId = formatId;
    settings.codePage = codePage;
    settings.optionWord = 0x200 | 0x80;
    settings.entry = &WcvtDrvrInitFr;
    return settings;
}

// Converts bytes; prepare may set faults or bounds on the host before the open.
inline Outcome Convert(const Bytes& bytes, const host::HostSettings& settings,
                       const std::function<void(host::Conversion&)>& prepare = {}) {
    Outcome out;
    host::Conversion conversion(settings);
    conversion.EnableChecks();
    conversion.SetInputBytes(bytes);
    if (prepare) prepare(conversion);
    out.openStatus = conversion.Open();
    out.afterOpen = conversion.Counts();
    if (out.openStatus == 0) {
        out.runStatus = conversion.Run();
        out.ran = true;
    }
    conversion.Close();
    out.counts = conversion.Counts();
    out.records = conversion.Records();
    out.liveBlocks = conversion.LiveBlocks();
    out.guardsIntact = conversion.GuardsIntact();
    out.violations = conversion.Violations();
    return out;
}

}  // namespace vwks::test
