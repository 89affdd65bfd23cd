// The one exception the library throws: a failure of one worksheet with its
// class (the vwks command's exit code) and the command's message for it.
#pragma once

#include <stdexcept>
#include <string>

#include "vwks/exit_codes.h"
#include "vwks/export.h"

namespace vwks {

class VWKS_API Error : public std::runtime_error {
public:
    Error(ExitCode code, const std::string& message);
    ~Error() override;
    // The exit code the vwks command gives for the same failure.
    ExitCode Code() const noexcept { return code_; }

private:
    ExitCode code_;
};

}  // namespace vwks
