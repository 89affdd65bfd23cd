// The filter's own status codes; every other nonzero status is the host's.
#pragma once

#include <cstdint>

namespace vwks {

inline constexpr uint16_t STATUS_OK = 0;
inline constexpr uint16_t STATUS_BAD_FORMAT = 0x8202;
inline constexpr uint16_t STATUS_END_OF_DATA = 0x8229;
inline constexpr uint16_t STATUS_PROTECTED_FILE = 0x822A;

}  // namespace vwks
