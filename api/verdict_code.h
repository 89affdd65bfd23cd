// The exit code a command gives for what identify found of a file.
#pragma once

#include "document/identify.h"
#include "vwks/exit_codes.h"

namespace vwks::api {

// The code `convert` would exit with for a file of this verdict; a filter
// that cannot be loaded is an internal fault.
ExitCode ExitCodeOfVerdict(doc::Verdict verdict);

}  // namespace vwks::api
