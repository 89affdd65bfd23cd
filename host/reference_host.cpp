// The reference host: records, services and the three steps of a conversion.
#include "host/reference_host.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/conversion_checks.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature; either way the
// guards are poisoned.
#define VWKS_HOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VWKS_HOST_ASAN 1
#endif
#endif
#ifdef VWKS_HOST_ASAN
#include <sanitizer/asan_interface.h>
#endif

#ifndef VWKS_DEFAULT_FILTER_PATH
#define VWKS_DEFAULT_FILTER_PATH "libvwksfilter.so"
#endif

namespace vwks::host {

namespace {

// ---- layout of the host's records ---------------------------------------------
constexpr size_t kDriverBlockSize = 112;
// Byte offsets in the DriverBlock. The 8-byte fields start at 2 and follow each other without
// padding, so they are not aligned and must be reached through Load and Store.
constexpr size_t kDbOutputRecord = 2;
constexpr size_t kDbDateTime = 10;
constexpr size_t kDbFormatRecord = 18;
constexpr size_t kDbOptions = 26;
constexpr size_t kDbServices = 34;
constexpr size_t kDbFileHandle = 42;
constexpr size_t kDbNamedRanges = 98;
constexpr size_t kDbNamedRangeCount = 106;
// Offsets in the format record. The host reads the two entries from it and writes the format id
// and the code page into it.
constexpr size_t kFmtRunEntry = 8;
constexpr size_t kFmtEndEntry = 16;
constexpr size_t kFmtFormatId = 32;
constexpr size_t kFmtCodePage = 38;
constexpr size_t kOptOptionWord = 34;
constexpr size_t kOrData = 4;
// The data bytes between the two guards, and so the greatest length that WriteRecord accepts.
constexpr size_t kOutputDataSize = 1090;
constexpr size_t kDtMonthNames = 11;
// An entry is two 8-byte pointers: the name at offset 0 and the range list at offset 8.
constexpr size_t kNamedRangeEntrySize = 16;
constexpr size_t kNameUnits = 16;
// Files up to this size are read into memory when they are set as input.
constexpr uint64_t kWholeFileLimit = uint64_t{256} << 20;
// A range list is read through its RANGE_LAST word, but never further than this.
constexpr size_t kMaxRangesPerEntry = 16;

// Byte offsets of the function pointers in the services table. The constructor fills just these
// slots and does not touch the gaps between them.
constexpr size_t kHsGetPosition = 16;
constexpr size_t kHsSetPosition = 24;
constexpr size_t kHsReadByte = 48;
constexpr size_t kHsReadWord = 80;
constexpr size_t kHsReadDword = 112;
constexpr size_t kHsSkip = 120;
constexpr size_t kHsZero = 144;
constexpr size_t kHsWriteRecord = 168;
constexpr size_t kHsCopyBytes = 192;
constexpr size_t kHsCompareBytes = 240;
constexpr size_t kHsCharacter = 256;
constexpr size_t kHsAllocate = 280;
constexpr size_t kHsRelease = 288;
constexpr size_t kHsCompleteFont = 328;
constexpr size_t kHsUnitLength = 360;
constexpr size_t kHsCopyUnits = 368;
constexpr size_t kHsDigits = 384;

constexpr uint16_t kReplacementCharacter = 0xFFFD;

// Copies the bytes because a field may sit at an odd offset, such as the month names at 11, where
// reading through a typed pointer would be undefined.
template <typename T>
T Load(const void* base, size_t offset = 0) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(base) + offset, sizeof value);
    return value;
}

// The size of T decides how many bytes change, so callers name T wherever the argument's own type
// could have another width.
template <typename T>
void Store(void* base, size_t offset, T value) {
    std::memcpy(static_cast<uint8_t*>(base) + offset, &value, sizeof value);
}

// The conversion whose filter entry is running: the services have no other
// way to reach it, since most of them take no context argument.
Conversion* gActive = nullptr;
// Makes the handle of each conversion in the process different, which is what lets ForHandle
// notice a wrong one.
uint64_t gHandleCounter = 0;

