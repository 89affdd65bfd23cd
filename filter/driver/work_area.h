// The converter's single state record and the small records it holds.
//
// One WorkArea exists per conversion. The host's allocate service hands it
// over zero-filled at open; every operation of the filter is a free function
// over it. Records that live in pool memory (BlockEntry, FontEntry,
// StyleEntry) are byte-packed: the pool hands out unaligned pieces.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vwks {

// Row, column and page of a cell, as 16-bit words in this order.
struct CellAddress {
    uint16_t row;
    uint16_t column;
    uint16_t page;
};

// Page word flags of a block's last corner (pages themselves use bits 0-8).
inline constexpr uint16_t RANGE_PAGE_MASK = 0x01FF;
inline constexpr uint16_t RANGE_SELECTED = 0x4000;
inline constexpr uint16_t RANGE_LAST = 0x8000;

// One block of the worksheet (active range, named range or print range),
// 36 bytes in the pool; the list is linked newest last. The link has an
// eight-byte slot on every build, so a 32-bit build takes the same pool bytes.
struct __attribute__((packed)) BlockEntry {
    uint8_t name[16];
    CellAddress first;
    CellAddress last;
    union {
        BlockEntry* link;
        uint64_t linkSlot;
    };
};
static_assert(sizeof(BlockEntry) == 36);

// One font, 40 bytes in the pool.
struct __attribute__((packed)) FontEntry {
    uint16_t fontSize;
    uint16_t fontColour;
    uint8_t faceName[36];
};
static_assert(sizeof(FontEntry) == 40);

// One version-2 style, 13 bytes in the pool (the last four are unused).
struct __attribute__((packed)) StyleEntry {
    uint16_t styleId;
    uint8_t spanCount;
    uint8_t edgeLines;
    uint8_t alignment;
    uint8_t shading;
    uint8_t formatByte;
    uint16_t fontIndex;
    uint8_t reserved[4];
};
static_assert(sizeof(StyleEntry) == 13);

// A column's place in the page's run of cell or attribute records.
struct ColumnCursor {
    uint32_t position;  // header position of the record it stands on; 0 = none
    uint16_t row;
    uint16_t opcode;    // opcode of that record when the cursor was set from it; 0 = not known
    uint16_t length;    // body length in that record's header, known with opcode
    uint16_t style;     // version 2: the style word after that cell header, with styleKnown
    uint8_t placeKnown; // the cell header after the record header was read whole: format, page
    uint8_t format;     // format byte of that cell header (version 1)
    uint8_t page;       // page of that cell header
    uint8_t styleKnown; // version 2: the style word was read whole after the place
};

// What the row start reads of one position of the row, for the output of
// the row and its cells: whether a cell record stands there and the fields
// that decide its spans and its attributes.
struct RowPlanEntry {
    uint16_t opcode;       // the cell record at the position, 0 for none
    uint8_t formatByte;    // version 1: the format byte of its cell header
    uint8_t spanCount;     // version 2: spanCount of the cell's style as the row start resolved it
    uint16_t styleId;      // version 2: the style word after the cell header
    uint16_t styleIndex;   // version 2: the first style with styleId, styleCount for none
    int32_t labelLength;   // a label's body bytes after its cell header (and style word)
    uint32_t attributes;   // CellAttributes: version 1 from the attribute records, version 2
                           // of the cell's style as the row start resolved it
};

inline constexpr int kMaxColumns = 64;
inline constexpr uint32_t kCellLookCount = 16;
inline constexpr size_t kFormulaBufferSize = 1024;
inline constexpr size_t kFormulaTextSize = 1024;
inline constexpr size_t kFormulaWorkSize = 1024;
inline constexpr size_t kShownTextSize = 1024;
// The version-1 hidden-column map: one bit per column, 256 columns.
inline constexpr size_t kHiddenColumnMapBytes = 32;

// Bytes that belong to one call at a time and hold nothing from one call to
// the next, so their uses share them. Each member names the one call that
// uses it; a call that uses a member calls nothing that uses another.
union CallScratch {
    // ReadHiddenColumns: the map as read, while it is decoded.
    uint8_t hiddenColumnMap[kHiddenColumnMapBytes];
    // TranslateFormula (from ConvertFormulaCell): its intermediate stream.
    uint8_t formulaWork[kFormulaWorkSize];
    // ShowValue: the number text FormatNumber writes and EmitText then sends.
    char shownText[kShownTextSize];
};

// Translations of short formulas kept for the formula cells after them: a
// formula copied along a row or down a column has the same data in every
// cell, and without named ranges its translation differs by origin only in
// whether its relative addresses stay inside the extent. A formula that
// names a fixed cell down a column differs from cell to cell in that
// address alone, which the kept stream takes in its place.
inline constexpr size_t kKeptFormulaCount = 4;
inline constexpr size_t kKeptFormulaData = 48;     // formula data bytes a kept one may have
inline constexpr size_t kKeptFormulaStream = 112;  // token stream bytes a kept one may have

