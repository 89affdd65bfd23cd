// The command's own count of what a worksheet file holds, taken by walking
// its records, to compare with what the filter converted: the cells with a
// value or a text in the converted range, and the named-range records.
//
// The filter reads each page's cells as the format orders them, column by
// column; a file stored otherwise, or with other records among its cells,
// converts only part of its cells, without a failure. The census finds the
// cells that did not arrive, so that no loss goes unsaid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vwks::api {

// The range a conversion was asked for, as the file numbers rows, columns
// and pages (from 0).
struct CensusExtent {
    int version = 1;                   // 1: one page, the page byte of a cell is not read
    uint32_t firstRow = 0, lastRow = 0;
    uint32_t firstCol = 0, lastCol = 0;  // as marked, before the column limit
    uint32_t firstPage = 0, lastPage = 0;
    unsigned columnLimit = 64;         // columns the conversion keeps from firstCol
    // The last column the conversion keeps.
    uint32_t LastKeptCol() const { return lastCol - firstCol >= columnLimit ? firstCol + columnLimit - 1 : lastCol; }
};

// A cell of the file: the table of the conversion it belongs to (from 0),
// its page, row and column on the sheet.
struct FileCell {
    uint32_t table = 0;
    uint32_t page = 0;
    uint32_t row = 0;
    uint32_t column = 0;
};

class CellCensus {
public:
    // Walks the file's records (framing: u16 opcode, u16 length, body) up to
    // its end record or its last whole record. None with the system's reason
    // when the file cannot be read.
    static std::optional<CellCensus> OfFile(const std::string& path, const CensusExtent& extent,
                                            std::string& error);
    // The same over bytes in memory.
    static CellCensus OfBytes(const uint8_t* data, size_t size, const CensusExtent& extent);

    // A cell the conversion wrote with a value, a text or a formula: table
    // from 0, row and column on the sheet.
    void Converted(size_t table, uint32_t row, uint32_t column);

    // Cells of the range in the columns the conversion keeps.
    size_t Cells() const { return kept_.size(); }
    // Those of them that no converted cell matched, in file order of table,
    // row and column; the first `most` of them.
    size_t LostCount() const;
    std::vector<FileCell> Lost(size_t most) const;
    // Cells of the range in the columns past the column limit.
    size_t DroppedCount() const { return dropped_.size(); }
    std::vector<FileCell> Dropped(size_t most) const;

    // Entries the file gives the named-range table: its active range, its
    // named ranges and its print range, in the order of their records.
    size_t NamedRanges() const { return names_.size(); }
    // The name of the nth of them as the file holds it (code-page bytes;
    // empty for the active range).
    const std::string& NamedRangeName(size_t n) const { return names_[n]; }

private:
    class Walk;
    explicit CellCensus(const CensusExtent& extent) : extent_(extent) {}
    static uint64_t Key(uint32_t table, uint32_t row, uint32_t column);
    void Sort();

    CensusExtent extent_;
    std::vector<FileCell> kept_;      // sorted by table, row, column
    std::vector<uint64_t> keys_;      // the keys of kept_
    std::vector<bool> matched_;
    std::vector<FileCell> dropped_;
    std::vector<std::string> names_;
};

}  // namespace vwks::api
