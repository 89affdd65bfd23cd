// Fuzz target: SplitSerialDate and FormatDateTime on any double.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vwks::fuzz::RunDateFormat(data, size);
}
