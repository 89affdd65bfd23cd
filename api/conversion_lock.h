// The lock every conversion of this process holds from open to close: the
// filter keeps process-wide state, so it serves one conversion at a time.
#pragma once

#include <mutex>

namespace vwks::api {

std::unique_lock<std::mutex> LockConversions();

}  // namespace vwks::api
