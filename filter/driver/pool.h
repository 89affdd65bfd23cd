// The work-area pool: memory whose size the file decides.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// Largest payload a single host block can carry beside its link.
inline constexpr uint32_t kPoolMaxRequest = 0xFFFF - sizeof(void*);

// Returns n zero-filled bytes that live until EndConversion, or null.
uint8_t* PoolTake(WorkArea& wa, uint32_t n);
// Releases every block, newest first.
void PoolRelease(WorkArea& wa);

}  // namespace vwks
