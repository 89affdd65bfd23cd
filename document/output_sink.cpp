/*
 * Moves a renderer's bytes from a fixed buffer to their destination and keeps the first failure.
 * Write fills the buffer, Spill and Flush pass it to the subclass's Deliver, and Close flushes
 * before it calls Finish. The spool writes through a sink on its own temporary file and reads back
 * over the same descriptor, so one file offset serves both directions: Rewind must come before
 * reading, and Clear before the spool is written again.
 */
#include "document/output_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

namespace vwks::doc {

void OutputSink::Fail(std::string error) {
    if (Failed()) return;
    state_ = State::WriteFailed;
    error_ = std::move(error);
}

void OutputSink::Spill(std::string_view text) {
    // The buffer goes first, then a large write directly, or the text starts
    // the next buffer.
    if (!Flush()) return;
    if (text.size() >= kBufferSize) {
        std::string error;
        if (!Deliver(text, error)) return Fail(error);
        written_ += text.size();
        return;
    }
    // Flush has left used_ at 0, and the text is shorter than the buffer, so it fits from the
    // start.
    text.copy(buffer_, text.size());
    used_ = text.size();
}

bool OutputSink::Reserve(uint64_t more) {
    if (state_ != State::Open) return false;
    // Subtracting avoids overflow in taken_ + more. With a bound of 100 and 90 taken, 11 more
    // fails as 90 > 89. Nothing is added to taken_, so successive calls are not summed.
    if (bound_ != 0 && (more > bound_ || taken_ > bound_ - more)) {
        state_ = State::TooLarge;
        return false;
    }
    return true;
}

bool OutputSink::Flush() {
    if (state_ != State::Open) return false;
    if (used_ == 0) return true;
    std::string error;
    // Deliver may have written part of the buffer before failing; the failed state keeps a later
    // Flush from sending those bytes twice.
    if (!Deliver(std::string_view(buffer_, used_), error)) {
        Fail(error);
        return false;
    }
    written_ += used_;
    used_ = 0;
    return true;
}

bool OutputSink::Close() {
    if (state_ == State::Closed) return true;
    if (!Flush()) return false;
    std::string error;
    if (!Finish(error)) {
        Fail(error);
        return false;
    }
    state_ = State::Closed;
    return true;
}

FdSink::~FdSink() {
    // Covers a sink that failed or was dropped without Close. Bytes still in the buffer are not
    // written here.
    if (closeAtEnd_ && fd_ >= 0 && GetState() != State::Closed) close(fd_);
}

bool FdSink::Deliver(std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) {
            error = "the output took no bytes";
            return false;
        }
        // write may accept fewer bytes than asked; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool FdSink::Finish(std::string& error) {
    if (!closeAtEnd_) return true;
    const int fd = fd_;
    // Cleared before close, so the destructor cannot close the number again after a failure, when
    // it may already belong to another file.
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

namespace {

// An unnamed file in the temporary folder: made and unlinked at once, so
// nothing is left behind whatever ends the process.
int TemporaryFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string base = dir != nullptr && *dir != '\0' ? dir : "/tmp";
#ifdef O_TMPFILE
    // Where the folder's file system does not support O_TMPFILE, open fails and the named file
    // below is used.
    const int fd = open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    std::string pattern = base + "/.vwks-spool-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int made = mkostemp(name.data(), O_CLOEXEC);
    if (made >= 0) unlink(name.data());
    return made;
}

}  // namespace

Spool::Spool() : fd_(TemporaryFile()) {
    if (fd_ < 0) {
        error_ = std::string("no temporary file: ") + std::strerror(errno);
        readFailed_ = true;
    }
    sink_ = std::make_unique<FdSink>(fd_, false);
}

Spool::~Spool() {
    // The sink was made with closeAtEnd false, so the descriptor is the spool's to close.
    sink_.reset();
    if (fd_ >= 0) close(fd_);
}

bool Spool::Rewind() {
    readBuffer_.clear();
    readAt_ = 0;
    // The flush must precede the seek, or the buffered tail would be written at the start of the
    // file.
    if (fd_ < 0 || !sink_->Flush()) return false;
    if (lseek(fd_, 0, SEEK_SET) != 0) {
        readFailed_ = true;
        error_ = std::string("the temporary file could not be read back: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool Spool::Fill() {
    readBuffer_.resize(1 << 16);
    readAt_ = 0;
    for (;;) {
        const ssize_t n = read(fd_, readBuffer_.data(), readBuffer_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            readFailed_ = true;
            error_ = std::string("the temporary file could not be read back: ") + std::strerror(errno);
        }
        readBuffer_.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return n > 0;
    }
}

bool Spool::Read(void* out, size_t size) {
    auto* bytes = static_cast<char*>(out);
    while (size > 0) {
        // At the end of the file false is returned even when part of out has been filled.
        if (readAt_ == readBuffer_.size() && !Fill()) return false;
        const size_t n = std::min(size, readBuffer_.size() - readAt_);
        std::memcpy(bytes, readBuffer_.data() + readAt_, n);
        readAt_ += n;
        bytes += n;
        size -= n;
    }
    return true;
}

bool Spool::CopyTo(OutputSink& out) {
    if (!Rewind()) return false;
    while (!out.Failed() && Fill()) out.Write(readBuffer_);
    readBuffer_.clear();
    readAt_ = 0;
    return !readFailed_ && !out.Failed();
}

void Spool::Clear() {
    readBuffer_.clear();
    readAt_ = 0;
    if (fd_ < 0) return;
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) readFailed_ = true;
    // A new sink starts with an empty buffer and a zero count, so Size() begins again at 0.
    sink_ = std::make_unique<FdSink>(fd_, false);
}

}  // namespace vwks::doc
