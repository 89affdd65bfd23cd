// The output record emitter: the only caller of the host's write service.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/host_interface.h"
#include "driver/work_area.h"

namespace vwks {

// Hands the record in the OutputRecord to the host's write service and has
// the host's zero service set what it covered back to zero.
void EmitRecord(WorkArea& wa, uint8_t kind, uint8_t subkind, uint16_t length, uint16_t count);

// EmitRecord written in place, for the loops that write a record a position.
inline void EmitRecordInline(WorkArea& wa, uint8_t kind, uint8_t subkind, uint16_t length,
                             uint16_t count) {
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

// Widens a zero-terminated byte string to OUT_TEXT records; a text longer
// than the data buffer holds goes out as several runs.
void EmitText(WorkArea& wa, const char* text);

// EmitText of a text whose length the caller knows: its first length bytes,
// none of them 0.
void EmitText(WorkArea& wa, const char* text, size_t length);

}  // namespace vwks
