/*
 * Hands out one process-wide mutex, waiting until it is free.
 */
#include "api/conversion_lock.h"

namespace vwks::api {

std::unique_lock<std::mutex> LockConversions() {
    static std::mutex conversions;
    return std::unique_lock<std::mutex>(conversions);
}

}  // namespace vwks::api
