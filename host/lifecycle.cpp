// The lifecycle of a conversion: the records handed to the filter, loading
// it, and its three entries (open, convert, close).
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/byte_fields.h"
#include "host/conversion_checks.h"
#include "host/file_input.h"
#include "host/host_services.h"
#include "host/output_guards.h"
#include "host/reference_host.h"

#ifndef VWKS_DEFAULT_FILTER_PATH
// A bare file name makes dlopen look in the loader's usual library directories.
#define VWKS_DEFAULT_FILTER_PATH "libvwksfilter.so"
#endif

namespace vwks::host {

namespace {

// A range list is read through its RANGE_LAST word, but never further than this.
constexpr size_t kMaxRangesPerEntry = 16;

// The month names of the date/time record.
constexpr const char16_t* kMonthNames[12] = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};

// Goes into the low part of each handle, so that two conversions in one process have different
// handles.
uint64_t gHandleCounter = 0;

}  // namespace

Conversion* Conversion::active_ = nullptr;

// The filter is given raw addresses of the records, so they must stay in place for as long as one
// of its entries may run.
Conversion::Conversion(HostSettings settings)
    : settings_(std::move(settings)), outputData_(kGuard + VWKS_OUTPUT_DATA_SIZE + kGuard, 0) {
    // The guard values are written before the guards are poisoned; afterwards AddressSanitizer
    // would report the write.
    std::memset(outputData_.data(), kOutputGuardByte, kGuard);
    std::memset(Data() + VWKS_OUTPUT_DATA_SIZE, kOutputGuardByte, kGuard);
    PoisonGuards(outputData_.data(), kGuard, VWKS_OUTPUT_DATA_SIZE, true);
    handle_ = 0x564B530000000000ULL | ++gHandleCounter;

    Store<uint8_t*>(driverBlock_, VWKS_DB_OUTPUT_RECORD, outputRecord_);
    Store<uint8_t*>(driverBlock_, VWKS_DB_DATE_TIME, dateTimeRecord_);
    Store<uint8_t*>(driverBlock_, VWKS_DB_FORMAT_RECORD, formatRecord_);
    Store<uint8_t*>(driverBlock_, VWKS_DB_OPTIONS, optionsRecord_);
    Store<uint8_t*>(driverBlock_, VWKS_DB_SERVICES, services_);
    Store<uint64_t>(driverBlock_, VWKS_DB_FILE_HANDLE, handle_);

    Store<uint16_t>(formatRecord_, VWKS_FMT_FORMAT_ID, settings_.formatId);
    Store<uint16_t>(formatRecord_, VWKS_FMT_CODE_PAGE, settings_.codePage);
    Store<uint32_t>(optionsRecord_, VWKS_OPT_OPTION_WORD, settings_.optionWord);
    Store<uint8_t*>(outputRecord_, VWKS_OR_DATA, Data());

    // The names are 8-byte pointers in a row, so March (m = 2) is 16 bytes past the first.
    for (size_t m = 0; m < 12; ++m)
        Store<const char16_t*>(dateTimeRecord_, VWKS_DT_MONTH_NAMES + 8 * m, kMonthNames[m]);

    Services::Install(services_);
}

// The order matters: the end entry runs while the library is still loaded and may release blocks,
// then the blocks left in live_ are freed, and only then is the library unloaded.
Conversion::~Conversion() {
    if (opened_ && !closed_) Close();
    for (auto& [block, size] : live_) {
        // A block listed in misalignedBases_ does not start where its allocation does, and free
        // accepts only the allocated address.
        auto base = misalignedBases_.find(block);
        std::free(base != misalignedBases_.end() ? base->second : const_cast<void*>(block));
    }
    live_.clear();
    misalignedBases_.clear();
    if (library_ != nullptr) dlclose(library_);
    if (active_ == this) active_ = nullptr;
    // The buffer's memory goes back to the allocator after this, so its guards must not stay
    // poisoned.
    PoisonGuards(outputData_.data(), kGuard, VWKS_OUTPUT_DATA_SIZE, false);
}

void Conversion::Activate() { active_ = this; }

// Without the abort option this returns to the caller, which must still pick its own status or go
// on.
void Conversion::Violation(std::string text) {
    if (abortOnViolation_) {
        std::fprintf(stderr, "reference host: %s\n", text.c_str());
        std::abort();
    }
    violations_.push_back(std::move(text));
}

std::string Conversion::DefaultFilterPath() { return VWKS_DEFAULT_FILTER_PATH; }

// Tries the entry from the settings first, then a linked filter, then the library. The result
// stays in initEntry_, so a later call does no work.
bool Conversion::LoadFilter() {
    if (initEntry_ != nullptr) return true;
    if (settings_.entry != nullptr) {
        initEntry_ = settings_.entry;
        return true;
    }
#ifdef VWKS_LINKED_FILTER
    // The filter is linked into the program; there is no library to load.
    initEntry_ = &WcvtDrvrInitFr;
    return true;
#endif
    const std::string path =
        settings_.filterPath.empty() ? DefaultFilterPath() : settings_.filterPath;
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a conversion.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        Violation(std::string("cannot load the filter: ") + dlerror());
        return false;
    }
    void* symbol = dlsym(library_, VWKS_ENTRY_SYMBOL);
    if (symbol == nullptr) {
        Violation("the filter has no WcvtDrvrInitFr");
        return false;
    }
    // The address is copied as bytes because C++ does not guarantee a cast from an object pointer
    // to a function pointer.
    std::memcpy(&initEntry_, &symbol, sizeof initEntry_);
    return true;
}

