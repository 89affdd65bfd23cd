// The reference host: the host side of the filter's binary interface.
//
// A Conversion owns every record the filter expects from its host (the
// DriverBlock, format record, options record, OutputRecord and its data
// buffer, the date/time record and the HostServices table), serves the file,
// memory, character, text and output services, and drives the filter's three
// entries: open, convert, close. The filter keeps process-wide bindings, so
// one Conversion at a time may be between its open and its close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vwks/wcvt_filter.h>

#include "host/record_stream.h"

namespace vwks::host {

using EntryFunction = VwksEntry;

// Statuses the reference host itself returns from its services.
inline constexpr uint16_t HOST_READ_PAST_END = 0x2001;     // a read past the end of the file
inline constexpr uint16_t HOST_INJECTED_READ = 0x2002;     // a read failed on request
inline constexpr uint16_t HOST_OUT_OF_MEMORY = 0x2003;     // an allocation refused
inline constexpr uint16_t HOST_INJECTED_WRITE = 0x2004;    // a record write failed on request
inline constexpr uint16_t HOST_OUTPUT_LIMIT = 0x2005;      // the output bound was reached
inline constexpr uint16_t HOST_BAD_CALL = 0x2006;          // a service called with wrong arguments
inline constexpr uint16_t HOST_SEEK_OUTSIDE = 0x2007;      // a skip that left the file
inline constexpr uint16_t HOST_NO_FILTER = 0x2008;         // the filter could not be loaded
inline constexpr uint16_t HOST_NO_INPUT = 0x2009;          // no file to convert
inline constexpr uint16_t HOST_NOT_OPEN = 0x200A;          // an entry called out of order
inline constexpr uint16_t HOST_INJECTED_POSITION = 0x200B; // a get-position, set-position or skip failed on request

// Flags in the last page word of a range.
inline constexpr uint16_t HOST_RANGE_PAGE_MASK = VWKS_RANGE_PAGE_MASK;
inline constexpr uint16_t HOST_RANGE_SELECTED = VWKS_RANGE_SELECTED;
inline constexpr uint16_t HOST_RANGE_LAST = VWKS_RANGE_LAST;

struct HostSettings {
    uint16_t formatId = 836;            // 836 or 837: version 1; 838: version 2
    uint16_t codePage = 437;            // the file's code page
    uint32_t optionWord = 0x200 | 0x80; // 64 columns, formulas on
    // Every code the character service receives is kept for CharacterCodes();
    // a long conversion that does not look at them can leave this off.
    bool keepCharacterCodes = true;
    // The filter: an entry function linked into the program, or else a
    // library loaded from filterPath (empty: the library built beside us).
    EntryFunction entry = nullptr;
    std::string filterPath;
};

// One range of a named-range entry, its six words as published.
struct RangeBounds {
    uint16_t firstRow = 0, firstCol = 0, firstPage = 0;
    uint16_t lastRow = 0, lastCol = 0;
    uint16_t lastPageWord = 0;  // page in bits 0-8, RANGE_SELECTED, RANGE_LAST
    uint16_t LastPage() const { return lastPageWord & HOST_RANGE_PAGE_MASK; }
    bool Selected() const { return (lastPageWord & HOST_RANGE_SELECTED) != 0; }
    bool Last() const { return (lastPageWord & HOST_RANGE_LAST) != 0; }
};

// One entry of the published named-range table.
struct NamedRange {
    std::u16string name;  // the 16 host characters up to the first 0
    std::string utf8;     // the same as UTF-8
    std::vector<RangeBounds> ranges;  // the entry's range list, through RANGE_LAST
};

// One call of the allocate or release service.
struct MemoryEvent {
    bool allocate = true;
    uint16_t size = 0;         // size asked (allocate only)
    const void* block = nullptr;
    const void* variable = nullptr;  // the address of the pointer variable the service was given
    uint16_t status = 0;
};

// Calls of the services, for tests that check how the filter used them.
struct ServiceCounts {
    uint32_t reads = 0;          // read byte, u16 and u32
    uint32_t skips = 0;
    uint32_t getPositions = 0;
    uint32_t setPositions = 0;
    uint32_t allocations = 0;
    uint32_t releases = 0;
    uint32_t writes = 0;
    uint32_t characters = 0;
    uint32_t fonts = 0;
};

// Makes the nth call of a service fail (1 = the first call of the conversion);
// with onward set, every later call fails as well; with a period p, every
// pth call after the nth fails too. 0 = never.
struct Fault {
    uint32_t nth = 0;
    bool onward = false;
    uint32_t period = 0;
    bool Hits(uint32_t call) const {
        if (nth == 0 || call < nth) return false;
        if (call == nth || onward) return true;
        return period != 0 && (call - nth) % period == 0;
    }
};

class Conversion {
public:
    explicit Conversion(HostSettings settings = {});
    ~Conversion();
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    // ---- input ------------------------------------------------------------
    // The file to convert: a path (read through the file system) or bytes.
    bool SetInputFile(const std::string& path);
    void SetInputBytes(std::vector<uint8_t> bytes);

