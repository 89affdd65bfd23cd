// Fuzz target: the open alone: the file, its header pass and the named-range table.
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vwks::fuzz::RunOpen(data, size);
}
