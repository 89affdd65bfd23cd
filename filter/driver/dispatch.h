// Table-driven record dispatch shared by every pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/reader.h"
#include "driver/work_area.h"

namespace vwks {

using RecordHandler = void (*)(WorkArea&);

// The byte a dispatch table holds for an opcode: tables compare low bytes.
constexpr uint8_t OpcodeByte(uint16_t opcode) { return static_cast<uint8_t>(opcode & 0xFF); }

struct DispatchEntry {
    uint8_t opcode;
    RecordHandler handler;
};

// A pass's rows of (opcode byte, handler) laid out by opcode byte, so that a
// record's handler is one load: an opcode byte with several rows takes the
// last of them, and one without a row takes SkipRecordRest.
struct DispatchTable {
    RecordHandler handlers[256];
};

template <size_t N>
constexpr DispatchTable MakeDispatchTable(const DispatchEntry (&rows)[N]) {
    DispatchTable table{};
    for (RecordHandler& handler : table.handlers) handler = SkipRecordRest;
    for (const DispatchEntry& row : rows) table.handlers[row.opcode] = row.handler;
    return table;
}

// The handler for the low byte of the opcode.
inline RecordHandler FindHandler(const DispatchTable& table, uint16_t opcode) {
    return table.handlers[OpcodeByte(opcode)];
}

inline void Dispatch(WorkArea& wa, const DispatchTable& table, uint16_t opcode) {
    FindHandler(table, opcode)(wa);
}

}  // namespace vwks
