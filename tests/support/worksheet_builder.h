// Builds worksheet files for tests, record by record, in either version.
//
//   Worksheet ws(1);
//   ws.Bof().ActiveRange({0, 0}, {3, 3}).Number({0, 0}, 1.5).Eof();
//   std::vector<uint8_t> bytes = ws.Build();
//
// Every record is written with its opcode, its body length and its body;
// Raw and RawWithLength write anything else, Truncate cuts the file short.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vwks::test {

// A cell address: column, row, page (the order of the spreadsheet's "A1").
struct Cell {
    uint16_t col = 0;
    uint16_t row = 0;
    uint16_t page = 0;
};

// An 8-byte font description.
struct FontDescription {
    uint16_t flags = 0;   // bit 0 bold, bit 1 italic
    uint16_t face = 0;    // face id
    uint16_t size = 0;
    uint16_t colour = 0;  // palette index
};

// A 20-byte version-2 style description.
struct StyleDescription {
    uint16_t styleId = 0;
    uint8_t spanCount = 0;
    FontDescription font;
    uint8_t edgeLines = 0;
    uint8_t alignment = 0;
    uint8_t shading = 0;
    uint8_t formatByte = 0;
};

using Bytes = std::vector<uint8_t>;

class Worksheet {
public:
    // version: 1 (first record word 0x5120) or 2 (word 0x5121).
    explicit Worksheet(int version = 1);

    int Version() const { return version_; }
    uint16_t VersionWord() const { return version_ == 2 ? 0x5121 : 0x5120; }
    // The format byte (version 1) or style id (version 2) that cell records
    // take when a call does not name one.
    Worksheet& DefaultCellFormat(uint16_t formatOrStyle);

    // ---- framing ------------------------------------------------------------
    Worksheet& Bof();
    Worksheet& Bof(uint16_t versionWord);
    Worksheet& Eof();
    // Any record: opcode and body, the length word being the body's size.
    Worksheet& Raw(uint16_t opcode, const Bytes& body = {});
    // Any record with a length word of its own, whatever the body's size.
    Worksheet& RawWithLength(uint16_t opcode, uint16_t lengthWord, const Bytes& body = {});
    // Bytes appended as they are.
    Worksheet& Append(const Bytes& bytes);
    // Drops the last n bytes written.
    Worksheet& Truncate(size_t n);

    // ---- blocks --------------------------------------------------------------
    Worksheet& ActiveRange(Cell first, Cell last);
    // A named range: the name field holds a length byte and the name padded to
    // 16 bytes; version 2 adds an ignored byte and the scope byte.
    Worksheet& NamedRange(const std::string& name, Cell first, Cell last, uint8_t scope = 0);
    // A named range with its 16-byte name field given whole.
    Worksheet& NamedRangeField(const Bytes& nameField, Cell first, Cell last, uint8_t scope = 0);
    Worksheet& PrintRange(Cell first, Cell last);
    Worksheet& NoPrintRange();  // first byte 0xFF

    // ---- column, row and page settings ---------------------------------------
    Worksheet& Window(uint8_t formatByte, uint8_t columnWidth);
    Worksheet& ColumnWidths(const std::vector<std::pair<uint16_t, uint8_t>>& widths);
    Worksheet& PageColumnWidths(const std::vector<std::pair<uint16_t, uint8_t>>& widths);
    Worksheet& HiddenColumns(const std::vector<uint16_t>& columns);  // 32-byte map
    Worksheet& PageHiddenColumns(const std::vector<uint16_t>& columns);
    Worksheet& RowHeight(uint16_t row, uint8_t height);
    Worksheet& PageName(const std::string& name, bool terminate = true);
    Worksheet& Protection(uint8_t flag);
    Worksheet& GridLines(uint8_t flag);
    Worksheet& Titles(Cell first, Cell last);
    Worksheet& Margins(int16_t w1, int16_t w2, int16_t w3, int16_t w4);
    Worksheet& Orientation(uint8_t flag);
    Worksheet& PageBegin(uint8_t page);
    Worksheet& PageEnd();

    // ---- fonts, styles and attributes -----------------------------------------
    Worksheet& Fonts(const std::array<FontDescription, 8>& fonts);
    Worksheet& CellAttributes(Cell cell, uint16_t word, uint8_t formatByte = 0);
    Worksheet& Style(const StyleDescription& style);
    Worksheet& StyleCompact(const StyleDescription& style, uint16_t leadWord = 0);
    Worksheet& StyleAux(const Bytes& body = {});

    // ---- header, footer, password --------------------------------------------
    // One skipped byte, then the text and a terminating zero.
    Worksheet& Header(const std::string& text);
    Worksheet& Footer(const std::string& text);
    Worksheet& Password(const Bytes& body = {0, 0, 0, 0});

    // ---- cells ------------------------------------------------------------------
    // formatOrStyle: the format byte on version 1, the style id on version 2;
    // -1 takes the default set by DefaultCellFormat.
    Worksheet& Blank(Cell cell, int formatOrStyle = -1);
    Worksheet& Integer(Cell cell, int16_t value, int formatOrStyle = -1);
    Worksheet& Number(Cell cell, double value, int formatOrStyle = -1);
    // A label: prefix character, length byte, the text and a terminating zero.
    Worksheet& Label(Cell cell, const std::string& text, char prefix = '\'',
                     int formatOrStyle = -1);
    // A formula: value, an unused word, then the formula data as given.
    Worksheet& Formula(Cell cell, double value, const Bytes& formulaData, int formatOrStyle = -1);
    // The string result after a formula: cell header, length byte, text, zero.
    Worksheet& FormulaString(Cell cell, const std::string& text, int formatOrStyle = -1);

    // ---- pieces ---------------------------------------------------------------------
    // A cell address as settings records hold it (4 bytes or 6 bytes).
    Bytes Address(Cell cell) const;
    // The leading fields of a cell record (5 bytes or 4 bytes + style word).
    Bytes CellHeader(Cell cell, int formatOrStyle = -1) const;

    const Bytes& Data() const { return bytes_; }
    Bytes Build() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }
    // Offset at which the next record will start.
    size_t Offset() const { return bytes_.size(); }
    bool WriteFile(const std::string& path) const;

private:
    Bytes HiddenMap(const std::vector<uint16_t>& columns) const;
    Bytes WidthEntries(const std::vector<std::pair<uint16_t, uint8_t>>& widths) const;
    Bytes HeaderFooterBody(const std::string& text) const;

    int version_;
    uint16_t defaultFormat_;
    Bytes bytes_;
};

// Little-endian pieces for hand-made bodies.
void PutU8(Bytes& out, uint8_t value);
void PutU16(Bytes& out, uint16_t value);
void PutU32(Bytes& out, uint32_t value);
void PutDouble(Bytes& out, double value);
void PutText(Bytes& out, const std::string& text);

}  // namespace vwks::test
