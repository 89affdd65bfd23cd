// The classes of failure of a conversion, one for each way a file can fail.
// They are the exit codes of the vwks command (docs/exit-codes.md lists them
// for users) and the classes of vwks::Error.
#pragma once

namespace vwks {

enum ExitCode : int {
    EXIT_OK = 0,
    EXIT_SEVERAL = 1,        // several files failed, for different reasons; or an internal fault
    EXIT_USAGE = 2,          // the command line is wrong
    EXIT_NOT_READABLE = 3,   // the input cannot be read
    EXIT_NOT_WORKSHEET = 4,  // not a worksheet of either version
    EXIT_VERSION = 5,        // a worksheet of the other version than the format asked for
    EXIT_PROTECTED = 6,      // password-protected
    EXIT_DAMAGED = 7,        // damaged or truncated: a read failed inside the file
    EXIT_NO_MEMORY = 8,      // memory refused
    EXIT_NOT_WRITABLE = 9,   // the output cannot be written
    EXIT_TOO_LARGE = 10,     // the output would pass --max-output
    EXIT_NO_SUCH_RANGE = 11, // the named range or page asked for does not exist
    EXIT_WARNED = 12,        // --strict: the conversion gave a warning (a value it could not carry)
};

}  // namespace vwks
