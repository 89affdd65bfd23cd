// Numbers as the worksheet shows them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/number_flags.h"

namespace vwks {

// Writes value as text under flags (NumberFlags) and separators (low byte the
// decimal character, high byte the thousands character) into out, which holds
// capacity bytes, and ends it with a 0 byte. Never writes past capacity: a
// buffer of 512 bytes or more holds every text; a smaller one gets the text
// cut to capacity - 1 characters. Infinities and not-a-number, and values
// whose scaled magnitude leaves the double range, give an empty text.
// Returns the pointer to the terminating 0 (out itself when capacity is 0).
char* FormatNumber(char* out, size_t capacity, const double& value, uint16_t separators,
                   uint32_t flags);

}  // namespace vwks
