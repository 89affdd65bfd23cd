// Test mode: the checks a conversion makes of the filter's promises as it
// runs (host/conversion_checks.h holds the rules themselves).
#include <algorithm>
#include <cstring>

#include "host/conversion_checks.h"
#include "host/output_guards.h"
#include "host/reference_host.h"

namespace vwks::host {

void Conversion::EnableChecks(bool abortOnViolation) {
    checks_ = true;
    plainWrites_ = false;
    abortOnViolation_ = abortOnViolation;
}

bool Conversion::GuardsIntact() const {
    auto* buffer = const_cast<uint8_t*>(outputData_.data());
    PoisonGuards(buffer, kGuard, VWKS_OUTPUT_DATA_SIZE, false);
    bool intact = true;
    for (size_t i = 0; i < kGuard; ++i) {
        if (buffer[i] != kOutputGuardByte ||
            buffer[kGuard + VWKS_OUTPUT_DATA_SIZE + i] != kOutputGuardByte)
            intact = false;
    }
    PoisonGuards(buffer, kGuard, VWKS_OUTPUT_DATA_SIZE, true);
    return intact;
}

void Conversion::CheckWrite(uint16_t subkind, uint16_t length, uint16_t count) {
    const std::string shape = CheckRecordShape(outputRecord_[0], static_cast<uint8_t>(subkind),
                                               length, count);
    if (!shape.empty()) Violation(shape);
    // Every record is built on a zero buffer: past its length nothing may
    // have been left by this record or an earlier one.
    static const uint8_t kZeros[VWKS_OUTPUT_DATA_SIZE] = {};
    if (length <= VWKS_OUTPUT_DATA_SIZE &&
        std::memcmp(Data() + length, kZeros, VWKS_OUTPUT_DATA_SIZE - length) != 0) {
        Violation("data bytes past a record of length " + std::to_string(length) +
                  " are not zero");
    }
    if (counts_.writes == recordBound_ + 1)
        Violation("more than " + std::to_string(recordBound_) +
                  " records: the conversion does not end");
}

// The bound for the rest of the conversion: the largest that any entry of
// the published table allows (the filter converts one of them, or the
// active range that entry 0 holds).
void Conversion::CheckAfterOpen() {
    const bool version2 = settings_.formatId == 838;
    RangeBounds whole;
    whole.lastRow = 0xFFFF;
    whole.lastCol = 0xFFFF;
    whole.lastPageWord = HOST_RANGE_PAGE_MASK;
    const std::vector<NamedRange> entries = NamedRanges();
    uint64_t bound = entries.empty() ? ConversionRecordBound(whole, version2, InputSize()) : 0;
    for (const NamedRange& entry : entries) {
        for (const RangeBounds& range : entry.ranges)
            bound = std::max(bound, ConversionRecordBound(range, version2, InputSize()));
    }
    recordBound_ = std::max(recordBound_, bound);
}

void Conversion::CheckAfterClose() {
    if (!live_.empty())
        Violation(std::to_string(live_.size()) + " blocks (" + std::to_string(LiveBytes()) +
                  " bytes) still held after close");
    if (!GuardsIntact()) Violation("a guard byte beside the data buffer changed");
}

}  // namespace vwks::host
