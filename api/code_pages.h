// The code pages a worksheet's text may be read in: those of the DOS and
// Windows families this system's character conversion knows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vwks::api {

// The supported code pages, in increasing order.
const std::vector<uint16_t>& SupportedCodePages();
bool IsSupportedCodePage(uint64_t codePage);
// "437, 737, 775, ..." for a message.
std::string SupportedCodePageList();

}  // namespace vwks::api