inline constexpr size_t kKeptAbsoluteWords = 8;  // absolute address words a kept one may replace

// An absolute address word of a kept formula: its first byte in the data and
// in the stream, and whether it is a row word.
struct KeptAddressWord {
    uint8_t dataAt;
    uint8_t streamAt;
    uint8_t isRow;
};

struct KeptFormula {
    // What it was translated from, the origin aside, as KeptFormulaKeys
    // packs it: the extent, and the data length, format id and decimal
    // character. A formKey of 0 keeps nothing (a kept one has data).
    uint64_t extentKey;
    uint64_t formKey;
    uint16_t streamLength;
    uint8_t absoluteCount;
    uint32_t lastUse;  // the KeptFormulas clock when it was last kept or taken
    // The origins for which the stream holds: rows rowLow-rowHigh, columns
    // colLow-colHigh.
    int32_t rowLow;
    int32_t rowHigh;
    int32_t colLow;
    int32_t colHigh;
    // Its absolute address words: data that differs in these alone takes
    // the stream with the words written anew.
    KeptAddressWord absoluteWords[kKeptAbsoluteWords];
    uint8_t data[kKeptFormulaData];
    // 0xFF for each byte of data that other data must match: 0 at the bytes
    // of the absolute words and past the data's length.
    uint8_t matchMask[kKeptFormulaData];
    uint8_t stream[kKeptFormulaStream];
};

struct KeptFormulas {
    KeptFormula entries[kKeptFormulaCount];
    uint32_t clock;  // counts the translations kept or taken; a new one replaces the least recent
};

// The cell being converted: its header as the walk established it, and what
// its handler gathers for the cell record, which EmitCell writes and clears.
struct CellInProgress {
    uint8_t formatByte;         // version 1: the format byte of the cell header
    uint8_t inExtent;           // the cell header places the cell inside the extent
    uint8_t bodyGrouped;        // a label whose body the walk left to be read in groups of four
    uint8_t bodyLead;           // then: bytes of the cell header the file stands before the body
    uint16_t formatWord;        // the host format word of the cell
    uint16_t cellFlags;         // CF_* bits
    uint16_t valueBlockLength;  // bytes of formulaBuffer that form the cell's value block
    uint16_t styleWord;         // version 2: the cell's style word, when styleKept
    uint8_t styleKept;          // version 2: the walk went past the style word and kept it
    double numberValue;         // the value, as read and then as shown
};

// Clears what a handler gathered for the cell record (its flags and value
// block): once the record is written, or when the cell is left unwritten, so
// the next cell starts with none of it.
inline void ClearCellOutput(CellInProgress& cell) {
    cell.cellFlags = 0;
    cell.valueBlockLength = 0;
}

// The edge and shading fields of a cell record, kept for the cells after it
// with the same key: the same attributes at the same kind of place.
struct CellLook {
    uint32_t key;        // what they were made from (table_output.cpp); 0 = nothing yet
    uint8_t flags;       // the record's edge and shading flags
    uint8_t lineStyles;  // the bits of lineStylesSent its edges need
    uint8_t fields[32];  // the record's bytes from its shading to its bottom edge's code
};

// The output position: the row, column and page of the next cell record.
// The column passes the extent's last column once a row is full.
struct OutputPosition {
    uint16_t row;
    uint16_t column;
    uint16_t page;
};

// The record reader's state: the record being read, the place of the last
// cell header read, and the failures the reader keeps. Only the reader
// (driver/reader.cpp) writes recOffset and recRemaining.
struct ReaderState {
    uint16_t status;        // latest read status or a handler's code; nonzero ends loops
    uint16_t recType;       // opcode of the current record
    int32_t recOffset;      // bytes consumed since the current header, header included
    int32_t recRemaining;   // body bytes not yet consumed; negative after an over-read
    uint32_t recPosition;   // header position a pass returns to
    uint16_t cellRow, cellCol, cellPage;  // place of the last cell header read
    uint8_t recordReadFailed;  // a read of the current record failed: its rest is never skipped backwards
    uint8_t positionLost;      // a position or skip service failed: nothing is read until a seek succeeds
    uint16_t readFailure;      // first failed read, position service or pool request, returned at the end
    uint8_t positionKnown;     // every read, skip and position service since a set-position or
                               // get-position succeeded: the file stands at positionBase + recOffset
    uint32_t positionBase;     // the host's file position less recOffset, while positionKnown
    // The header that UnreadRecordHeader left to be read again, when it was
    // read whole at a known position: where it stands and its body length
    // (-1: none), for TakeUnreadHeader.
    uint32_t unreadAt;
    int32_t unreadLength;
    // A cell record's start (header, format byte and place) that
    // LeaveCellStart left for TakeLeftCellStart: where its header stands,
    // the body bytes it left, its format byte and its place.
    uint8_t cellStartLeft;
    uint8_t leftFormat;
    uint32_t leftAt;
    int32_t leftRemaining;
    uint32_t leftPlace;
};

