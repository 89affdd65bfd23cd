// The file a conversion reads: held in memory, or read through its
// descriptor when it is very large.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/reference_host.h"

namespace vwks::host {

class Conversion::Input {
public:
    explicit Input(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}
    Input(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~Input() {
        if (fd_ >= 0) close(fd_);
    }
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    uint64_t Size() const { return size_; }
    // The bytes when they are held in memory, else null.
    const uint8_t* Bytes() const { return fd_ < 0 && size_ != 0 ? bytes_.data() : nullptr; }

    // Reads size bytes at position; false when they are not all there. A
    // file is read into memory when it is opened, unless it is very large;
    // then every read goes to the file.
    template <size_t size>
    bool ReadAt(uint64_t position, void* out) const {
        if (position > size_ || size > size_ - position) return false;
        if (fd_ < 0) {
            std::memcpy(out, bytes_.data() + position, size);
            return true;
        }
        auto* bytes = static_cast<uint8_t*>(out);
        size_t done = 0;
        while (done < size) {
            const ssize_t got =
                pread(fd_, bytes + done, size - done, static_cast<off_t>(position + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
    int fd_ = -1;
    uint64_t size_ = 0;
};

// The read services take every byte of the file through here, one to four at
// a time, so the copies have fixed sizes. A read inside a file held in memory
// is copied straight from its bytes unless a read fault is set; every other
// read (past the end, a fault set, or through the descriptor) is a call of
// its own, so this path keeps no registers.
template <size_t size>
inline uint16_t Conversion::ReadInput(void* out) {
    ++counts_.reads;
    // A negative position is far past the end as an unsigned one.
    const auto position = static_cast<uint64_t>(position_);
    if (position <= directSize_ && size <= directSize_ - position) [[likely]] {
        std::memcpy(out, directInput_ + position, size);
        position_ += static_cast<int64_t>(size);
        return 0;
    }
    return ReadInputSlowly<size>(out);
}

// A read with a fault set, through the file's descriptor, or not all inside
// the file.
template <size_t size>
[[gnu::noinline]] uint16_t Conversion::ReadInputSlowly(void* out) {
    if (readFault_.Hits(counts_.reads)) return HOST_INJECTED_READ;
    if (!input_) return HOST_NO_INPUT;
    if (position_ < 0) return HOST_READ_PAST_END;
    uint8_t bytes[size];
    if (!input_->ReadAt<size>(static_cast<uint64_t>(position_), bytes)) return HOST_READ_PAST_END;
    std::memcpy(out, bytes, size);
    position_ += static_cast<int64_t>(size);
    return 0;
}

}  // namespace vwks::host
