#include "fuzz/harness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "display/date_format.h"
#include "display/serial_date.h"
#include "display/number_format.h"
#include "conversion/entry.h"
#include "driver/host_interface.h"
#include "driver/output_records.h"
#include "sheet/formula_cells.h"
#include "formula/kept_translations.h"
#include "formula/translator.h"
#include "host/conversion_checks.h"
#include "host/reference_host.h"
#include "settings/named_ranges.h"
#include "support/worksheet_builder.h"

#if defined(__SANITIZE_ADDRESS__)
#define VWKS_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VWKS_FUZZ_ASAN 1
#endif
#endif
#ifdef VWKS_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace vwks::fuzz {

namespace {

// ---- checks and input ---------------------------------------------------------------

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    __builtin_trap();
}

void Require(bool condition, const char* what) {
    if (!condition) Fail(what);
}

// The fuzzer's bytes, taken from the front; past the end every read gives 0.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    uint32_t Dword() { return Word() | uint32_t{Word()} << 16; }
    double Double() {
        uint8_t bytes[8];
        for (uint8_t& b : bytes) b = Byte();
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    std::vector<uint8_t> Rest() const {
        return {data_ + std::min(position_, size_), data_ + size_};
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// A buffer of size bytes with guard bytes on both sides, which are poisoned
// under AddressSanitizer and compared afterwards everywhere else.
class GuardedBuffer {
public:
    static constexpr size_t kGuard = 32;
    static constexpr uint8_t kGuardByte = 0x5A;

    explicit GuardedBuffer(size_t size, uint8_t fill = 0)
        : size_(size), bytes_(kGuard + size + kGuard, kGuardByte) {
        std::memset(Data(), fill, size_);
        Poison(true);
    }
    ~GuardedBuffer() { Poison(false); }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    uint8_t* Data() { return bytes_.data() + kGuard; }
    size_t Size() const { return size_; }
    bool Intact() {
        Poison(false);
        bool intact = true;
        for (size_t i = 0; i < kGuard; ++i) {
            if (bytes_[i] != kGuardByte || bytes_[kGuard + size_ + i] != kGuardByte) intact = false;
        }
        Poison(true);
        return intact;
    }

private:
    void Poison(bool poison) {
#ifdef VWKS_FUZZ_ASAN
        if (poison) {
            ASAN_POISON_MEMORY_REGION(bytes_.data(), kGuard);
            ASAN_POISON_MEMORY_REGION(Data() + size_, kGuard);
        } else {
            ASAN_UNPOISON_MEMORY_REGION(bytes_.data(), kGuard);
            ASAN_UNPOISON_MEMORY_REGION(Data() + size_, kGuard);
        }
#else
        (void)poison;
#endif
    }

    size_t size_;
    std::vector<uint8_t> bytes_;
};

host::HostSettings LinkedSettings(uint16_t formatId, uint16_t codePage, uint32_t optionWord) {
    host::HostSettings settings;
    settings.formatId = formatId;
    settings.codePage = codePage;
    settings.optionWord = optionWord;
    settings.entry = &WcvtDrvrInitFr;
    return settings;
}

// The format id a file's own version word asks for.
uint16_t FormatIdOf(const std::vector<uint8_t>& file) {
    const bool version2 = file.size() >= 6 && file[4] == 0x21 && file[5] == 0x51;
    return version2 ? FORMAT_ID_V2 : FORMAT_ID_V1_A;
}

// Records written after a failed write: the conversion ends with the page in
// which the write failed, so at most that page's table end may follow, and
// nothing after it.
struct WriteWatch {
    host::Conversion* conversion = nullptr;
    uint32_t written = 0;        // writes the host accepted
    bool endedAfterFailure = false;
    uint64_t hash = 14695981039346656037ull;  // of every record accepted

    uint16_t Accept(const host::Record& record) {
        const bool failedBefore = conversion->Counts().writes - 1 != written;
        ++written;
        auto mix = [this](uint64_t word) {
            hash = (hash ^ word) * 1099511628211ull;
            hash ^= hash >> 29;
        };
        mix(uint64_t{record.kind} | uint64_t{record.subkind} << 8 | uint64_t{record.count} << 16 |
            uint64_t{record.data.size()} << 32);
        const uint8_t* bytes = record.data.data();
        const size_t size = record.data.size();
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            mix(word);
        }
        for (; i < size; ++i) mix(bytes[i]);
        if (failedBefore) {
            Require(!endedAfterFailure, "a write follows the table end after a failed write");
            if (record.kind == OUT_TABLE_ITEM && record.subkind == SUB_TABLE_END)
                endedAfterFailure = true;
        }
        return 0;
    }
    bool Failed() const { return conversion->Counts().writes != written; }
};

std::unique_ptr<host::Conversion> CheckedConversion(std::vector<uint8_t> file,
                                                    host::HostSettings settings,
                                                    WriteWatch& watch) {
    auto conversion = std::make_unique<host::Conversion>(std::move(settings));
    conversion->EnableChecks(true);
    conversion->SetInputBytes(std::move(file));
    watch.conversion = conversion.get();
    conversion->SetRecordSink([&watch](const host::Record& record) { return watch.Accept(record); });
    return conversion;
}

// ---- a conversion held open for the targets that call filter operations -----------

// A version-1 worksheet A1..T100 with named ranges, opened and rebased as a
// conversion leaves it, so that the translator finds a named-range table and
// the date formatter a WorkArea, bindings and a date/time record. One is made
// for every input, so that the host's checks hold per input, and closed at
// its end.
class Workbench {
public:
    Workbench() {
        test::Worksheet ws(1);
        ws.Bof()
            .ActiveRange({0, 0}, {19, 99})
            .NamedRange("total", {2, 3}, {2, 3})
            .NamedRange("block", {0, 0}, {4, 9})
            .NamedRange("wide", {1, 1}, {19, 1})
            .Eof();
        conversion_ = CheckedConversion(ws.Data(), LinkedSettings(FORMAT_ID_V1_A, 437, 0x280),
                                        watch_);
        Require(conversion_->Open() == 0, "the workbench worksheet opens");
        Require(conversion_->MarkRange(0), "the workbench marks its active range");
        conversion_->Activate();
        ComputeExtent(*BoundWorkArea());
    }
    ~Workbench() { conversion_->Close(); }

    WorkArea& Wa() {
        conversion_->Activate();
        return *BoundWorkArea();
    }
    host::Conversion& Host() { return *conversion_; }

private:
    WriteWatch watch_;
    std::unique_ptr<host::Conversion> conversion_;
};

// ---- convert ------------------------------------------------------------------------------

// Code pages the convert target chooses from: single-byte pages, every page
// with lead bytes, and one the host's converter does not know.
constexpr uint16_t kCodePages[] = {437, 850, 1252, 932, 936, 949, 950, 9999};

// Positions of the extent a run may have. Every position is written, even
// after the output bound ends the conversion, so huge extents only make the
// fuzzer slow; the row limit is still reached with a few columns.
constexpr uint64_t kPositionBudget = 1u << 16;

enum FaultKind : uint8_t { kNoFault, kAllocation, kRead, kWrite, kOutputBound };

// What one conversion of a convert input did.
struct ConvertSummary {
    uint16_t openStatus = 0;
    uint16_t runStatus = 0;
    uint32_t writes = 0;
    uint64_t hash = 0;
    bool operator==(const ConvertSummary&) const = default;
};

// One convert input: the host's settings, the entry to mark, the fault.
struct ConvertCase {
    host::HostSettings settings;
    bool version2 = false;
    uint8_t mark = 0;
    uint8_t faultKind = kNoFault;
    host::Fault fault;
    std::vector<uint8_t> file;
};

ConvertSummary ConvertOnce(const ConvertCase& input) {
    WriteWatch watch;
    auto conversion = CheckedConversion(input.file, input.settings, watch);
    host::Conversion& c = *conversion;
    const uint32_t nth = input.fault.nth;
    switch (input.faultKind) {
        case kAllocation: c.FailAllocation(input.fault); break;
        case kRead: c.FailRead(input.fault); break;
        case kWrite: c.FailWrite(input.fault); break;
        case kOutputBound: c.SetOutputLimit(uint64_t{nth} * 16 + 1); break;
        default: break;
    }

    ConvertSummary summary;
    summary.openStatus = c.Open();
    const host::ServiceCounts afterOpen = c.Counts();
    if (watch.Failed()) Require(summary.openStatus != 0, "a failed write of the open is reported");
    if (input.faultKind == kAllocation && nth != 0 && afterOpen.allocations >= nth)
        Require(summary.openStatus != 0, "a refused block of the open is reported");
    if (input.faultKind == kRead && nth != 0 && afterOpen.reads >= nth)
        Require(summary.openStatus != 0, "a failed read of the open is reported");

    if (summary.openStatus == 0) {
        const std::vector<host::NamedRange> entries = c.NamedRanges();
        Require(!entries.empty(), "an accepted file publishes its active range");
        size_t selected = 0;
        if (input.mark != 0xFF) {
            selected = input.mark % entries.size();
            c.MarkRange(selected);
        }
        const bool withinBudget =
            entries[selected].ranges.empty() ||
            host::ExtentPositions(entries[selected].ranges.front(), input.version2) <= kPositionBudget;
        if (withinBudget) {
            summary.runStatus = input.mark == 0xFF ? c.CallEntry(c.RunEntry()) : c.Run();
            const host::ServiceCounts afterRun = c.Counts();
            if (watch.Failed())
                Require(summary.runStatus != 0, "a failed write of the conversion is reported");
            if (input.faultKind == kAllocation && nth != 0 && afterRun.allocations >= nth)
                Require(summary.runStatus != 0, "a refused block of the conversion is reported");
            if (input.faultKind == kRead && nth != 0 && afterRun.reads >= nth)
                Require(summary.runStatus != 0, "a failed read of the conversion is reported");
        }
    }
    c.Close();
    summary.writes = c.Counts().writes;
    summary.hash = watch.hash;
    return summary;
}

}  // namespace

