/*
 * Pairs an exit code with the message that runtime_error stores.
 */
#include "vwks/error.h"

namespace vwks {

Error::Error(ExitCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
Error::~Error() = default;

}  // namespace vwks
