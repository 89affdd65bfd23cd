// Fuzz target: the formula translator on raw formula data.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vwks::fuzz::RunFormula(data, size);
}
