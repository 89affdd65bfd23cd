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
    uint8_t* header = gBindings.outputRecord;
    header[OR_KIND] = kind;
    header[OR_SUBKIND] = subkind;
    StoreField<uint16_t>(header, OR_COUNT, count);
    const uint16_t result =
        HostService<WriteRecordFn>(HS_WRITE_RECORD)(gBindings.driverBlock, subkind, length, count);
    // The first failure stands until the conversion ends; later writes are
    // still made, as the host expects every record.
    if (wa.outputStatus == 0) wa.outputStatus = result;
    // The host's zero service sets what the record covered back to zero, so
    // the next record is built on a zero buffer.
    if (length != 0) HostZero(OutputData(), length);
}

void EmitText(WorkArea& wa, const char* text) {
    uint8_t* data = OutputData();
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    size_t left = std::strlen(text);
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
