#include "driver/pool.h"

#include <cstring>

#include "driver/failure.h"
#include "driver/host_interface.h"
#include "driver/status_codes.h"

namespace vwks {

namespace {

constexpr uint32_t kSmallestPayload = 508;

}  // namespace

uint16_t TakeHostBlock(void** variable, uint16_t size) {
    const uint16_t result = gBindings.allocate(variable, size);
    if (result != 0) {
        *variable = nullptr;
        return result;
    }
    void* block = *variable;
    if (block == nullptr) return STATUS_BAD_FORMAT;
    if (reinterpret_cast<uintptr_t>(block) % kHostBlockAlignment != 0) {
        gBindings.release(variable, block);
        *variable = nullptr;
        return STATUS_BAD_FORMAT;
    }
    return 0;
}

uint8_t* PoolTake(WorkArea& wa, uint32_t n) {
    // A block must fit the host's 16-bit allocate size beside its link.
    if (n > kPoolMaxRequest) {
        wa.reader.status = STATUS_BAD_FORMAT;
        KeepFailure(wa, wa.reader.status);
        return nullptr;
    }
    if (wa.reader.status == 0 && wa.poolLeft < n) {
        const uint32_t payload = n > kSmallestPayload ? n : kSmallestPayload;
        // The host fills poolChain itself; the block it gives links to the
        // one before, and a refused block leaves the chain as it was.
        void* const previous = wa.poolChain;
        wa.reader.status = TakeHostBlock(&wa.poolChain, static_cast<uint16_t>(sizeof(void*) + payload));
        if (wa.reader.status == 0) {
            auto* bytes = static_cast<uint8_t*>(wa.poolChain);
            std::memcpy(bytes, &previous, sizeof previous);
            wa.poolNext = bytes + sizeof(void*);
            wa.poolLeft = static_cast<uint16_t>(payload);
        } else {
            wa.poolChain = previous;
            // A refused block is kept like a failed read: later reads clear status.
            KeepFailure(wa, wa.reader.status);
        }
    }
    if (wa.poolLeft < n) return nullptr;
    uint8_t* piece = wa.poolNext;
    if (n != 0) {
        wa.poolNext += n;
        wa.poolLeft = static_cast<uint16_t>(wa.poolLeft - n);
    }
    return piece;
}

void PoolRelease(WorkArea& wa) {
    // The release service is given poolChain itself and may null it; the
    // link is read first.
    while (wa.poolChain != nullptr) {
        void* link = nullptr;
        std::memcpy(&link, wa.poolChain, sizeof link);
        gBindings.release(&wa.poolChain, wa.poolChain);
        wa.poolChain = link;
    }
    wa.poolNext = nullptr;
    wa.poolLeft = 0;
}

}  // namespace vwks
