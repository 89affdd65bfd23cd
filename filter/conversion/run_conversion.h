// The conversion entry that the open installs in the host's format record.
#pragma once

#include <cstdint>

namespace vwks {

// Converts the sheet body: computes the extent the host marked, then writes
// each page of it as one table. Returns 0, the first failed read, position
// service or refused block, or the host's first failed write; after a
// refused open, that open's status, reading nothing.
extern "C" uint16_t RunConversion(uint8_t* driverBlock);

}  // namespace vwks
