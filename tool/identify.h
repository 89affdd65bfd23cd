// vwks identify: what each file is, one line of text or one JSON object per
// file, with the exit code a conversion of it would have.
#pragma once

#include <string>

#include "tool/convert.h"

namespace vwks::tool {

Outcome IdentifyOne(const std::string& path, const HostOptions& host, bool json);

}  // namespace vwks::tool