int RunOpen(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    WriteWatch watch;
    auto conversion = CheckedConversion(file, LinkedSettings(FormatIdOf(file), 932, 0x280), watch);
    const uint16_t status = conversion->Open();
    const std::vector<host::NamedRange> entries = conversion->NamedRanges();
    if (status == 0) Require(!entries.empty(), "an accepted file publishes its active range");
    Require(!(watch.Failed()), "no write fails without a fault");
    conversion->Close();
    return 0;
}

// Prefix: format id (0: the file's own, 1: 836, 2: 837, 3: 838), code page,
// option bits (column limit in bits 0-1, formula mode in bit 7), the entry to
// mark (0xFF: none, the filter then takes entry 0 itself), fault kind, the
// call that fails (16 bits), and bit 0 of the last byte: every later call
// fails as well. The conversion runs twice and must do the same both times:
// nothing of one conversion may stay behind in the filter for the next.
int RunConvert(const uint8_t* data, size_t size) {
    if (size < kConvertPrefixSize) return 0;
    Input in(data, size);
    ConvertCase input;
    const uint8_t formatChoice = in.Byte() & 3;
    const uint16_t codePage = kCodePages[in.Byte() % std::size(kCodePages)];
    const uint8_t options = in.Byte();
    input.mark = in.Byte();
    input.faultKind = in.Byte() % 8;
    input.fault.nth = in.Word();
    input.fault.onward = (in.Byte() & 1) != 0;
    input.file = in.Rest();

    static constexpr uint16_t kFormatIds[] = {0, FORMAT_ID_V1_A, FORMAT_ID_V1_B, FORMAT_ID_V2};
    const uint16_t formatId = formatChoice == 0 ? FormatIdOf(input.file) : kFormatIds[formatChoice];
    const uint32_t optionWord = uint32_t{options & 3u} << 8 | (options & OPT_FORMULA_MODE);
    input.settings = LinkedSettings(formatId, codePage, optionWord);
    input.version2 = formatId == FORMAT_ID_V2;

    const ConvertSummary first = ConvertOnce(input);
    const ConvertSummary second = ConvertOnce(input);
    Require(first == second, "a second conversion of the same file does the same");
    return 0;
}

