// Readers and writers of the column and row tables that the settings records
// fill and the table and cell output reads.
//
// The one convention, shared by both sides:
// - columnWidths and hiddenColumns are indexed by the file's column number
//   (0 to 63), never by position within the extent. A file column of 64 or
//   more has the default width and is never hidden.
// - rowHeights holds rowCount entries indexed by row - firstRow; a row outside
//   the extent (or with no table) has no height of its own and reads as 0.
//
// So an extent that does not start at A1 shows each column's and row's own
// settings. Callers index with the file's column and row, never with a
// position inside the table.
#pragma once

#include <cstdint>
#include <cstring>

#include "driver/work_area.h"

namespace vwks {

// Width in characters of a file column.
inline uint8_t ColumnWidthAt(const WorkArea& wa, uint32_t fileColumn) {
    if (fileColumn < static_cast<uint32_t>(kMaxColumns)) return wa.columnWidths[fileColumn];
    return static_cast<uint8_t>(wa.defaultColumnWidth);
}

// 1 when a file column is hidden, else 0.
inline uint8_t ColumnHiddenAt(const WorkArea& wa, uint32_t fileColumn) {
    if (fileColumn < static_cast<uint32_t>(kMaxColumns)) return wa.hiddenColumns[fileColumn];
    return 0;
}

// Height x 10 of a file row, 0 where the row has none of its own.
inline uint16_t RowHeightAt(const WorkArea& wa, uint32_t fileRow) {
    if (wa.rowHeights == nullptr || fileRow < wa.firstRow) return 0;
    const uint32_t index = fileRow - wa.firstRow;
    if (index >= wa.rowCount) return 0;
    uint16_t height;
    std::memcpy(&height, wa.rowHeights + 2 * index, sizeof height);
    return height;
}

// Stores the height x 10 of a file row; rows outside the extent are dropped.
inline void StoreRowHeight(WorkArea& wa, uint32_t fileRow, uint16_t height) {
    if (wa.rowHeights == nullptr || fileRow < wa.firstRow) return;
    const uint32_t index = fileRow - wa.firstRow;
    if (index >= wa.rowCount) return;
    std::memcpy(wa.rowHeights + 2 * index, &height, sizeof height);
}

}  // namespace vwks
