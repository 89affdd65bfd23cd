// The work-area pool: memory whose size the file decides.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// Largest payload a single host block can carry beside its link.
inline constexpr uint32_t kPoolMaxRequest = 0xFFFF - sizeof(void*);

// Blocks from the host's allocate service are aligned to this, as every
// allocator of the platform gives them; the WorkArea relies on it.
inline constexpr uintptr_t kHostBlockAlignment = 8;

// Asks the host's allocate service for a block of size bytes into variable,
// whose own address the service is given. A block that is not aligned to
// kHostBlockAlignment is given back and refused with STATUS_BAD_FORMAT, as
// the host's own refusal would be; a refused variable is left null.
uint16_t TakeHostBlock(void** variable, uint16_t size);

// Returns n zero-filled bytes that live until EndConversion, or null.
uint8_t* PoolTake(WorkArea& wa, uint32_t n);
// Releases every block, newest first.
void PoolRelease(WorkArea& wa);

}  // namespace vwks