// Prefix: origin row and column, first row and column, row and column counts
// (16 bits each), then a byte whose bit 0 chooses a version-2 worksheet and a
// decimal character. The rest, up to the data buffer's capacity, is the
// formula data.
int RunFormula(const uint8_t* data, size_t size) {
    Input in(data, size);
    FormulaContext context{};
    context.originRow = in.Word();
    context.originCol = in.Word();
    context.firstRow = in.Word();
    context.firstCol = in.Word();
    context.rowCount = in.Word();
    context.colCount = in.Word();
    context.formatId = (in.Byte() & 1) != 0 ? FORMAT_ID_V2 : FORMAT_ID_V1_A;
    context.decimalChar = in.Byte();
    std::vector<uint8_t> formula = in.Rest();
    if (formula.size() > kFormulaDataCapacity) formula.resize(kFormulaDataCapacity);
    const auto length = static_cast<uint16_t>(formula.size());

    Workbench bench;
    bench.Wa();
    const NamedRangeTable names = PublishedNamedRanges();
    context.namedRanges = names.entries;
    context.namedRangeCount = names.count;
    struct Outcome {
        uint16_t length;
        uint16_t errors;
        std::vector<uint8_t> stream;
    };
    // The same data twice, the bytes after it 0x00 and then 0xFF: a read past
    // the data would make the two differ.
    auto translate = [&](uint8_t tail, GuardedBuffer& buffer) {
        GuardedBuffer scratch(kIntermediateLimit, tail);
        if (!formula.empty()) std::memcpy(buffer.Data(), formula.data(), formula.size());
        Outcome outcome{};
        outcome.length = TranslateFormula(buffer.Data(), length, scratch.Data(), context,
                                          &outcome.errors);
        Require(scratch.Intact(), "the translator stays inside its intermediate buffer");
        Require(outcome.length <= kFinalStreamLimit, "the token stream fits its limit");
        outcome.stream.assign(buffer.Data(), buffer.Data() + outcome.length);
        if (outcome.length != 0) Require(buffer.Data()[outcome.length] == 0, "the stream ends with 0");
        return outcome;
    };
    GuardedBuffer low(kFormulaDataCapacity, 0x00);
    GuardedBuffer high(kFormulaDataCapacity, 0xFF);
    const Outcome a = translate(0x00, low);
    const Outcome b = translate(0xFF, high);
    Require(low.Intact() && high.Intact(), "the translator stays inside the data buffer");
    Require(a.length == b.length && a.errors == b.errors && a.stream == b.stream,
            "the translation depends on nothing past the data it was given");

    // A kept translation gives what translating gives: the formula is kept,
    // then each of its words in turn is changed, and the changed formula is
    // taken through the kept one and translated afresh.
    if (length != 0 && length <= kKeptFormulaData) {
        for (uint16_t at = 0; at + 2u <= length; ++at) {
            for (const uint16_t change : {uint16_t{1}, uint16_t{0x8000}}) {
                std::vector<uint8_t> variant = formula;
                const auto word = static_cast<uint16_t>((variant[at] | variant[at + 1] << 8) ^ change);
                variant[at] = static_cast<uint8_t>(word);
                variant[at + 1] = static_cast<uint8_t>(word >> 8);
                KeptFormulas kept{};
                GuardedBuffer scratch(kFormulaWorkSize);
                GuardedBuffer keptData(kFormulaDataCapacity);
                std::memcpy(keptData.Data(), formula.data(), length);
                TranslateKeeping(kept, keptData.Data(), length, scratch.Data(), context);
                std::memcpy(keptData.Data(), variant.data(), length);
                const uint16_t taken =
                    TranslateKeeping(kept, keptData.Data(), length, scratch.Data(), context);
                GuardedBuffer freshData(kFormulaDataCapacity);
                std::memcpy(freshData.Data(), variant.data(), length);
                const uint16_t fresh = TranslateFormula(freshData.Data(), length, scratch.Data(), context);
                Require(scratch.Intact() && keptData.Intact() && freshData.Intact(),
                        "kept translations stay inside their buffers");
                const bool same =
                    fresh == 0 || std::memcmp(keptData.Data(), freshData.Data(), fresh + 1u) == 0;
                Require(taken == fresh && same, "a kept translation gives what translating gives");
            }
        }
    }

    if (a.length != 0) {
        GuardedBuffer text(kFormulaTextSize);
        RenderFormulaText(reinterpret_cast<char*>(text.Data()), text.Size(), low.Data(), a.length);
        Require(std::memchr(text.Data(), 0, text.Size()) != nullptr, "the formula text is ended");
        Require(text.Intact(), "the formula text stays inside its buffer");
    }
    return 0;
}

