#include "driver/pool.h"

#include <cstring>

#include "driver/host_interface.h"
#include "driver/status_codes.h"

namespace vwks {

namespace {

constexpr uint32_t kSmallestPayload = 508;

}  // namespace

uint8_t* PoolTake(WorkArea& wa, uint32_t n) {
    // A block must fit the host's 16-bit allocate size beside its link.
    if (n > kPoolMaxRequest) {
        wa.status = STATUS_BAD_FORMAT;
        if (wa.readFailure == 0) wa.readFailure = wa.status;
        return nullptr;
    }
    if (wa.status == 0 && wa.poolLeft < n) {
        const uint32_t payload = n > kSmallestPayload ? n : kSmallestPayload;
        void* block = nullptr;
        wa.status = gBindings.allocate(&block, static_cast<uint16_t>(sizeof(void*) + payload));
        // A refused block is kept like a failed read: later reads clear status.
        if (wa.status != 0 && wa.readFailure == 0) wa.readFailure = wa.status;
        if (wa.status == 0 && block != nullptr) {
            auto* bytes = static_cast<uint8_t*>(block);
            std::memcpy(bytes, &wa.poolChain, sizeof wa.poolChain);
            wa.poolChain = bytes;
            wa.poolNext = bytes + sizeof(void*);
            wa.poolLeft = static_cast<uint16_t>(payload);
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
    while (wa.poolChain != nullptr) {
        uint8_t* link = nullptr;
        std::memcpy(&link, wa.poolChain, sizeof link);
        void* variable = wa.poolChain;
        gBindings.release(&variable, wa.poolChain);
        wa.poolChain = link;
    }
    wa.poolNext = nullptr;
    wa.poolLeft = 0;
}

}  // namespace vwks
