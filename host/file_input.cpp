// Setting a conversion's input: a file is read whole into memory unless it is
// very large.
#include "host/file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vwks::host {

namespace {

// Files up to this size are read into memory when they are set as input.
constexpr uint64_t kWholeFileLimit = uint64_t{256} << 20;

}  // namespace

bool Conversion::SetInputFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size <= kWholeFileLimit) {
        // Read whole: the services then copy from memory, not one system
        // call per byte.
        const auto wholeSize = static_cast<size_t>(size);
        std::vector<uint8_t> bytes(wholeSize);
        size_t done = 0;
        while (done < wholeSize) {
            const ssize_t got = pread(fd, bytes.data() + done, wholeSize - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        close(fd);
        bytes.resize(done);
        AdoptInput(std::make_unique<Input>(std::move(bytes)));
    } else {
        AdoptInput(std::make_unique<Input>(fd, size));
    }
    return true;
}

void Conversion::SetInputBytes(std::vector<uint8_t> bytes) {
    AdoptInput(std::make_unique<Input>(std::move(bytes)));
}

void Conversion::AdoptInput(std::unique_ptr<Input> input) {
    input_ = std::move(input);
    inputBytes_ = input_->Bytes();
    inputSize_ = input_->Size();
    position_ = 0;
    ChooseReadPath();
}

void Conversion::ChooseReadPath() {
    const bool direct = readFault_.nth == 0 && inputBytes_ != nullptr;
    directInput_ = direct ? inputBytes_ : nullptr;
    directSize_ = direct ? inputSize_ : 0;
}

}  // namespace vwks::host
