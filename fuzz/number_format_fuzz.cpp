// Fuzz target: FormatNumber on any double, flags, separators and buffer size.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vwks::fuzz::RunNumberFormat(data, size);
}
