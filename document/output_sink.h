// Where a renderer's text goes: a file descriptor, a string, or a temporary
// spool. Every sink counts the bytes it has taken, refuses the first write
// that would pass its bound, and checks every write, flush and close of the
// descriptor beneath it. Once a sink has failed it takes nothing more and
// keeps the first cause, so a renderer may go on calling Write without
// checking each call; its caller looks at Failed() between records and stops
// the conversion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vwks::doc {

class OutputSink {
public:
    enum class State {
        Open,         // writing
        TooLarge,     // a write would have passed the bound
        WriteFailed,  // the destination refused a write, a flush or the close
        Closed,       // Close() succeeded
    };

    // bound: the most bytes the sink takes in all; 0 = no bound.
    explicit OutputSink(uint64_t bound = 0) : bound_(bound) {}
    virtual ~OutputSink() = default;
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    // Buffers text; the buffer goes to the destination when it fills. A
    // write that would pass the bound is refused whole and the sink becomes
    // TooLarge.
    void Write(std::string_view text) {
        if (state_ != State::Open) return;
        if (bound_ != 0 && (text.size() > bound_ || taken_ > bound_ - text.size())) {
            state_ = State::TooLarge;
            return;
        }
        taken_ += text.size();
        if (text.size() > kBufferSize - used_) {
            Spill(text);
            return;
        }
        text.copy(buffer_ + used_, text.size());
        used_ += text.size();
    }
    void Put(char c) { Write(std::string_view(&c, 1)); }

    // Whether `more` bytes written later would still fit the bound; when not,
    // the sink becomes TooLarge now (for output held back before writing).
    bool Reserve(uint64_t more);

    // Hands the buffer to the destination. False once the sink has failed.
    bool Flush();
    // Flushes and closes the destination. False once the sink has failed.
    bool Close();

    State GetState() const { return state_; }
    bool Failed() const { return state_ == State::TooLarge || state_ == State::WriteFailed; }
    // The system's reason for a WriteFailed sink ("No space left on device").
    const std::string& Error() const { return error_; }
    // Bytes taken so far, the buffered ones included.
    uint64_t Taken() const { return taken_; }
    // Bytes the destination has accepted.
    uint64_t Written() const { return written_; }
    uint64_t Bound() const { return bound_; }
    // Fails the sink with a reason of the renderer's own (a spool that could
    // not be written); the first failure stays.
    void Fail(std::string error);

protected:
    // Writes every byte or fails with the reason; called with the buffer's
    // bytes and with writes too large to buffer.
    virtual bool Deliver(std::string_view bytes, std::string& error) = 0;
    // Makes what was delivered durable and releases the destination.
    virtual bool Finish(std::string& error) {
        (void)error;
        return true;
    }

private:
    static constexpr size_t kBufferSize = 64 * 1024;
    void Spill(std::string_view text);

    char buffer_[kBufferSize];
    size_t used_ = 0;
    uint64_t bound_;
    uint64_t taken_ = 0;
    uint64_t written_ = 0;
    State state_ = State::Open;
    std::string error_;
};

// Writes to a descriptor the caller opened (standard output, an output
// file). With closeAtEnd the descriptor is closed by Close() and its result
// checked; otherwise Close() only flushes (standard output stays open).
class FdSink final : public OutputSink {
public:
    FdSink(int fd, bool closeAtEnd, uint64_t bound = 0) : OutputSink(bound), fd_(fd), closeAtEnd_(closeAtEnd) {}
    ~FdSink() override;
    int Fd() const { return fd_; }

protected:
    bool Deliver(std::string_view bytes, std::string& error) override;
    bool Finish(std::string& error) override;

private:
    int fd_;
    bool closeAtEnd_;
};

// Keeps the text in memory: for the whole-document renderers and for tests.
class StringSink final : public OutputSink {
public:
    explicit StringSink(uint64_t bound = 0) : OutputSink(bound) {}
    // The text delivered so far; Flush() or Close() first.
    std::string& Text() { return text_; }

protected:
    bool Deliver(std::string_view bytes, std::string&) override {
        text_.append(bytes);
        return true;
    }

private:
    std::string text_;
};

// Bytes held back on disk, not in memory, until a renderer knows what must
// come before them (the HTML style sheet, the text layout's column widths):
// an unnamed file in the temporary folder ($TMPDIR, else /tmp), written
// through a sink and read back in order.
class Spool {
public:
    Spool();
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // Where to write. A spool that could not make its file is Failed() from
    // the start, and Error() says why.
    OutputSink& Sink() { return *sink_; }
    uint64_t Size() const { return sink_->Taken(); }
    // Reads the spool back from its start: each Read takes the next size
    // bytes and returns false at the end or on a read error, which Failed()
    // then tells apart.
    bool Rewind();
    bool Read(void* out, size_t size);
    bool Failed() const { return readFailed_ || sink_->Failed(); }
    // Why the spool failed: no temporary file, or a read or write of it.
    std::string Error() const { return error_.empty() ? sink_->Error() : error_; }
    // Sends every byte written so far to out, in order. False when the file
    // could not be read back or out failed.
    bool CopyTo(OutputSink& out);
    // Empties the spool for the next use.
    void Clear();

private:
    bool Fill();

    int fd_ = -1;
    bool readFailed_ = false;
    std::string readBuffer_;
    size_t readAt_ = 0;
    std::string error_;
    std::unique_ptr<FdSink> sink_;
};

}  // namespace vwks::doc
