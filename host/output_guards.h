// The guard bytes on both sides of the output data buffer. Under
// AddressSanitizer they are poisoned, so a read or write of them is reported
// where it happens; elsewhere only their values are checked.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define VWKS_HOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VWKS_HOST_ASAN 1
#endif
#endif
#ifdef VWKS_HOST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace vwks::host {

// Poisons (or unpoisons) the guard bytes before and after size data bytes.
inline void PoisonGuards(uint8_t* buffer, size_t guard, size_t size, bool poison) {
#ifdef VWKS_HOST_ASAN
    if (poison) {
        ASAN_POISON_MEMORY_REGION(buffer, guard);
        ASAN_POISON_MEMORY_REGION(buffer + guard + size, guard);
    } else {
        ASAN_UNPOISON_MEMORY_REGION(buffer, guard);
        ASAN_UNPOISON_MEMORY_REGION(buffer + guard + size, guard);
    }
#else
    (void)buffer, (void)guard, (void)size, (void)poison;
#endif
}

}  // namespace vwks::host