    // ---- output -----------------------------------------------------------
    // Every record written goes to the stream unless a sink is set; the sink's
    // result is the write's status.
    using RecordSink = std::function<uint16_t(const Record&)>;
    void SetRecordSink(RecordSink sink) {
        sink_ = std::move(sink);
        viewSink_ = nullptr;
    }
    // A sink that is shown each record where the filter wrote it, copied
    // nowhere, for a caller that keeps none of the bytes (or copies what it
    // keeps itself); it takes the place of a record sink.
    using RecordViewSink = std::function<uint16_t(const RecordView&)>;
    void SetRecordViewSink(RecordViewSink sink) {
        viewSink_ = std::move(sink);
        sink_ = nullptr;
    }
    // Bounds the data bytes written in all; the write that would pass the
    // bound fails with HOST_OUTPUT_LIMIT and is not kept. 0 = no bound.
    void SetOutputLimit(uint64_t bytes) { outputLimit_ = bytes; }
    const RecordStream& Records() const { return records_; }
    uint64_t OutputBytes() const { return outputBytes_; }

    // ---- fault injection ----------------------------------------------------
    void FailAllocation(Fault fault) { allocationFault_ = fault; }
    void FailRead(Fault fault) {
        readFault_ = fault;
        ChooseReadPath();
    }
    void FailWrite(Fault fault) {
        writeFault_ = fault;
        plainWrites_ = !checks_ && writeFault_.nth == 0;
    }
    // The position and skip services fail with HOST_INJECTED_POSITION.
    void FailGetPosition(Fault fault) { getPositionFault_ = fault; }
    void FailSetPosition(Fault fault) { setPositionFault_ = fault; }
    void FailSkip(Fault fault) { skipFault_ = fault; }
    // The allocations the fault hits hand out a block 4 bytes past an 8-byte
    // boundary (zero-filled, released as any other), which breaks the
    // interface's promise of aligned blocks.
    void MisalignAllocation(Fault fault) { misalignFault_ = fault; }

    // ---- the three steps ------------------------------------------------------
    // Loads the filter if needed and calls WcvtDrvrInitFr; returns its status.
    uint16_t Open();
    // The published named-range table (empty before a successful publication).
    std::vector<NamedRange> NamedRanges() const;
    // Marks entry index as the range to convert; false if there is no such entry.
    bool MarkRange(size_t index);
    // The entry last marked by MarkRange or by Run, -1 if none.
    int MarkedRange() const { return markedRange_; }
    // Calls the conversion entry (marking entry 0 if none is marked). A host
    // does not convert a file that it could not open: after a nonzero open
    // this returns the open's status without calling the filter.
    uint16_t Run();
    // Calls the close entry once; later calls do nothing and return 0.
    uint16_t Close();

    // Open, mark entry 0, run and close; returns the first nonzero status.
    uint16_t ConvertAll();

    // ---- inspection -----------------------------------------------------------
    uint8_t* DriverBlock() { return driverBlock_; }
    uint8_t* OutputData() { return Data(); }
    EntryFunction RunEntry() const;  // format record +8, as the filter stored it
    EntryFunction EndEntry() const;  // format record +16
    uint16_t OpenStatus() const { return openStatus_; }
    bool Opened() const { return opened_; }
    // Calls an installed entry directly, whatever the state (for tests of the
    // filter's own guards).
    uint16_t CallEntry(EntryFunction entry);
    // Makes the services serve this conversion outside the filter's entries,
    // for tests that call the filter's own operations directly; the
    // destructor undoes it.
    void Activate();

    size_t LiveBlocks() const { return live_.size(); }
    uint64_t LiveBytes() const;
    const std::vector<MemoryEvent>& MemoryEvents() const { return memoryEvents_; }
    const ServiceCounts& Counts() const { return counts_; }
    // Codes the character service received, in order (when the settings keep them).
    const std::vector<uint16_t>& CharacterCodes() const { return characterCodes_; }
    // Calls that broke the interface (unknown handle or block, lengths past
    // the data buffer, mismatched subkinds); empty when the filter behaved.
    const std::vector<std::string>& Violations() const { return violations_; }
    // File position the host holds (may lie outside the file after a bad skip).
    int64_t Position() const { return position_; }
    uint64_t InputSize() const { return inputSize_; }

    // ---- test mode ------------------------------------------------------------
    // Checks the filter against its promises (host/conversion_checks.h): the
    // kind, subkind, length and count of every record written, and zero
    // bytes past its length; a bound on the records a conversion writes, from
    // its file's size and the extents its named-range table allows; the
    // guard bytes around the data buffer; and, at close, that every block
    // handed out was released. A failed check is a
    // violation; with abortOnViolation it is printed and the process aborts
    // (for fuzzing). Call before Open.
    void EnableChecks(bool abortOnViolation = false);
    // False when a byte of the guards on either side of the data buffer
    // changed. Under AddressSanitizer the guards are also poisoned, so a read
    // or write of them is reported where it happens.
    bool GuardsIntact() const;

