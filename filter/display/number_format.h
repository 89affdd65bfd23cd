// Numbers as the worksheet shows them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vwks {

// Writes value as text under flags (NumberFlags) and separators (low byte the
// decimal character, high byte the thousands character) into out, which holds
// capacity bytes, and ends it with a 0 byte. Never writes past capacity.
// Returns the pointer to the terminating 0.
char* FormatNumber(char* out, size_t capacity, const double& value, uint16_t separators,
                   uint32_t flags);

}  // namespace vwks
