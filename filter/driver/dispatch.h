// Table-driven record dispatch shared by every pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

using RecordHandler = void (*)(WorkArea&);

// The byte a dispatch table holds for an opcode: tables compare low bytes.
constexpr uint8_t OpcodeByte(uint16_t opcode) { return static_cast<uint8_t>(opcode & 0xFF); }

struct DispatchEntry {
    uint8_t opcode;
    RecordHandler handler;
};

// Searches the table from its last entry to its first on the low byte of the
// opcode; an opcode not found gets SkipRecordRest.
RecordHandler FindHandler(const DispatchEntry* table, size_t count, uint16_t opcode);

template <size_t N>
inline void Dispatch(WorkArea& wa, const DispatchEntry (&table)[N], uint16_t opcode) {
    FindHandler(table, N, opcode)(wa);
}

}  // namespace vwks
