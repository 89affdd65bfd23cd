#include "driver/emitter.h"

#include <cstring>

#include "driver/host_interface.h"
#include "driver/output_records.h"

namespace vwks {

namespace {

// Text units one OUT_TEXT record can carry in the data buffer.
constexpr uint16_t kUnitsPerRun = OUTPUT_DATA_SIZE / 2;

}  // namespace

void EmitRecord(WorkArea& wa, uint8_t kind, uint8_t subkind, uint16_t length, uint16_t count) {
    EmitRecordInline(wa, kind, subkind, length, count);
}

void EmitText(WorkArea& wa, const char* text) {
    EmitText(wa, text, std::strlen(text));
}

void EmitText(WorkArea& wa, const char* text, size_t length) {
    uint8_t* data = OutputData();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    size_t left = length;
    // Every run but the last is full; an empty text is one empty run.
    for (;;) {
        const uint16_t n = left < kUnitsPerRun ? static_cast<uint16_t>(left) : kUnitsPerRun;
        for (uint16_t i = 0; i < n; ++i) StoreField<uint16_t>(data, 2u * i, bytes[i]);
        left -= n;
        bytes += n;
        EmitRecord(wa, OUT_TEXT, 0, static_cast<uint16_t>(2 * n), n);
        if (left == 0) return;
    }
}

}  // namespace vwks
