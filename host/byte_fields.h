// Fields of the host's records: little-endian values at byte offsets that
// need not be aligned, so every access is a memcpy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vwks::host {

template <typename T>
T Load(const void* base, size_t offset = 0) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
    return value;
}

template <typename T>
void Store(void* base, size_t offset, T value) {
    std::memcpy(static_cast<uint8_t*>(base) + offset, &value, sizeof value);
}

}  // namespace vwks::host
