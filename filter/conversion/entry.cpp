// The exported entry point and the close entry.
#include <cstring>

#include "conversion/entry.h"
#include "driver/failure.h"
#include "driver/host_interface.h"
#include "driver/pool.h"
#include "driver/reader.h"
#include "driver/record_opcodes.h"
#include "driver/status_codes.h"
#include "settings/header_pass.h"
#include "settings/named_ranges.h"
#include "conversion/run_conversion.h"
#include "sheet/sheet_driver.h"

namespace vwks {

// The WorkArea is one host block, whose size the allocate service takes as a
// 16-bit count.
static_assert(sizeof(WorkArea) <= 0xFFFF);

namespace {

constexpr uint32_t kVersion1Header = uint32_t{VERSION_1} << 16 | 2;
constexpr uint32_t kVersion2Header = uint32_t{VERSION_2} << 16 | 2;

// The level of a first record's length and version word under a host format
// id, or LEVEL_NONE when the combination is refused.
uint8_t IdentifyLevel(uint32_t header, uint16_t formatId) {
    if (header == kVersion1Header && (formatId == FORMAT_ID_V1_A || formatId == FORMAT_ID_V1_B))
        return LEVEL_VERSION_1;
    if (header == kVersion2Header && formatId == FORMAT_ID_V2) return LEVEL_VERSION_2;
    return LEVEL_NONE;
}

void SetInitialValues(WorkArea& wa) {
    const bool version2 = IsVersion2(wa);
    wa.defaultColumnWidth = version2 ? 12 : 9;
    // A version-1 sheet without a window record still has its default widths.
    std::memset(wa.columnWidths, static_cast<int>(wa.defaultColumnWidth), sizeof wa.columnWidths);
    wa.charUnit = 120;
    wa.pageWidthChars = 80;
    wa.gridLines = version2 ? 0 : 1;
    wa.currentColour = 0xFFFF;
    std::memset(wa.columnSpans, 1, sizeof wa.columnSpans);
}

// Frees every pool block and the WorkArea of the conversion still bound,
// through the bindings its open stored; variable, which the release service
// reads and nulls, holds the WorkArea. The binding is cleared after.
uint16_t ReleaseBoundConversion(void** variable) {
    WorkArea* wa = BoundWorkArea();
    if (wa == nullptr) return 0;
    PoolRelease(*wa);
    const uint16_t result = gBindings.release(variable, gBindings.workArea);
    gBindings.workArea = nullptr;
    return result;
}

uint16_t OpenFile(uint8_t* driverBlock) {
    // An open called again before its close: the first conversion's blocks
    // are given back first, with the services that handed them out.
    if (gBindings.workArea != nullptr) ReleaseBoundConversion(&gBindings.workArea);

    gBindings = Bindings{};
    gBindings.driverBlock = driverBlock;
    gBindings.outputRecord = LoadField<uint8_t*>(driverBlock, DB_OUTPUT_RECORD);
    gBindings.fileHandle = LoadField<uint64_t>(driverBlock, DB_FILE_HANDLE);
    uint8_t* services = LoadField<uint8_t*>(driverBlock, DB_SERVICES);
    gBindings.allocate = LoadField<AllocateFn>(services, HS_ALLOCATE);
    gBindings.release = LoadField<ReleaseFn>(services, HS_RELEASE);
    gBindings.getPosition = LoadField<GetPositionFn>(services, HS_GET_POSITION);
    gBindings.setPosition = LoadField<SetPositionFn>(services, HS_SET_POSITION);

    // The allocate service fills the binding itself.
    const uint16_t allocated =
        TakeHostBlock(&gBindings.workArea, static_cast<uint16_t>(sizeof(WorkArea)));
    if (allocated != 0) return allocated;
    WorkArea& wa = *BoundWorkArea();

    StoreField<void*>(driverBlock, DB_WORK_AREA, gBindings.workArea);
    uint8_t* format = FormatRecord();
    StoreField<EntryFn>(format, FMT_RUN_ENTRY, &RunConversion);
    StoreField<EntryFn>(format, FMT_END_ENTRY, &EndConversion);
    const uint16_t formatId = HostFormatId();

    const uint16_t opcode = ReadWord(wa);
    if (wa.reader.status != 0 || opcode != REC_BOF) return STATUS_BAD_FORMAT;

    const uint32_t header = ReadDword(wa);
    if (wa.reader.status != 0) return STATUS_BAD_FORMAT;
    const uint8_t level = IdentifyLevel(header, formatId);
    if (level == LEVEL_NONE) return STATUS_BAD_FORMAT;
    wa.level = level;

    SkipBytes(wa, -6);
    SetInitialValues(wa);

    RunHeaderPass(wa);
    if (wa.reader.status == STATUS_END_OF_DATA) wa.reader.status = 0;
    PublishNamedRanges(wa);
    // The first failed read or refused block fails the open, even when the
    // reads after it succeeded; a failed write of the header pass (margins,
    // orientation, header and footer) fails it when nothing else did.
    return EntryResult(wa, Entry::Open);
}

}  // namespace

extern "C" uint16_t EndConversion(uint8_t* driverBlock) {
    gBindings.driverBlock = driverBlock;
    gBindings.openStatus = 0;
    if (gBindings.workArea == nullptr) return 0;
    // The WorkArea goes back through the DriverBlock slot that holds it.
    return ReleaseBoundConversion(reinterpret_cast<void**>(driverBlock + DB_WORK_AREA));
}

}  // namespace vwks

extern "C" uint16_t WcvtDrvrInitFr(uint8_t* driverBlock) {
    const uint16_t status = vwks::OpenFile(driverBlock);
    vwks::gBindings.openStatus = status;
    return status;
}
