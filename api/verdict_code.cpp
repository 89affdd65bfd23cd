/*
 * Turns a verdict into an exit code through a switch without a default, so compilers that check
 * enum switches can point out a verdict added later; the final return takes values outside the
 * enum.
 */
#include "api/verdict_code.h"

namespace vwks::api {

ExitCode ExitCodeOfVerdict(doc::Verdict verdict) {
    switch (verdict) {
        case doc::Verdict::Worksheet: return EXIT_OK;
        case doc::Verdict::NotReadable: return EXIT_NOT_READABLE;
        case doc::Verdict::NotWorksheet: return EXIT_NOT_WORKSHEET;
        case doc::Verdict::Version: return EXIT_VERSION;
        case doc::Verdict::Protected: return EXIT_PROTECTED;
        case doc::Verdict::Damaged: return EXIT_DAMAGED;
        case doc::Verdict::NoMemory: return EXIT_NO_MEMORY;
        case doc::Verdict::NoFilter: return EXIT_SEVERAL;
    }
    return EXIT_SEVERAL;
}

}  // namespace vwks::api
