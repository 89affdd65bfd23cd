// The output record emitter: the only caller of the host's write service.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

void EmitRecord(WorkArea& wa, uint8_t kind, uint8_t subkind, uint16_t length, uint16_t count);

// A stretch of the data buffer that a record's builder wrote.
struct WrittenRun {
    uint16_t at;
    uint16_t length;
};

// As EmitRecord, for a builder that wrote only the runs given on the zero
// buffer: only they are set back to zero afterwards (by the filter itself,
// not the zero service), each cut to the record's length, and the rest of
// the buffer stays as it was, zero.
void EmitRecordWritten(WorkArea& wa, uint8_t kind, uint8_t subkind, uint16_t length,
                       uint16_t count, const WrittenRun* runs, size_t runCount);
// Widens a zero-terminated byte string to OUT_TEXT records; a text longer
// than the data buffer holds goes out as several runs.
void EmitText(WorkArea& wa, const char* text);

}  // namespace vwks
