// The filter's entries: the one exported symbol and the close entry that it
// installs in the host's format record.
#pragma once

#include <cstdint>

extern "C" __attribute__((visibility("default"))) uint16_t WcvtDrvrInitFr(uint8_t* driverBlock);

namespace vwks {

extern "C" uint16_t EndConversion(uint8_t* driverBlock);

}  // namespace vwks