// The guard bytes around the data buffer, poisoned under AddressSanitizer.
void PoisonGuards(uint8_t* buffer, size_t guard, size_t size, bool poison) {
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

// One iconv descriptor per code page, opened on first use; a page that the
// C library does not know gives (iconv_t)-1 and converts only ASCII.
class Converters {
public:
    // Failed opens sit in the map as -1, which iconv_close must not be given.
    ~Converters() {
        for (auto& [codePage, cd] : converters_)
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    iconv_t For(uint16_t codePage) {
        auto found = converters_.find(codePage);
        if (found != converters_.end()) return found->second;
        const std::string name = "CP" + std::to_string(codePage);
        iconv_t cd = iconv_open("UTF-16LE", name.c_str());
        // Failures are kept as well, so that an unknown page is looked up in the C library just
        // once.
        converters_.emplace(codePage, cd);
        return cd;
    }

private:
    std::map<uint16_t, iconv_t> converters_;
};

iconv_t CodePageConverter(uint16_t codePage) {
    // One cache serves all conversions in the process; it is built at the first call and closes
    // its descriptors at exit.
    static Converters converters;
    return converters.For(codePage);
}

}  // namespace

// ---- input ------------------------------------------------------------------------
class Conversion::Input {
public:
    // The size is taken from the member bytes_, which is declared before size_ and so is already
    // filled; the parameter has been moved from by then. fd_ stays -1, which marks an input held
    // in memory.
    explicit Input(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}
    // Takes over the descriptor: the destructor closes it.
    Input(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~Input() {
        if (fd_ >= 0) close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    uint64_t Size() const { return size_; }

    // Reads size bytes at position; false when they are not all there. A
    // file is read into memory when it is opened, unless it is very large;
    // then every read goes to the file.
    template <size_t size>
    bool ReadAt(uint64_t position, void* out) const {
        // Testing the position first keeps the subtraction from wrapping. With 10 bytes of input,
        // 4 bytes at 6 are accepted, while at 7 only 3 are left and the read is refused.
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
            // A signal that interrupts the call is no failure; the same piece is asked for again.
            if (got < 0 && errno == EINTR) continue;
            // Zero means that the file now ends before the size it had when it was opened.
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

// ---- services -----------------------------------------------------------------------
struct Conversion::Services {
    // The active conversion, if the handle is its own.
    static Conversion* ForHandle(uint64_t handle) {
        Conversion* c = gActive;
        // With no active conversion there is no list to put a violation in, so the null result
        // alone tells the service to refuse.
        if (c == nullptr) return nullptr;
        if (handle != c->handle_) {
            c->Violation("file service called with an unknown handle");
            return nullptr;
        }
        return c;
    }

    static Conversion* ForDriverBlock(uint8_t* driverBlock) {
        Conversion* c = gActive;
        if (c == nullptr) return nullptr;
        // Compares the address and not the contents: the filter must pass on the very block that
        // it was called with.
        if (driverBlock != c->driverBlock_) {
            c->Violation("service called with a foreign DriverBlock");
            return nullptr;
        }
        return c;
    }

    static uint16_t GetPosition(uint64_t handle, uint32_t* out, uint16_t mode) {
        Conversion* c = ForHandle(handle);
        if (c == nullptr) return HOST_BAD_CALL;
        // A wrong mode is reported, but the call is still answered, so a run that collects
        // violations goes on as usual.
        ++c->counts_.getPositions;
        if (mode != 1) c->Violation("get-position with a mode other than 1");
        Store<uint32_t>(out, 0, static_cast<uint32_t>(c->position_));
        return 0;
    }

    static uint16_t SetPosition(uint64_t handle, uint32_t position, uint16_t mode) {
        Conversion* c = ForHandle(handle);
        if (c == nullptr) return HOST_BAD_CALL;
        ++c->counts_.setPositions;
        if (mode != 1) c->Violation("set-position with a mode other than 1");
        // The position is stored even when it lies outside, and the next read then fails. The end
        // itself is allowed: in a file of 100 bytes, 100 gives 0 and 101 gives HOST_SEEK_OUTSIDE.
        c->position_ = position;
        return position <= c->InputSize() ? 0 : HOST_SEEK_OUTSIDE;
    }

    static uint16_t ReadByte(uint64_t handle, uint8_t* out) {
        Conversion* c = ForHandle(handle);
        return c == nullptr ? HOST_BAD_CALL : c->template ReadInput<1>(out);
    }

    static uint16_t ReadWord(uint64_t handle, uint16_t* out) {
        Conversion* c = ForHandle(handle);
        // The bytes go to the filter in file order without swapping, so a word's value follows the
        // byte order of the machine.
        return c == nullptr ? HOST_BAD_CALL : c->template ReadInput<2>(out);
    }

    static uint16_t ReadDword(uint64_t handle, uint32_t* out) {
        Conversion* c = ForHandle(handle);
        return c == nullptr ? HOST_BAD_CALL : c->template ReadInput<4>(out);
    }

    static uint16_t Skip(uint64_t handle, int16_t count) {
        Conversion* c = ForHandle(handle);
        if (c == nullptr) return HOST_BAD_CALL;
        ++c->counts_.skips;
        // count may be negative, and the signed position may drop below zero. From 3, a skip of -5
        // leaves -2 and reports HOST_SEEK_OUTSIDE; a further skip of 4 is back inside at 2.
        c->position_ += count;
        const bool inside = c->position_ >= 0 && static_cast<uint64_t>(c->position_) <= c->InputSize();
        return inside ? 0 : HOST_SEEK_OUTSIDE;
    }

    static void Zero(void* bytes, uint16_t length) {
        // memset requires a valid pointer even for zero bytes, so an empty request must not reach
        // it.
        if (length != 0) std::memset(bytes, 0, length);
    }

    static uint16_t WriteRecord(uint8_t* driverBlock, uint16_t subkind, uint16_t length,
                                uint16_t count) {
        Conversion* c = ForDriverBlock(driverBlock);
        if (c == nullptr) return HOST_BAD_CALL;
        // Each attempt counts, refused ones included, because the injected fault and the record
        // bound are both measured in attempts.
        ++c->counts_.writes;
        // Runs ahead of the refusals below, so a record that is then turned down has still been
        // checked.
        if (c->checks_) c->CheckWrite(subkind, length, count);
        const uint8_t* header = c->outputRecord_;
        // The bytes are taken from Data(), so a header that points elsewhere would mean that the
        // filter wrote its record in another place.
        if (Load<uint8_t*>(header, kOrData) != c->Data()) {
            c->Violation("OutputRecord data pointer changed");
            return HOST_BAD_CALL;
        }
        if (length > kOutputDataSize) {
            c->Violation("record length " + std::to_string(length) + " past the data buffer");
            return HOST_BAD_CALL;
        }
        // The filter gives subkind and count twice, in the header and as arguments. A difference
        // is reported, and the record is kept with the values of the arguments.
        if (header[1] != subkind) c->Violation("subkind argument differs from the header");
        if (Load<uint16_t>(header, 2) != count) c->Violation("count argument differs from the header");
        if (c->writeFault_.Hits(c->counts_.writes)) return HOST_INJECTED_WRITE;
        // A limit of 0 means no limit. With a limit of 100 and 90 bytes written, a record of 10 is
        // accepted and one of 11 refused; a refused record adds nothing to outputBytes_.
        if (c->outputLimit_ != 0 && c->outputBytes_ + length > c->outputLimit_)
            return HOST_OUTPUT_LIMIT;

        // A sink gets the same record each time, refilled, so that a long
        // conversion makes no allocation per record.
        Record kept;
        // sinkRecord_ lives as long as the conversion, so its data vector keeps its capacity from
        // one record to the next.
        Record& record = c->sink_ ? c->sinkRecord_ : kept;
        record.kind = header[0];
        record.subkind = static_cast<uint8_t>(subkind);
        record.count = count;
        record.data.assign(c->Data(), c->Data() + length);
        c->outputBytes_ += length;
        // The sink's status becomes the answer to the filter, which lets a sink stop the
        // conversion. Nothing is added to records_ on this path.
        if (c->sink_) return c->sink_(record);
        c->records_.push_back(std::move(record));
        return 0;
    }

    static void CopyBytes(void* destination, const void* source, uint16_t count) {
        // memmove and not memcpy, so that source and destination may overlap.
        if (count != 0) std::memmove(destination, source, count);
    }

    static int16_t CompareBytes(const void* a, const void* b, uint16_t count) {
        if (count == 0) return 0;
        const int result = std::memcmp(a, b, count);
        // The sign is reduced to -1, 0 or 1 before narrowing: memcmp may return any int, and
        // 0x10000 cut to 16 bits would read as equal.
        return static_cast<int16_t>(result < 0 ? -1 : result > 0 ? 1 : 0);
    }

    static uint16_t Character(uint8_t* driverBlock, uint16_t code) {
        Conversion* c = ForDriverBlock(driverBlock);
        if (c == nullptr) return kReplacementCharacter;
        ++c->counts_.characters;
        if (c->settings_.keepCharacterCodes) c->characterCodes_.push_back(code);
        // The page comes from the format record and not from settings_, so the value that counts
        // is the one standing in the record at the time of the call.
        return ConvertCharacter(Load<uint16_t>(c->formatRecord_, kFmtCodePage), code);
    }

    // Stores the new zeroed block through variable and returns 0. On failure the variable is left
    // as it was. Success and failure each add one event to memoryEvents_.
    static uint16_t Allocate(void** variable, uint16_t size) {
        Conversion* c = gActive;
        if (c == nullptr) return HOST_BAD_CALL;
        ++c->counts_.allocations;
        MemoryEvent event;
        event.allocate = true;
        event.size = size;
        // The injected fault goes by the number of the request, so a chosen allocation can be made
        // to fail, and it does so before any memory is taken.
        if (c->allocationFault_.Hits(c->counts_.allocations)) {
            event.status = HOST_OUT_OF_MEMORY;
            c->memoryEvents_.push_back(event);
            return HOST_OUT_OF_MEMORY;
        }
        // calloc may return null for a size of 0, which would look like a failure; one byte gives
        // such a block an address of its own. live_ still records the size as 0.
        void* block = std::calloc(size == 0 ? 1 : size, 1);
        if (block == nullptr) {
            event.status = HOST_OUT_OF_MEMORY;
            c->memoryEvents_.push_back(event);
            return HOST_OUT_OF_MEMORY;
        }
        std::memcpy(variable, &block, sizeof block);
        c->live_[block] = size;
        event.block = block;
        c->memoryEvents_.push_back(event);
        return 0;
    }

    // Frees the block that the variable holds, and only if live_ lists it. The block argument
    // serves as a cross-check: a difference is reported, and the held block is the one released.
    static uint16_t Release(void** variable, void* block) {
        Conversion* c = gActive;
        if (c == nullptr) return HOST_BAD_CALL;
        ++c->counts_.releases;
        void* held = nullptr;
        std::memcpy(&held, variable, sizeof held);
        auto found = c->live_.find(held);
        if (found == c->live_.end()) {
            c->Violation("release of a block the host did not hand out");
            MemoryEvent event;
            event.allocate = false;
            event.block = held;
            event.status = HOST_BAD_CALL;
            c->memoryEvents_.push_back(event);
            return HOST_BAD_CALL;
        }
        if (block != held) c->Violation("release with a block other than the variable's");
        MemoryEvent event;
        event.allocate = false;
        // The size has to be read before the erase below, which invalidates the iterator.
        event.size = found->second;
        event.block = held;
        c->memoryEvents_.push_back(event);
        c->live_.erase(found);
        std::free(held);
        // Clearing the variable makes a second release through it find null, which is not in
        // live_, so it is reported and nothing is freed twice.
        void* null = nullptr;
        std::memcpy(variable, &null, sizeof null);
        return 0;
    }

    static void CompleteFont(uint8_t* dataBuffer) {
        Conversion* c = gActive;
        if (c == nullptr) return;
        ++c->counts_.fonts;
        // The font data is left as the filter wrote it; the service counts the call and checks
        // which buffer it was given.
        if (dataBuffer != c->Data()) c->Violation("font service given another buffer");
    }

    static uint16_t UnitLength(const uint16_t* text) {
        // The count stops at 0xFFFF, the largest value the result can hold, even if no zero unit
        // has been met.
        uint16_t n = 0;
        while (n < 0xFFFF && Load<uint16_t>(text, 2u * n) != 0) ++n;
        return n;
    }

    static void CopyUnits(uint16_t* destination, const uint16_t* source, uint16_t count) {
        // The count is in units of 2 bytes. A full count of 65535 is 131070 bytes, which the
        // unsigned multiplication holds.
        if (count != 0) std::memmove(destination, source, 2u * count);
    }

    // Writes value in the given radix as UTF-16 digits with a closing zero unit; a radix outside 2
    // to 36 is taken as 10. In radix 2 a value can need 32 digits, so the destination must have
    // room for up to 33 units.
    static void Digits(uint32_t value, uint16_t* destination, uint16_t radix) {
        if (radix < 2 || radix > 36) radix = 10;
        char digits[33];
        size_t n = 0;
        // The test stands at the end so that 0 still gives one digit. The digits come out lowest
        // first: 120 in radix 10 is collected as 0, 2, 1.
        do {
            const uint32_t d = value % radix;
            digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10));
            value /= radix;
        } while (value != 0);
        // Reads the digits from the back to put the highest first; 255 in radix 16 becomes FF.
        for (size_t i = 0; i < n; ++i)
            Store<uint16_t>(destination, 2 * i, static_cast<uint16_t>(digits[n - 1 - i]));
        Store<uint16_t>(destination, 2 * n, 0);
    }
};

// ---- the conversion ---------------------------------------------------------------------
Conversion::Conversion(HostSettings settings)
    : settings_(std::move(settings)), outputData_(kGuard + kOutputDataSize + kGuard, 0) {
    // Both guards get their value while they may still be written; once poisoned, they are off
    // limits to the filter and the host alike.
    std::memset(outputData_.data(), kOutputGuardByte, kGuard);
    std::memset(Data() + kOutputDataSize, kOutputGuardByte, kGuard);
    PoisonGuards(outputData_.data(), kGuard, kOutputDataSize, true);
    handle_ = 0x564B530000000000ULL | ++gHandleCounter;

    // From here on the DriverBlock leads to the other records by address. It is the one argument
    // that the filter's entries receive.
    Store<uint8_t*>(driverBlock_, kDbOutputRecord, outputRecord_);
    Store<uint8_t*>(driverBlock_, kDbDateTime, dateTimeRecord_);
    Store<uint8_t*>(driverBlock_, kDbFormatRecord, formatRecord_);
    Store<uint8_t*>(driverBlock_, kDbOptions, optionsRecord_);
    Store<uint8_t*>(driverBlock_, kDbServices, services_);
    Store<uint64_t>(driverBlock_, kDbFileHandle, handle_);
    // The array has to match the size used for the block's layout; the last field, the range count
    // at 106, ends at byte 108.
    static_assert(sizeof driverBlock_ == kDriverBlockSize);

    Store<uint16_t>(formatRecord_, kFmtFormatId, settings_.formatId);
    Store<uint16_t>(formatRecord_, kFmtCodePage, settings_.codePage);
    Store<uint32_t>(optionsRecord_, kOptOptionWord, settings_.optionWord);
    Store<uint8_t*>(outputRecord_, kOrData, Data());

    static const char* const kMonths[12] = {"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};
    monthNames_.reserve(12);
    for (const char* month : kMonths) monthNames_.push_back(Utf8ToUtf16(month));
    // The addresses are taken after all twelve strings are in place. A short string may hold its
    // characters inside the object, so a vector that grew later would leave these pointers
    // dangling; monthNames_ must not change after this.
    for (size_t m = 0; m < 12; ++m)
        Store<const char16_t*>(dateTimeRecord_, kDtMonthNames + 8 * m, monthNames_[m].c_str());

    // The services are static members, so their addresses are plain function pointers, and Store
    // writes each one with its own type.
    auto slot = [this](size_t offset, auto function) { Store(services_, offset, function); };
    slot(kHsGetPosition, &Services::GetPosition);
    slot(kHsSetPosition, &Services::SetPosition);
    slot(kHsReadByte, &Services::ReadByte);
    slot(kHsReadWord, &Services::ReadWord);
    slot(kHsReadDword, &Services::ReadDword);
    slot(kHsSkip, &Services::Skip);
    slot(kHsZero, &Services::Zero);
    slot(kHsWriteRecord, &Services::WriteRecord);
    slot(kHsCopyBytes, &Services::CopyBytes);
    slot(kHsCompareBytes, &Services::CompareBytes);
    slot(kHsCharacter, &Services::Character);
    slot(kHsAllocate, &Services::Allocate);
    slot(kHsRelease, &Services::Release);
    slot(kHsCompleteFont, &Services::CompleteFont);
    slot(kHsUnitLength, &Services::UnitLength);
    slot(kHsCopyUnits, &Services::CopyUnits);
    slot(kHsDigits, &Services::Digits);
}

Conversion::~Conversion() {
    // The end entry is code in the library and may call Release, so it has to run before the
    // blocks are freed and the library is unloaded.
    if (opened_ && !closed_) Close();
    for (auto& [block, size] : live_) std::free(const_cast<void*>(block));
    live_.clear();
    if (library_ != nullptr) dlclose(library_);
    // Leaves no pointer to a destroyed conversion behind for a later service call to follow.
    if (gActive == this) gActive = nullptr;
    PoisonGuards(outputData_.data(), kGuard, kOutputDataSize, false);
}

// Unlike CallFilter, this leaves the conversion active after it returns.
void Conversion::Activate() { gActive = this; }

// Replaces the input only when the file could be opened and is a regular one; after a false result
// the earlier input and position still stand.
bool Conversion::SetInputFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // A pipe or device has no fixed size and may not allow reads at a chosen position, and Input
    // depends on both.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size <= kWholeFileLimit) {
        // Read whole: the services then copy from memory, not one system
        // call per byte.
        std::vector<uint8_t> bytes(size);
        size_t done = 0;
        while (done < size) {
            const ssize_t got = pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        close(fd);
        // The size follows the bytes that were really read, so InputSize agrees with what ReadAt
        // can deliver.
        bytes.resize(done);
        input_ = std::make_unique<Input>(std::move(bytes));
    } else {
        // The descriptor now belongs to the Input, so it is not closed here as it is in the other
        // branch.
        input_ = std::make_unique<Input>(fd, size);
    }
    position_ = 0;
    return true;
}

void Conversion::SetInputBytes(std::vector<uint8_t> bytes) {
    input_ = std::make_unique<Input>(std::move(bytes));
    position_ = 0;
}

// Without an input the size is 0, so the only position that SetPosition accepts is 0.
uint64_t Conversion::InputSize() const { return input_ ? input_->Size() : 0; }

// The read services take every byte of the file through here, one to four at
// a time, so the copies have fixed sizes.
template <size_t size>
uint16_t Conversion::ReadInput(void* out) {
    // Counted before the fault is tested, so the count includes this read. When any test below
    // fails, out and the position stay as they were.
    ++counts_.reads;
    if (readFault_.Hits(counts_.reads)) return HOST_INJECTED_READ;
    if (!input_) return HOST_NO_INPUT;
    if (position_ < 0) return HOST_READ_PAST_END;
    // Reading into a local array first keeps a file read that breaks off half way from leaving
    // part of a value in out.
    uint8_t bytes[size];
    if (!input_->ReadAt<size>(static_cast<uint64_t>(position_), bytes)) return HOST_READ_PAST_END;
    std::memcpy(out, bytes, size);
    position_ += static_cast<int64_t>(size);
    return 0;
}

void Conversion::Violation(std::string text) {
    // Aborting stops the process at the faulty call itself, with the filter's stack still there
    // for a debugger.
    if (abortOnViolation_) {
        std::fprintf(stderr, "reference host: %s\n", text.c_str());
        std::abort();
    }
    violations_.push_back(std::move(text));
}

std::string Conversion::DefaultFilterPath() { return VWKS_DEFAULT_FILTER_PATH; }

// Leaves the init entry in initEntry_, which also marks the work as done for later calls. An entry
// given in the settings takes precedence and loads no library.
bool Conversion::LoadFilter() {
    if (initEntry_ != nullptr) return true;
    if (settings_.entry != nullptr) {
        initEntry_ = settings_.entry;
        return true;
    }
    const std::string path =
        settings_.filterPath.empty() ? DefaultFilterPath() : settings_.filterPath;
    // All symbols are resolved at once, and the library's own names are kept out of the lookup of
    // libraries loaded later.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        Violation(std::string("cannot load the filter: ") + dlerror());
        return false;
    }
    void* symbol = dlsym(library_, "WcvtDrvrInitFr");
    if (symbol == nullptr) {
        Violation("the filter has no WcvtDrvrInitFr");
        return false;
    }
    std::memcpy(&initEntry_, &symbol, sizeof initEntry_);
    return true;
}

uint16_t Conversion::CallFilter(EntryFunction entry) {
    // Kept on the stack, so calls may nest to any depth: a sink that starts another conversion
    // gets its own one active again when the inner entry returns.
    Conversion* previous = gActive;
    gActive = this;
    const uint16_t status = entry(driverBlock_);
    gActive = previous;
    return status;
}

uint16_t Conversion::CallEntry(EntryFunction entry) {
    // Entries read from the format record may be null when the filter has not stored them, and
    // such a call must not be made.
    if (entry == nullptr) return HOST_NOT_OPEN;
    return CallFilter(entry);
}

EntryFunction Conversion::RunEntry() const {
    return Load<EntryFunction>(formatRecord_, kFmtRunEntry);
}

EntryFunction Conversion::EndEntry() const {
    return Load<EntryFunction>(formatRecord_, kFmtEndEntry);
}

void Conversion::SetCodePage(uint16_t codePage) {
    settings_.codePage = codePage;
    // The record has to follow the settings, because Character looks up the page there.
    Store<uint16_t>(formatRecord_, kFmtCodePage, codePage);
}

uint16_t Conversion::Open() {
    // A second open is refused without touching openStatus_, so the result of the first one still
    // governs Run.
    if (opened_) return HOST_NOT_OPEN;
    if (!input_) return openStatus_ = HOST_NO_INPUT;
    if (!LoadFilter()) return openStatus_ = HOST_NO_FILTER;
    position_ = 0;
    // Marks the conversion as open before the filter answers; a filter that refuses may already
    // have taken memory, and Close must then give it the chance to release it.
    opened_ = true;
    // Covers the records written during the open entry, when the range table is not yet known;
    // CheckAfterOpen can raise the bound afterwards.
    if (checks_) recordBound_ = OpenRecordBound(InputSize());
    openStatus_ = CallFilter(initEntry_);
    if (checks_) CheckAfterOpen();
    return openStatus_;
}

// Copies the filter's table into host types, so the result does not depend on the filter's memory.
// A null table gives an empty list, and an entry with a null name or range list still takes its
// place, so indexes match those of MarkRange.
std::vector<NamedRange> Conversion::NamedRanges() const {
    std::vector<NamedRange> entries;
    const uint8_t* table = Load<uint8_t*>(driverBlock_, kDbNamedRanges);
    const uint16_t count = Load<uint16_t>(driverBlock_, kDbNamedRangeCount);
    if (table == nullptr) return entries;
    for (uint16_t i = 0; i < count; ++i) {
        // Entries follow each other at 16 bytes, so entry 2 starts at byte 32.
        const uint8_t* entry = table + kNamedRangeEntrySize * i;
        NamedRange range;
        if (const uint8_t* name = Load<uint8_t*>(entry, 0); name != nullptr) {
            for (size_t k = 0; k < kNameUnits; ++k) {
                const uint16_t unit = Load<uint16_t>(name, 2 * k);
                // A zero unit ends a shorter name; one of 16 units is ended by the loop and has no
                // terminator.
                if (unit == 0) break;
                range.name.push_back(static_cast<char16_t>(unit));
            }
        }
        range.utf8 = Utf16ToUtf8(range.name);
        if (const uint8_t* bounds = Load<uint8_t*>(entry, 8); bounds != nullptr) {
            for (size_t k = 0; k < kMaxRangesPerEntry; ++k) {
                // A range is six 16-bit words, so the second one in the list starts at byte 12.
                const uint8_t* words = bounds + 12 * k;
                RangeBounds b;
                b.firstRow = Load<uint16_t>(words, 0);
                b.firstCol = Load<uint16_t>(words, 2);
                b.firstPage = Load<uint16_t>(words, 4);
                b.lastRow = Load<uint16_t>(words, 6);
                b.lastCol = Load<uint16_t>(words, 8);
                b.lastPageWord = Load<uint16_t>(words, 10);
                range.ranges.push_back(b);
                // The last range carries its own end mark and is kept before the loop stops.
                if (b.Last()) break;
            }
        }
        entries.push_back(std::move(range));
    }
    return entries;
}

bool Conversion::MarkRange(size_t index) {
    const uint8_t* table = Load<uint8_t*>(driverBlock_, kDbNamedRanges);
    const uint16_t count = Load<uint16_t>(driverBlock_, kDbNamedRangeCount);
    if (table == nullptr || index >= count) return false;
    uint8_t* bounds = Load<uint8_t*>(table + kNamedRangeEntrySize * index, 8);
    if (bounds == nullptr) return false;
    // The bit is added with an OR because this word also holds the last page and the mark that
    // ends the list. Run looks at this same first range to see whether a choice has been made.
    Store<uint16_t>(bounds, 10, static_cast<uint16_t>(Load<uint16_t>(bounds, 10) | HOST_RANGE_SELECTED));
    markedRange_ = static_cast<int>(index);
    return true;
}

uint16_t Conversion::Run() {
    if (!opened_ || closed_) return HOST_NOT_OPEN;
    // A refused open is answered with its own status, and the run entry is not called.
    if (openStatus_ != 0) return openStatus_;
    bool marked = false;
    for (const NamedRange& entry : NamedRanges())
        if (!entry.ranges.empty() && entry.ranges.front().Selected()) marked = true;
    // A range marked by the caller before Run is respected; otherwise entry 0 is taken. The result
    // is not needed, since a table without entries simply stays unmarked.
    if (!marked) MarkRange(0);
    const EntryFunction entry = RunEntry();
    if (entry == nullptr) return HOST_NOT_OPEN;
    return CallFilter(entry);
}

uint16_t Conversion::Close() {
    if (!opened_ || closed_) return 0;
    // Comes before the call, so the end entry runs at most once even if the destructor calls Close
    // again.
    closed_ = true;
    const EntryFunction entry = EndEntry();
    // Nothing is installed when the open was refused before it took a WorkArea.
    const uint16_t status = entry == nullptr ? uint16_t{0} : CallFilter(entry);
    if (checks_) CheckAfterClose();
    return status;
}

uint16_t Conversion::ConvertAll() {
    uint16_t status = Open();
    if (status == 0) status = Run();
    // Close runs after a failure too, so that the filter can release what it holds. If Open
    // stopped before reaching the filter, opened_ is still false and Close does nothing.
    const uint16_t closed = Close();
    return status != 0 ? status : closed;
}

// ---- test mode ----------------------------------------------------------------------------
void Conversion::EnableChecks(bool abortOnViolation) {
    // Has to be set before Open, since the record bound is worked out there and only with checks
    // on.
    checks_ = true;
    abortOnViolation_ = abortOnViolation;
}

bool Conversion::GuardsIntact() const {
    auto* buffer = const_cast<uint8_t*>(outputData_.data());
    // The guards must be readable for the comparison, so the poison is lifted here and put back
    // before returning. The loop has no early exit, which keeps that second step on every path.
    PoisonGuards(buffer, kGuard, kOutputDataSize, false);
    bool intact = true;
    for (size_t i = 0; i < kGuard; ++i) {
        if (buffer[i] != kOutputGuardByte || buffer[kGuard + kOutputDataSize + i] != kOutputGuardByte)
            intact = false;
    }
    PoisonGuards(buffer, kGuard, kOutputDataSize, true);
    return intact;
}

void Conversion::CheckWrite(uint16_t subkind, uint16_t length, uint16_t count) {
    // The kind is known only from the header, while the subkind is the argument; an empty text
    // means that the shape is as expected.
    const std::string shape = CheckRecordShape(outputRecord_[0], static_cast<uint8_t>(subkind),
                                               length, count);
    if (!shape.empty()) Violation(shape);
    // Every record is built on a zero buffer: past its length nothing may
    // have been left by this record or an earlier one.
    static const uint8_t kZeros[kOutputDataSize] = {};
    // The length test comes first because a longer record would make the subtraction wrap. A
    // record that fills the buffer leaves 0 bytes to compare.
    if (length <= kOutputDataSize &&
        std::memcmp(Data() + length, kZeros, kOutputDataSize - length) != 0) {
        Violation("data bytes past a record of length " + std::to_string(length) +
                  " are not zero");
    }
    // The test for equality reports a runaway conversion once: with a bound of 500, the 501st
    // write is reported and the 502nd is not.
    if (counts_.writes == recordBound_ + 1)
        Violation("more than " + std::to_string(recordBound_) +
                  " records: the conversion does not end");
}

// The bound for the rest of the conversion: the largest that any entry of
// the published table allows (the filter converts one of them, or the
// active range that entry 0 holds).
void Conversion::CheckAfterOpen() {
    const bool version2 = settings_.formatId == 838;
    // Stands in for the table when the filter published none; the row and column limits are the
    // largest that 16 bits hold, so the bound is a wide one.
    RangeBounds whole;
    whole.lastRow = 0xFFFF;
    whole.lastCol = 0xFFFF;
    whole.lastPageWord = HOST_RANGE_PAGE_MASK;
    const std::vector<NamedRange> entries = NamedRanges();
    uint64_t bound = entries.empty() ? ConversionRecordBound(whole, version2, InputSize()) : 0;
    for (const NamedRange& entry : entries) {
        for (const RangeBounds& range : entry.ranges)
            bound = std::max(bound, ConversionRecordBound(range, version2, InputSize()));
    }
    // The bound is only ever raised here, because the records written during the open already
    // count towards it.
    recordBound_ = std::max(recordBound_, bound);
}

void Conversion::CheckAfterClose() {
    // By now the end entry has run, so a block still in live_ is one that the filter did not give
    // back.
    if (!live_.empty())
        Violation(std::to_string(live_.size()) + " blocks (" + std::to_string(LiveBytes()) +
                  " bytes) still held after close");
    if (!GuardsIntact()) Violation("a guard byte beside the data buffer changed");
}

uint64_t Conversion::LiveBytes() const {
    uint64_t total = 0;
    // Adds the sizes as they were requested, so a block of size 0 counts as 0 although one byte
    // was allocated for it.
    for (const auto& [block, size] : live_) total += size;
    return total;
}

namespace {

uint16_t ConvertThroughIconv(uint16_t codePage, uint16_t code) {
    char in[2];
    size_t inLength = 0;
    // A double-byte code is split with its lead byte first: 0x8140 is fed to iconv as 81 40, and
    // 0x41 as a single byte.
    if (code > 0xFF) in[inLength++] = static_cast<char>(code >> 8);
    in[inLength++] = static_cast<char>(code & 0xFF);

    iconv_t cd = CodePageConverter(codePage);
    // Without a converter only ASCII can be trusted to keep its value; codes from 0x80 up become
    // the replacement character.
    if (cd == reinterpret_cast<iconv_t>(-1)) return code < 0x80 ? code : kReplacementCharacter;

    char out[8];
    char* inPointer = in;
    char* outPointer = out;
    size_t inLeft = inLength;
    size_t outLeft = sizeof out;
    const size_t result = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft);
    // Flush any shift state and make the descriptor ready for the next code.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t produced = sizeof out - outLeft;
    // Accepts just one whole unit. A surrogate pair takes 4 bytes, and a lone lead byte makes
    // iconv fail, so both give the replacement character.
    if (result == static_cast<size_t>(-1) || inLeft != 0 || produced != 2)
        return kReplacementCharacter;
    // Puts the unit together from low byte and high byte: 42 30 becomes 0x3042.
    return static_cast<uint16_t>(static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8);
}

// Every code of a code page converted once: iconv costs far more than the
// rest of a character's way through the filter.
class CharacterTables {
public:
    uint16_t Convert(uint16_t codePage, uint16_t code) {
        // Consecutive characters mostly share a page, so the map is searched only when the page
        // changes.
        if (last_ == nullptr || lastCodePage_ != codePage) {
            std::unique_ptr<Table>& table = tables_[codePage];
            if (!table) table = std::make_unique<Table>();
            last_ = table.get();
            lastCodePage_ = codePage;
        }
        // One bit per code tells whether it has been converted: code 0x41 is bit 1 of byte 8. The
        // unit itself cannot serve as the mark, because code 0 may rightly convert to 0.
        uint8_t& known = last_->known[code >> 3];
        const auto bit = static_cast<uint8_t>(1u << (code & 7));
        if ((known & bit) == 0) {
            last_->units[code] = ConvertThroughIconv(codePage, code);
            known = static_cast<uint8_t>(known | bit);
        }
        return last_->units[code];
    }

private:
    // A table takes 136 KiB, so it is made on the heap and only for a page that is used.
    struct Table {
        uint16_t units[65536] = {};
        uint8_t known[65536 / 8] = {};
    };
    std::map<uint16_t, std::unique_ptr<Table>> tables_;
    Table* last_ = nullptr;
    uint16_t lastCodePage_ = 0;
};

}  // namespace

uint16_t Conversion::ConvertCharacter(uint16_t codePage, uint16_t code) {
    // Shared by all conversions in the process, so a page's codes are not converted again for the
    // next document.
    static CharacterTables tables;
    return tables.Convert(codePage, code);
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A surrogate without its partner has no valid UTF-8 form, so it becomes U+FFFD.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Two bytes take 5 and 6 bits: 0xE9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // Four bytes take 3, 6, 6 and 6 bits: 0x1F600 becomes F0 9F 98 80.
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<uint8_t>(text[i]);
        // Stays U+FFFD for a byte that cannot start a character, such as a stray continuation
        // byte; extra is then 0 and one byte is used up.
        uint32_t c = 0xFFFD;
        size_t extra = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            extra = 3;
        }
        ++i;
        for (size_t k = 0; k < extra; ++k, ++i) {
            // Breaking off leaves i on the byte that did not fit, so that byte starts the next
            // character: E2 41 gives U+FFFD and then A.
            if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
                c = 0xFFFD;
                break;
            }
            // Each continuation byte adds 6 bits: E2 82 AC goes from 0x2 over 0x82 to 0x20AC.
            c = c << 6 | (static_cast<uint8_t>(text[i]) & 0x3F);
        }
        // Splits a code above the basic plane into a surrogate pair: 0x1F600 less 0x10000 is
        // 0xF600, which gives D83D and DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

}  // namespace vwks::host