// Restoring the previous conversion lets one run inside another: if A is active while B's entry
// runs, A is active again afterwards.
uint16_t Conversion::CallFilter(EntryFunction entry) {
    Conversion* previous = active_;
    active_ = this;
    const uint16_t status = entry(driverBlock_);
    active_ = previous;
    return status;
}

uint16_t Conversion::CallEntry(EntryFunction entry) {
    if (entry == nullptr) return HOST_NOT_OPEN;
    return CallFilter(entry);
}

EntryFunction Conversion::RunEntry() const {
    return Load<EntryFunction>(formatRecord_, VWKS_FMT_RUN_ENTRY);
}

EntryFunction Conversion::EndEntry() const {
    return Load<EntryFunction>(formatRecord_, VWKS_FMT_END_ENTRY);
}

// The settings and the record that the filter sees must name the same page.
void Conversion::SetCodePage(uint16_t codePage) {
    settings_.codePage = codePage;
    Store<uint16_t>(formatRecord_, VWKS_FMT_CODE_PAGE, codePage);
}

uint16_t Conversion::Open() {
    if (opened_) return HOST_NOT_OPEN;
    if (!input_) return openStatus_ = HOST_NO_INPUT;
    if (!LoadFilter()) return openStatus_ = HOST_NO_FILTER;
    position_ = 0;
    // Set before the entry runs, so that Close calls the end entry even when the filter refuses
    // the open.
    opened_ = true;
    // Records may be written during the open entry itself, so a bound has to stand before the
    // call.
    if (checks_) recordBound_ = OpenRecordBound(InputSize());
    openStatus_ = CallFilter(initEntry_);
    if (checks_) CheckAfterOpen();
    return openStatus_;
}

std::vector<NamedRange> Conversion::NamedRanges() const {
    std::vector<NamedRange> entries;
    const uint8_t* table = Load<uint8_t*>(driverBlock_, VWKS_DB_NAMED_RANGES);
    const uint16_t count = Load<uint16_t>(driverBlock_, VWKS_DB_NAMED_RANGE_COUNT);
    if (table == nullptr) return entries;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* entry = table + VWKS_NR_ENTRY_SIZE * i;
        NamedRange range;
        if (const uint8_t* name = Load<uint8_t*>(entry, VWKS_NR_NAME); name != nullptr) {
            // A name that fills all its units needs no terminator; the loop limit ends it.
            for (size_t k = 0; k < VWKS_NR_NAME_UNITS; ++k) {
                const uint16_t unit = Load<uint16_t>(name, 2 * k);
                if (unit == 0) break;
                range.name.push_back(static_cast<char16_t>(unit));
            }
        }
        range.utf8 = Utf16ToUtf8(range.name);
        if (const uint8_t* bounds = Load<uint8_t*>(entry, VWKS_NR_BOUNDS); bounds != nullptr) {
            for (size_t k = 0; k < kMaxRangesPerEntry; ++k) {
                const uint8_t* words = bounds + VWKS_RANGE_BOUNDS_SIZE * k;
                RangeBounds b;
                b.firstRow = Load<uint16_t>(words, VWKS_RB_FIRST_ROW);
                b.firstCol = Load<uint16_t>(words, VWKS_RB_FIRST_COLUMN);
                b.firstPage = Load<uint16_t>(words, VWKS_RB_FIRST_PAGE);
                b.lastRow = Load<uint16_t>(words, VWKS_RB_LAST_ROW);
                b.lastCol = Load<uint16_t>(words, VWKS_RB_LAST_COLUMN);
                b.lastPageWord = Load<uint16_t>(words, VWKS_RB_LAST_PAGE_WORD);
                range.ranges.push_back(b);
                if (b.Last()) break;
            }
        }
        entries.push_back(std::move(range));
    }
    return entries;
}

// Sets the selected bit in the first range of the entry, in the table the filter reads, and keeps
// the other bits of the word.
bool Conversion::MarkRange(size_t index) {
    const uint8_t* table = Load<uint8_t*>(driverBlock_, VWKS_DB_NAMED_RANGES);
    const uint16_t count = Load<uint16_t>(driverBlock_, VWKS_DB_NAMED_RANGE_COUNT);
    if (table == nullptr || index >= count) return false;
    uint8_t* bounds = Load<uint8_t*>(table + VWKS_NR_ENTRY_SIZE * index, VWKS_NR_BOUNDS);
    if (bounds == nullptr) return false;
    const auto word = Load<uint16_t>(bounds, VWKS_RB_LAST_PAGE_WORD);
    Store<uint16_t>(bounds, VWKS_RB_LAST_PAGE_WORD, static_cast<uint16_t>(word | HOST_RANGE_SELECTED));
    markedRange_ = static_cast<int>(index);
    return true;
}

uint16_t Conversion::Run() {
    if (!opened_ || closed_) return HOST_NOT_OPEN;
    if (openStatus_ != 0) return openStatus_;
    bool marked = false;
    for (const NamedRange& entry : NamedRanges())
        if (!entry.ranges.empty() && entry.ranges.front().Selected()) marked = true;
    // Entry 0 is the default choice. An empty table makes MarkRange return false, and the run goes
    // on without a mark.
    if (!marked) MarkRange(0);
    const EntryFunction entry = RunEntry();
    if (entry == nullptr) return HOST_NOT_OPEN;
    return CallFilter(entry);
}

uint16_t Conversion::Close() {
    if (!opened_ || closed_) return 0;
    // Set before the end entry is called, so that a second Close or the destructor does not run it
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
    const uint16_t closed = Close();
    // The first failure wins; the status of the close counts only when open and run both gave 0.
    return status != 0 ? status : closed;
}

uint64_t Conversion::LiveBytes() const {
    uint64_t total = 0;
    for (const auto& [block, size] : live_) total += size;
    return total;
}

}  // namespace vwks::host
