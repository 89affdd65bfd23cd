// Fuzz target: a whole conversion under host settings, a marked range and a
// fault chosen by the input.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vwks::fuzz::RunConvert(data, size);
}