    const HostSettings& Settings() const { return settings_; }
    // Changes the code page seen by the filter and by the character service.
    void SetCodePage(uint16_t codePage);

    // What the character service gives for a code it cannot convert.
    static constexpr uint16_t kReplacementCharacter = 0xFFFD;
    // Converts one code of the given code page to a host character as the
    // character service does (kReplacementCharacter when it has no single unit).
    static uint16_t ConvertCharacter(uint16_t codePage, uint16_t code);
    // True when the code page's decoder needs a second byte after this one:
    // the byte starts a two-byte character. False for a page the C library
    // does not know.
    static bool StartsTwoByteCharacter(uint16_t codePage, uint8_t byte);

    // The library the host loads by default.
    static std::string DefaultFilterPath();

    // Services (C signatures of the binary interface) reach the active
    // conversion through this; public for the service table only.
    struct Services;

private:
    friend struct Services;
    class Input;
    void AdoptInput(std::unique_ptr<Input> input);
    void ChooseReadPath();
    uint16_t CharacterFor(uint16_t code);

    uint16_t CallFilter(EntryFunction entry);
    bool LoadFilter();
    void Violation(std::string text);
    template <size_t size>
    uint16_t ReadInput(void* out);
    template <size_t size>
    uint16_t ReadInputSlowly(void* out);
    uint8_t* Data() { return outputData_.data() + kGuard; }
    void CheckWrite(uint16_t subkind, uint16_t length, uint16_t count);
    uint16_t HandOver(uint16_t subkind, uint16_t length, uint16_t count);
    uint16_t KeepRecord(uint16_t subkind, uint16_t length, uint16_t count);
    void CheckAfterOpen();
    void CheckAfterClose();

    HostSettings settings_;
    EntryFunction initEntry_ = nullptr;
    void* library_ = nullptr;

    // The conversion whose filter entry is running: the services have no
    // other way to reach it, since most of them take no context argument.
    static Conversion* active_;

    uint8_t driverBlock_[VWKS_DRIVER_BLOCK_SIZE] = {};
    uint8_t formatRecord_[VWKS_FORMAT_RECORD_SIZE] = {};
    uint8_t optionsRecord_[VWKS_OPTIONS_RECORD_SIZE] = {};
    uint8_t outputRecord_[VWKS_OUTPUT_RECORD_SIZE] = {};
    // The data buffer with guard bytes on both sides (kGuard each).
    static constexpr size_t kGuard = 64;
    std::vector<uint8_t> outputData_;
    uint8_t dateTimeRecord_[VWKS_DATE_TIME_RECORD_SIZE] = {};
    uint8_t services_[VWKS_HOST_SERVICES_SIZE] = {};
    uint64_t handle_ = 0;

    std::unique_ptr<Input> input_;
    int64_t position_ = 0;
    // The input as the read services see it: its size, and its bytes when
    // they are held in memory (null when every read goes to the file).
    const uint8_t* inputBytes_ = nullptr;
    uint64_t inputSize_ = 0;
    // The bytes a read inside the file copies straight from, and how many:
    // inputBytes_ and inputSize_ while no read fault is set, else null and 0
    // (so that every read takes the slow way).
    const uint8_t* directInput_ = nullptr;
    uint64_t directSize_ = 0;
    // What the character service gives for codes 0-255 of one code page,
    // filled when the service is first called for that page.
    uint16_t byteCharacters_[256] = {};
    // The code page the table holds, with kByteCharactersFilled; 0 while empty.
    uint32_t byteCharactersKey_ = 0;
    static constexpr uint32_t kByteCharactersFilled = 0x10000;

    RecordStream records_;
    RecordSink sink_;
    RecordViewSink viewSink_;
    RecordView view_;
    Record sinkRecord_;
    uint64_t outputLimit_ = 0;
    uint64_t outputBytes_ = 0;

    std::map<const void*, uint16_t> live_;
    std::vector<MemoryEvent> memoryEvents_;
    ServiceCounts counts_;
    std::vector<uint16_t> characterCodes_;
    std::vector<std::string> violations_;
    Fault allocationFault_, readFault_, writeFault_;
    Fault getPositionFault_, setPositionFault_, skipFault_, misalignFault_;
    // The block calloc gave for each misaligned block handed out.
    std::map<const void*, void*> misalignedBases_;

    bool checks_ = false;
    // No test mode and no write fault: a write that breaks nothing needs no
    // other check.
    bool plainWrites_ = true;
    bool abortOnViolation_ = false;
    uint64_t recordBound_ = 0;  // writes the checks allow so far

    bool opened_ = false;   // WcvtDrvrInitFr was called
    bool closed_ = false;   // EndConversion was called
    int markedRange_ = -1;
    uint16_t openStatus_ = HOST_NOT_OPEN;
};

// Host characters as UTF-8, by the rule of host/utf8_text.h.
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace vwks::host