// Prefix: the value (8 bytes), the flags (32 bits), the separators (16
// bits) and the buffer size (16 bits, taken modulo 600).
int RunNumberFormat(const uint8_t* data, size_t size) {
    Input in(data, size);
    const double value = in.Double();
    const uint32_t flags = in.Dword();
    const uint16_t separators = in.Word();
    const size_t capacity = in.Word() % 600;

    // The whole text, in a buffer that holds every text.
    constexpr size_t kWhole = 512;
    GuardedBuffer whole(kWhole, 0xEE);
    char* wholeText = reinterpret_cast<char*>(whole.Data());
    const char* wholeEnd = FormatNumber(wholeText, kWhole, value, separators, flags);
    Require(whole.Intact(), "FormatNumber stays inside a 512-byte buffer");
    Require(wholeEnd >= wholeText && wholeEnd < wholeText + kWhole && *wholeEnd == 0,
            "FormatNumber returns its terminating 0");
    const size_t wholeLength = static_cast<size_t>(wholeEnd - wholeText);
    if (!std::isfinite(value)) Require(wholeLength == 0, "a non-finite value gives an empty text");

    GuardedBuffer cut(capacity, 0xEE);
    char* cutText = reinterpret_cast<char*>(cut.Data());
    const char* cutEnd = FormatNumber(cutText, capacity, value, separators, flags);
    Require(cut.Intact(), "FormatNumber stays inside the caller's buffer");
    if (capacity == 0) {
        Require(cutEnd == cutText, "a buffer of 0 bytes gets nothing");
        return 0;
    }
    Require(cutEnd >= cutText && cutEnd < cutText + capacity && *cutEnd == 0,
            "FormatNumber returns its terminating 0 inside the buffer");
    const size_t expected = std::min(wholeLength, capacity - 1);
    Require(static_cast<size_t>(cutEnd - cutText) == expected &&
                std::memcmp(cutText, wholeText, expected) == 0,
            "a smaller buffer gets the same text cut to its size");
    return 0;
}

