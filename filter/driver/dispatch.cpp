/*
 * Looks up a record's handler by the opcode's low byte, last matching row first, falling back to
 * SkipRecordRest.
 */
#include "driver/dispatch.h"

#include "driver/reader.h"

namespace vwks {

RecordHandler FindHandler(const DispatchEntry* table, size_t count, uint16_t opcode) {
    const auto low = static_cast<uint8_t>(opcode & 0xFF);
    for (size_t i = count; i-- > 0;) {
        if (table[i].opcode == low) return table[i].handler;
    }
    return SkipRecordRest;
}

}  // namespace vwks