// Values of WorkArea::level.
inline constexpr uint8_t LEVEL_NONE = 0;       // the file is not identified
inline constexpr uint8_t LEVEL_VERSION_1 = 1;  // a version-1 worksheet
inline constexpr uint8_t LEVEL_VERSION_2 = 4;  // a version-2 worksheet

struct WorkArea {
    // ---- entry and format detection --------------------------------------
    uint8_t level;  // 1: version-1 worksheet, 4: version-2 worksheet, 0: not identified

    // ---- record reader ----------------------------------------------------
    ReaderState reader;

    // ---- pool --------------------------------------------------------------
    uint8_t* poolNext;
    void* poolChain;  // newest block; the host's allocate and release are given its address
    uint16_t poolLeft;

    // ---- output emitter ----------------------------------------------------
    uint16_t outputStatus;   // first nonzero write result, kept until the conversion ends

    // ---- blocks, named ranges and the extent -------------------------------
    BlockEntry* blockFirst;
    BlockEntry* blockCurrent;
    uint16_t blockCount;
    CellAddress activeFirst, activeLast;
    uint16_t firstRow, firstCol, firstPage;
    uint16_t lastRow, lastCol, lastPage;
    uint16_t rowCount, colCount, pageCount;
    uint8_t* rowHeights;  // rowCount little-endian u16 entries in the pool (unaligned), index row - firstRow (settings/column_tables.h)

    // ---- column, row and page settings -------------------------------------
    uint16_t defaultFormat;
    uint16_t defaultColumnWidth;
    uint8_t columnWidths[kMaxColumns];   // by file column 0..63, read with ColumnWidthAt (settings/column_tables.h)
    uint8_t hiddenColumns[kMaxColumns];  // by file column 0..63, read with ColumnHiddenAt
    uint8_t pageName[16];
    uint8_t sheetProtected;
    uint8_t gridLines;
    uint8_t titleRows;
    uint8_t landscape;
    uint8_t pageWidthChars;
    uint16_t charUnit;
    uint8_t currentPage;
    CellAddress titleFirst, titleLast;  // print titles as read, counted once the extent is known
    uint8_t hasTitles;

    // ---- fonts and styles ---------------------------------------------------
    FontEntry* fontTable;
    uint16_t fontCount;  // entries in fontTable
    uint16_t currentFont;
    StyleEntry* styleTable;
    uint16_t styleCount;
    uint16_t defaultStyle;
    StyleEntry currentStyle;

    // ---- row-order traversal -------------------------------------------------
    ColumnCursor cellCursors[kMaxColumns];
    ColumnCursor attrCursors[kMaxColumns];
    uint16_t walkRow, walkCol;
    uint8_t hiddenTextState;
    uint8_t pageBegun;     // the pre-scan of the page being read met its REC_PAGE_BEGIN
    uint8_t groupedLabels; // version 1, a code page without lead bytes, and the pre-scan read the
                           // end-of-file record's header with no failure, so every record before it
                           // lies whole in the file: label bodies are read in groups of four

    // ---- table, row and cell output ------------------------------------------
    OutputPosition out;  // where the next cell record goes
    uint8_t outputState;
    uint8_t lineStylesSent;
    uint8_t columnSpans[kMaxColumns];
    RowPlanEntry rowPlan[kMaxColumns];  // the row being written, by extent column
    uint16_t currentColour;
    CellLook cellLooks[kCellLookCount];  // by a hash of their keys

    // ---- cell values ---------------------------------------------------------
    CellInProgress cell;
    CallScratch scratch;

    // ---- formula cells -------------------------------------------------------
    // The translated token stream; EmitCell copies valueBlockLength bytes of it
    // to offset 9 of the cell record once any line styles have been written.
    uint8_t formulaBuffer[kFormulaBufferSize];
    // A text-format formula's text: ConvertFormulaCell renders it and sets
    // CF_TEXT_RESULT, and the ShowValue of the same cell sends it. It is
    // apart from the call scratch because it outlives the call that writes it.
    char formulaText[kFormulaTextSize];
    // The translations of the last short formulas (TranslateKeeping).
    KeptFormulas keptFormulas;

    // ---- table, row and cell output, kept last -------------------------------
    // The bits of a look key that the row and the sheet give, and the row
    // they were made for plus one (0: none); a table or row start clears it.
    // Here they move no field that the cells' conversion reads.
    uint32_t rowLookBits;
    uint32_t rowLookRow;
};

// True for a version-2 worksheet: every version-dependent step tests this.
inline bool IsVersion2(const WorkArea& wa) { return wa.level == LEVEL_VERSION_2; }

}  // namespace vwks