// Prefix: the value (8 bytes) and the template index (taken modulo 9).
int RunDateFormat(const uint8_t* data, size_t size) {
    Input in(data, size);
    const double value = in.Double();
    const unsigned index = in.Byte() % kDateTemplateCount;

    constexpr uint8_t kUntouched = 0xCC;
    GuardedBuffer record(DATE_TIME_RECORD_SIZE, kUntouched);
    uint8_t* r = record.Data();
    const bool dated = SplitSerialDate(r, value);
    Require(record.Intact(), "the split stays inside the date/time record");
    if (dated) {
        Require(std::isfinite(value), "only a finite value has a date");
        Require(r[DT_MONTH] >= 1 && r[DT_MONTH] <= 12, "the month is 1-12");
        Require(r[DT_DAY] >= 1 && r[DT_DAY] <= 31, "the day is 1-31");
        Require(r[DT_WEEKDAY] <= 6, "the weekday is 0-6");
    }
    if (std::isfinite(value)) {
        Require(r[DT_HOUR] <= 23 && r[DT_MINUTE] <= 59 && r[DT_SECOND] <= 59,
                "the time of day is a clock time");
    } else {
        for (size_t i = 0; i < DATE_TIME_RECORD_SIZE; ++i)
            Require(r[i] == kUntouched, "a non-finite value leaves the record alone");
    }

    Workbench bench;
    std::vector<host::Record> texts;
    bench.Host().SetRecordSink([&texts](const host::Record& written) {
        texts.push_back(written);
        return uint16_t{0};
    });
    const uint32_t before = bench.Host().Counts().writes;
    FormatDateTime(bench.Wa(), value, DateTemplates[index]);
    Require(bench.Host().Counts().writes - before <= 1, "a date text is at most one record");
    // The table's own form of the template writes the same text.
    const size_t first = texts.size();
    FormatDateTimeAt(bench.Wa(), value, index);
    Require(texts.size() == 2 * first, "both forms of a template write as many records");
    for (size_t i = 0; i < first; ++i) {
        const host::Record& a = texts[i];
        const host::Record& b = texts[first + i];
        Require(a.kind == b.kind && a.count == b.count && a.data == b.data,
                "both forms of a template write the same text");
    }
    return 0;
}

}  // namespace vwks::fuzz
