#include "settings/named_ranges.h"

#include <algorithm>

#include "driver/double_byte.h"
#include "driver/host_interface.h"
#include "driver/pool.h"
#include "driver/reader.h"

namespace vwks {

namespace {

// Entries of the block list, active range included. 4095 entries of 16 bytes
// are the largest named-range table one pool block can carry.
constexpr uint16_t kMaxBlocks = 4095;

constexpr uint32_t kNamedRangeEntrySize = 16;
constexpr uint32_t kNameBufferSize = 34;  // 16 host characters and a zero 17th
constexpr uint32_t kRangeBoundsSize = 12;
constexpr uint32_t kNameLength = 16;
constexpr uint8_t kLongestName = 15;
constexpr uint8_t kNoPrintRange = 0xFF;
constexpr uint16_t kWholeActiveRange = 0xFFFF;

// The extent keeps at most this many rows, so that its row-height table
// (two bytes a row) always fits one pool block.
constexpr uint32_t kMaxExtentRows = 32760;

// Words of a RangeBounds, little-endian u16 each.
enum RangeWord : size_t {
    RB_FIRST_ROW = 0,
    RB_FIRST_COL = 2,
    RB_FIRST_PAGE = 4,
    RB_LAST_ROW = 6,
    RB_LAST_COL = 8,
    RB_LAST_PAGE = 10,
};

// Page word of a block's last corner: the page in bits 0-8 and RANGE_LAST.
// Flag bits that the file carries are dropped, so only the host selects.
uint16_t LastPageWord(uint16_t filePage) {
    return static_cast<uint16_t>((filePage & RANGE_PAGE_MASK) | RANGE_LAST);
}

BlockEntry* TakeBlockEntry(WorkArea& wa) {
    return reinterpret_cast<BlockEntry*>(PoolTake(wa, sizeof(BlockEntry)));
}

// The list always begins with the active range's entry; a block record met
// before any active range creates it with zero corners.
bool EnsureActiveEntry(WorkArea& wa) {
    if (wa.blockFirst != nullptr) return true;
    BlockEntry* entry = TakeBlockEntry(wa);
    if (entry == nullptr) return false;
    entry->last.page = RANGE_LAST;
    wa.blockFirst = entry;
    wa.blockCurrent = entry;
    wa.blockCount = 1;
    return true;
}

// Takes a new entry and links it after the newest one; null when the list is
// full or the pool refuses.
BlockEntry* AppendBlockEntry(WorkArea& wa) {
    if (!EnsureActiveEntry(wa) || wa.blockCount >= kMaxBlocks) return nullptr;
    BlockEntry* entry = TakeBlockEntry(wa);
    if (entry == nullptr) return nullptr;
    wa.blockCurrent->link = entry;
    wa.blockCurrent = entry;
    wa.blockCount = static_cast<uint16_t>(wa.blockCount + 1);
    return entry;
}

CellAddress ReadAddress(WorkArea& wa) {
    CellAddress address{};
    ReadCellAddress(wa, address);
    return address;
}

// Fills the 16 host characters of a name buffer from a block's name bytes.
// The walk never reads past the 16 name bytes: a lead byte in the last byte,
// or one followed by 0, gives lead x 256 and ends the name.
void PublishName(const uint8_t (&name)[kNameLength], uint8_t* buffer) {
    const uint16_t codePage = HostCodePage();
    uint32_t length = 0;
    while (length < kNameLength && name[length] != 0) ++length;
    uint32_t index = 0;
    for (uint32_t position = 0; position < kNameLength; ++position) {
        uint16_t character = 0;
        if (index < length)
            character = HostCharacter(AssembleCharacter(codePage, name, length, index));
        StoreField<uint16_t>(buffer, 2 * position, character);
    }
}

void PublishBounds(const BlockEntry& block, uint8_t* bounds) {
    StoreField<uint16_t>(bounds, RB_FIRST_ROW, block.first.row);
    StoreField<uint16_t>(bounds, RB_FIRST_COL, block.first.column);
    StoreField<uint16_t>(bounds, RB_FIRST_PAGE, block.first.page);
    StoreField<uint16_t>(bounds, RB_LAST_ROW, block.last.row);
    StoreField<uint16_t>(bounds, RB_LAST_COL, block.last.column);
    StoreField<uint16_t>(bounds, RB_LAST_PAGE, block.last.page);
}

uint8_t* EntryRange(uint8_t* table, uint32_t j) {
    return LoadField<uint8_t*>(table, j * kNamedRangeEntrySize + 8);
}

uint16_t Word(const uint8_t* bounds, size_t offset) { return LoadField<uint16_t>(bounds, offset); }

// Columns the host converts, from bits 8-9 of its option word.
uint32_t ColumnLimit() {
    switch (HostOptionWord() & OPT_COLUMN_LIMIT_MASK) {
        case 0x100:
            return 50;
        case 0x200:
            return 64;
        default:
            return 32;
    }
}

// Rebases one range to the extent in place; false when it does not lie wholly
// inside. Each word is changed in turn and the first failed test ends it, the
// words already changed staying changed. Every list the filter builds holds
// one range, so exactly one range is rebased.
bool RebaseRange(const WorkArea& wa, uint8_t* bounds) {
    auto rebase = [bounds](size_t offset, uint16_t origin) {
        const auto value = static_cast<uint16_t>(Word(bounds, offset) - origin);
        StoreField<uint16_t>(bounds, offset, value);
        return value;
    };
    if (static_cast<int16_t>(rebase(RB_FIRST_ROW, wa.firstRow)) < 0) return false;
    if (static_cast<int16_t>(rebase(RB_FIRST_COL, wa.firstCol)) < 0) return false;
    if (static_cast<int16_t>(rebase(RB_FIRST_PAGE, wa.firstPage)) < 0) return false;
    if (rebase(RB_LAST_ROW, wa.firstRow) >= wa.rowCount) return false;
    if (rebase(RB_LAST_COL, wa.firstCol) >= wa.colCount) return false;
    if ((rebase(RB_LAST_PAGE, wa.firstPage) & RANGE_PAGE_MASK) >= wa.pageCount) return false;
    return true;
}

// The print-title rows once the extent is known: the rows from the extent's
// first row through the last title row, for titles that start at or above
// the extent's first row and end inside it.
void DeriveTitleRows(WorkArea& wa) {
    wa.titleRows = 0;
    if (wa.hasTitles == 0) return;
    const uint16_t first = wa.titleFirst.row;
    const uint16_t last = wa.titleLast.row;
    if (first <= wa.firstRow && wa.firstRow <= last && last <= wa.lastRow)
        wa.titleRows = static_cast<uint8_t>(last - wa.firstRow + 1);
}

}  // namespace

void ReadActiveRange(WorkArea& wa) {
    wa.activeFirst = ReadAddress(wa);
    wa.activeLast = ReadAddress(wa);
    wa.activeLast.page &= RANGE_PAGE_MASK;
    // A second active range overwrites the first: the list keeps one head.
    if (!EnsureActiveEntry(wa)) return;
    BlockEntry* entry = wa.blockFirst;
    entry->name[0] = 0;
    entry->first = wa.activeFirst;
    CellAddress last = wa.activeLast;
    last.page = LastPageWord(last.page);
    entry->last = last;
}

void ReadNamedRange(WorkArea& wa) {
    BlockEntry* entry = AppendBlockEntry(wa);
    if (entry == nullptr) return;
    // The name field is 16 bytes: a length byte and at most 15 name bytes.
    const uint8_t length = std::min(ReadByte(wa), kLongestName);
    ReadBytes(wa, entry->name, length);
    SkipBytes(wa, kLongestName - length);
    CellAddress first = ReadAddress(wa);
    CellAddress last = ReadAddress(wa);
    if (IsVersion2(wa)) {
        ReadByte(wa);
        const uint8_t scope = ReadByte(wa);
        if (scope != 0) {
            // The name covers whole pages of the active range.
            first.row = wa.activeFirst.row;
            first.column = wa.activeFirst.column;
            last.row = wa.activeLast.row;
            last.column = wa.activeLast.column;
            if (scope == 1 && last.page == kWholeActiveRange) last.page = first.page;
        }
    }
    last.page = LastPageWord(last.page);
    entry->first = first;
    entry->last = last;
}

void ReadPrintRange(WorkArea& wa) {
    if (ReadByte(wa) == kNoPrintRange) return;
    SkipBytes(wa, -1);
    BlockEntry* entry = AppendBlockEntry(wa);
    if (entry == nullptr) return;
    static constexpr char kPrintRangeName[] = "<Print Range>";
    HostCopyBytes(entry->name, kPrintRangeName, sizeof kPrintRangeName - 1);
    CellAddress first = ReadAddress(wa);
    CellAddress last = ReadAddress(wa);
    last.page = LastPageWord(last.page);
    entry->first = first;
    entry->last = last;
}

void PublishNamedRanges(WorkArea& wa) {
    uint8_t* driverBlock = gBindings.driverBlock;
    StoreField<uint8_t*>(driverBlock, DB_NAMED_RANGES, nullptr);
    StoreField<uint16_t>(driverBlock, DB_NAMED_RANGE_COUNT, 0);
    if (!EnsureActiveEntry(wa)) return;
    wa.blockCurrent = wa.blockFirst;

    uint8_t* table = PoolTake(wa, uint32_t{wa.blockCount} * kNamedRangeEntrySize);
    if (table == nullptr) return;
    StoreField<uint8_t*>(driverBlock, DB_NAMED_RANGES, table);

    // Only entries whose name and range were both obtained are published.
    uint16_t published = 0;
    const BlockEntry* block = wa.blockFirst;
    while (block != nullptr && published < wa.blockCount) {
        uint8_t* name = PoolTake(wa, kNameBufferSize);
        if (name == nullptr) break;
        uint8_t* bounds = PoolTake(wa, kRangeBoundsSize);
        if (bounds == nullptr) break;
        PublishName(block->name, name);
        PublishBounds(*block, bounds);
        const uint32_t place = uint32_t{published} * kNamedRangeEntrySize;
        StoreField<uint8_t*>(table, place, name);
        StoreField<uint8_t*>(table, place + 8, bounds);
        ++published;
        block = block->link;
        if (block != nullptr) wa.blockCurrent = const_cast<BlockEntry*>(block);
    }
    StoreField<uint16_t>(driverBlock, DB_NAMED_RANGE_COUNT, published);
}

NamedRangeTable PublishedNamedRanges() {
    // Only a conversion between its open and its close has a table.
    if (BoundWorkArea() == nullptr) return {nullptr, 0};
    const uint8_t* driverBlock = gBindings.driverBlock;
    const uint8_t* table = LoadField<const uint8_t*>(driverBlock, DB_NAMED_RANGES);
    if (table == nullptr) return {nullptr, 0};
    return {table, LoadField<uint16_t>(driverBlock, DB_NAMED_RANGE_COUNT)};
}

void ComputeExtent(WorkArea& wa) {
    uint8_t* driverBlock = gBindings.driverBlock;
    uint8_t* table = LoadField<uint8_t*>(driverBlock, DB_NAMED_RANGES);
    const uint16_t count =
        table != nullptr ? LoadField<uint16_t>(driverBlock, DB_NAMED_RANGE_COUNT) : uint16_t{0};

    // The selected range: the first entry the host marked, else entry 0, the
    // active range. Without a published table the active range is used.
    uint16_t first[3];
    uint16_t last[3];
    if (count != 0) {
        const uint8_t* active = EntryRange(table, 0);
        wa.reader.cellRow = Word(active, RB_FIRST_ROW);
        wa.reader.cellCol = Word(active, RB_FIRST_COL);
        wa.reader.cellPage = Word(active, RB_FIRST_PAGE);
        uint32_t selected = 0;
        for (uint32_t j = 0; j < count; ++j) {
            if ((Word(EntryRange(table, j), RB_LAST_PAGE) & RANGE_SELECTED) != 0) {
                selected = j;
                break;
            }
        }
        const uint8_t* range = EntryRange(table, selected);
        first[0] = Word(range, RB_FIRST_ROW);
        first[1] = Word(range, RB_FIRST_COL);
        first[2] = Word(range, RB_FIRST_PAGE);
        last[0] = Word(range, RB_LAST_ROW);
        last[1] = Word(range, RB_LAST_COL);
        last[2] = Word(range, RB_LAST_PAGE);
    } else {
        wa.reader.cellRow = wa.activeFirst.row;
        wa.reader.cellCol = wa.activeFirst.column;
        wa.reader.cellPage = wa.activeFirst.page;
        first[0] = wa.activeFirst.row;
        first[1] = wa.activeFirst.column;
        first[2] = wa.activeFirst.page;
        last[0] = wa.activeLast.row;
        last[1] = wa.activeLast.column;
        last[2] = wa.activeLast.page;
    }
    first[2] &= RANGE_PAGE_MASK;
    last[2] &= RANGE_PAGE_MASK;

    // Each axis runs from the smaller corner to the larger, so an inverted
    // range gives the same extent as its ordered form.
    wa.firstRow = std::min(first[0], last[0]);
    wa.lastRow = std::max(first[0], last[0]);
    wa.firstCol = std::min(first[1], last[1]);
    wa.lastCol = std::max(first[1], last[1]);
    wa.firstPage = std::min(first[2], last[2]);
    wa.lastPage = std::max(first[2], last[2]);

    // Pages are clipped to the active range.
    const uint16_t activePage = wa.activeLast.page & RANGE_PAGE_MASK;
    if (activePage < wa.firstPage) wa.firstPage = activePage;
    if (activePage < wa.lastPage) wa.lastPage = activePage;

    // Columns are clipped to the host's limit, rows to what the row-height
    // table can hold. Sums are formed in 32 bits, so no bound wraps.
    const uint32_t columnLimit = ColumnLimit();
    if (uint32_t{wa.firstCol} + (columnLimit - 1) < wa.lastCol)
        wa.lastCol = static_cast<uint16_t>(wa.firstCol + (columnLimit - 1));
    if (uint32_t{wa.lastRow} - wa.firstRow >= kMaxExtentRows)
        wa.lastRow = static_cast<uint16_t>(wa.firstRow + (kMaxExtentRows - 1));

    wa.pageCount = static_cast<uint16_t>(wa.lastPage - wa.firstPage + 1);
    wa.rowCount = static_cast<uint16_t>(wa.lastRow - wa.firstRow + 1);
    wa.colCount = static_cast<uint16_t>(wa.lastCol - wa.firstCol + 1);
    DeriveTitleRows(wa);

    // A refused row-height table leaves status nonzero, and the conversion
    // ends before anything reads or clears the table; the named ranges are
    // rebased all the same.
    wa.rowHeights = PoolTake(wa, uint32_t{wa.rowCount} * 2);

    // Rebase: entry 0 stays in place and is never counted; the named ranges
    // and the print range that lie inside the extent move down to 1..k.
    uint16_t kept = 0;
    for (uint32_t j = 0; j < count; ++j) {
        const bool inside = RebaseRange(wa, EntryRange(table, j));
        if (!inside || j == 0) continue;
        ++kept;
        if (kept < j) {
            const uint8_t* from = table + j * kNamedRangeEntrySize;
            uint8_t* to = table + uint32_t{kept} * kNamedRangeEntrySize;
            StoreField<uint8_t*>(to, 0, LoadField<uint8_t*>(from, 0));
            StoreField<uint8_t*>(to, 8, LoadField<uint8_t*>(from, 8));
        }
    }
    if (table != nullptr) StoreField<uint16_t>(driverBlock, DB_NAMED_RANGE_COUNT, kept);
}

}  // namespace vwks
