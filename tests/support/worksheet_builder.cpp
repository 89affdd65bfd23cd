/*
 * Assembles worksheet files in memory as a run of records, each an opcode word, a length word and
 * a body, with the low byte first. The record methods build a body from the Put helpers and the
 * address and cell header pieces, then pass it to Raw, which appends it to bytes_. The version
 * fixed in the constructor decides how addresses and cell headers are laid out. Records stand in
 * the order of the calls and nothing checks that order, so the caller must write Bof first and Eof
 * last when a well-formed file is wanted.
 */
#include "support/worksheet_builder.h"

#include <cstring>
#include <fstream>

namespace vwks::test {

namespace {

// Opcodes as the file holds them.
constexpr uint16_t kBof = 0x00;
constexpr uint16_t kEof = 0x01;
constexpr uint16_t kActiveRange = 0x06;
constexpr uint16_t kWindow = 0x07;
constexpr uint16_t kColumnWidths = 0x08;
constexpr uint16_t kNamedRange = 0x0B;
constexpr uint16_t kBlank = 0x0C;
constexpr uint16_t kInteger = 0x0D;
constexpr uint16_t kNumber = 0x0E;
constexpr uint16_t kLabel = 0x0F;
constexpr uint16_t kFormula = 0x10;
constexpr uint16_t kPrintRange = 0x1A;
constexpr uint16_t kProtection = 0x24;
constexpr uint16_t kFooter = 0x25;
constexpr uint16_t kHeader = 0x26;
constexpr uint16_t kMargins = 0x28;
constexpr uint16_t kTitles = 0x2A;
constexpr uint16_t kFormulaString = 0x33;
constexpr uint16_t kPassword = 0x4B;
constexpr uint16_t kHiddenColumns = 0x64;
constexpr uint16_t kFonts = 0x9B;
constexpr uint16_t kCellAttributes = 0x9D;
constexpr uint16_t kOrientation = 0xBC;
constexpr uint16_t kGridLines = 0xC0;
constexpr uint16_t kStyle = 0xC9;
constexpr uint16_t kStyleAux = 0xD0;
constexpr uint16_t kStyleCompact = 0xD8;
constexpr uint16_t kPageBegin = 0xDC;
constexpr uint16_t kPageEnd = 0xDD;
constexpr uint16_t kPageName = 0xDE;
constexpr uint16_t kRowHeight = 0xE0;
constexpr uint16_t kPageColumnWidths = 0xE2;
constexpr uint16_t kPageHiddenColumns = 0xE4;

// Four words, so a font takes 8 bytes wherever it appears.
void PutFont(Bytes& out, const FontDescription& font) {
    PutU16(out, font.flags);
    PutU16(out, font.face);
    PutU16(out, font.size);
    PutU16(out, font.colour);
}

// Writes the 20 bytes shared by Style and StyleCompact, which differ only in the opcode and in
// what they put in front.
void PutStyle(Bytes& out, const StyleDescription& style) {
    PutU16(out, style.styleId);
    PutU8(out, 0);
    PutU8(out, style.spanCount);
    PutU16(out, 0);
    PutFont(out, style.font);
    PutU8(out, style.edgeLines);
    PutU8(out, style.alignment);
    PutU8(out, style.shading);
    PutU8(out, style.formatByte);
    PutU16(out, 0);
}

}  // namespace

void PutU8(Bytes& out, uint8_t value) { out.push_back(value); }

// Splitting by value keeps the file order independent of the machine: 0x1234 becomes 34 12.
void PutU16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// Low word first, so 0x12345678 becomes 78 56 34 12.
void PutU32(Bytes& out, uint32_t value) {
    PutU16(out, static_cast<uint16_t>(value & 0xFFFF));
    PutU16(out, static_cast<uint16_t>(value >> 16));
}

// Copies the bit pattern with memcpy, since reading a double through an integer pointer is
// undefined. 1.0 becomes six zero bytes, then F0 3F.
void PutDouble(Bytes& out, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, static_cast<uint32_t>(bits & 0xFFFFFFFFu));
    PutU32(out, static_cast<uint32_t>(bits >> 32));
}

// Adds neither a length nor a terminator; callers write those where their record has them.
void PutText(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Any version other than 2 is treated as 1. The initial default format is a byte value in version
// 1 and a style id in version 2.
Worksheet::Worksheet(int version)
    : version_(version == 2 ? 2 : 1), defaultFormat_(version == 2 ? 0xFF0F : 0xFF) {}

// Writes no record. It affects only cells added afterwards without a format of their own.
Worksheet& Worksheet::DefaultCellFormat(uint16_t formatOrStyle) {
    defaultFormat_ = formatOrStyle;
    return *this;
}

// ---- framing ------------------------------------------------------------------------

Worksheet& Worksheet::Bof() { return Bof(VersionWord()); }

Worksheet& Worksheet::Bof(uint16_t versionWord) {
    Bytes body;
    PutU16(body, versionWord);
    return Raw(kBof, body);
}

Worksheet& Worksheet::Eof() { return Raw(kEof); }

// The length word has 16 bits, so it matches the body only up to 65535 bytes.
Worksheet& Worksheet::Raw(uint16_t opcode, const Bytes& body) {
    return RawWithLength(opcode, static_cast<uint16_t>(body.size()), body);
}

// Writes the length word as given, without comparing it to the body, so a test can make the two
// disagree.
Worksheet& Worksheet::RawWithLength(uint16_t opcode, uint16_t lengthWord, const Bytes& body) {
    PutU16(bytes_, opcode);
    PutU16(bytes_, lengthWord);
    return Append(body);
}

Worksheet& Worksheet::Append(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

// Removes n bytes from the end, cutting through a record if need be; an n at or above the current
// size leaves the file empty.
Worksheet& Worksheet::Truncate(size_t n) {
    bytes_.resize(n < bytes_.size() ? bytes_.size() - n : 0);
    return *this;
}

// ---- pieces ---------------------------------------------------------------------------

Bytes Worksheet::Address(Cell cell) const {
    Bytes out;
    PutU8(out, static_cast<uint8_t>(cell.col));
    // Column 2, row 300, page 1 becomes 02 01 2C 01 in version 1 and 02 00 2C 01 01 00 in version
    // 2. The column is one byte in both, so only columns up to 255 survive.
    if (version_ == 2) {
        PutU8(out, 0);
        PutU16(out, cell.row);
        PutU16(out, cell.page);
    } else {
        PutU8(out, static_cast<uint8_t>(cell.page));
        PutU16(out, cell.row);
    }
    return out;
}

// The format byte leads in version 1, while the style word closes the header in version 2. Column
// 2, row 300, page 1 gives 71 02 01 2C 01 with format 0x71, or 02 01 2C 01 03 00 with style 3.
// Unlike Address, the page is one byte in both versions.
Bytes Worksheet::CellHeader(Cell cell, int formatOrStyle) const {
    // The parameter is an int so that a negative number can mean the default while all 16-bit
    // values stay usable.
    const uint16_t format = formatOrStyle < 0 ? defaultFormat_ : static_cast<uint16_t>(formatOrStyle);
    Bytes out;
    if (version_ == 1) PutU8(out, static_cast<uint8_t>(format));
    PutU8(out, static_cast<uint8_t>(cell.col));
    PutU8(out, static_cast<uint8_t>(cell.page));
    PutU16(out, cell.row);
    if (version_ == 2) PutU16(out, format);
    return out;
}

// One bit for each of 256 columns, lowest bit first: column 10 sets bit 2 of byte 1, which is
// 0x04. Columns from 256 up are skipped, and a repeated column changes nothing.
Bytes Worksheet::HiddenMap(const std::vector<uint16_t>& columns) const {
    Bytes map(32, 0);
    for (uint16_t column : columns)
        if (column < 256) map[column / 8] = static_cast<uint8_t>(map[column / 8] | 1u << (column % 8));
    return map;
}

// Three bytes an entry with no count in front, so the number of entries shows only in the record
// length.
Bytes Worksheet::WidthEntries(const std::vector<std::pair<uint16_t, uint8_t>>& widths) const {
    Bytes body;
    for (const auto& [column, width] : widths) {
        PutU16(body, column);
        PutU8(body, width);
    }
    return body;
}

Bytes Worksheet::HeaderFooterBody(const std::string& text) const {
    Bytes body;
    PutU8(body, 0);
    PutText(body, text);
    PutU8(body, 0);
    return body;
}

// ---- blocks -------------------------------------------------------------------------------

Worksheet& Worksheet::ActiveRange(Cell first, Cell last) {
    Bytes body = Address(first);
    const Bytes second = Address(last);
    body.insert(body.end(), second.begin(), second.end());
    return Raw(kActiveRange, body);
}

// The name field is 16 bytes: length, text, then zeros. "AB" gives 02 41 42 and thirteen zeros.
// Names should have at most 15 characters, because the resize cuts longer text while the length
// byte keeps the full count.
Worksheet& Worksheet::NamedRange(const std::string& name, Cell first, Cell last, uint8_t scope) {
    Bytes field;
    PutU8(field, static_cast<uint8_t>(name.size()));
    PutText(field, name);
    field.resize(16, 0);
    return NamedRangeField(field, first, last, scope);
}

// Takes the name field as it is, whatever its length, so a test can supply unusual ones. The scope
// is written only in version 2; version 1 ignores it.
Worksheet& Worksheet::NamedRangeField(const Bytes& nameField, Cell first, Cell last, uint8_t scope) {
    Bytes body = nameField;
    const Bytes a = Address(first);
    const Bytes b = Address(last);
    body.insert(body.end(), a.begin(), a.end());
    body.insert(body.end(), b.begin(), b.end());
    if (version_ == 2) {
        PutU8(body, 0);
        PutU8(body, scope);
    }
    return Raw(kNamedRange, body);
}

Worksheet& Worksheet::PrintRange(Cell first, Cell last) {
    Bytes body = Address(first);
    const Bytes second = Address(last);
    body.insert(body.end(), second.begin(), second.end());
    return Raw(kPrintRange, body);
}

// Has the size of two addresses, 8 or 12 bytes, with 0xFF where the first column would stand to
// mark the range as absent.
Worksheet& Worksheet::NoPrintRange() {
    Bytes body(version_ == 2 ? 12 : 8, 0);
    body[0] = 0xFF;
    return Raw(kPrintRange, body);
}

// ---- column, row and page settings -----------------------------------------------------------

Worksheet& Worksheet::Window(uint8_t formatByte, uint8_t columnWidth) {
    // Puts the format byte at offset 4 and the width at offset 6 of a 32-byte body whose other
    // bytes are zero.
    Bytes body(4, 0);
    PutU8(body, formatByte);
    PutU8(body, 0);
    PutU8(body, columnWidth);
    body.resize(32, 0);
    return Raw(kWindow, body);
}

Worksheet& Worksheet::ColumnWidths(const std::vector<std::pair<uint16_t, uint8_t>>& widths) {
    return Raw(kColumnWidths, WidthEntries(widths));
}

// Same entries as ColumnWidths, but nothing here ties them to a page: they belong between that
// page's PageBegin and PageEnd.
Worksheet& Worksheet::PageColumnWidths(const std::vector<std::pair<uint16_t, uint8_t>>& widths) {
    return Raw(kPageColumnWidths, WidthEntries(widths));
}

Worksheet& Worksheet::HiddenColumns(const std::vector<uint16_t>& columns) {
    return Raw(kHiddenColumns, HiddenMap(columns));
}

Worksheet& Worksheet::PageHiddenColumns(const std::vector<uint16_t>& columns) {
    return Raw(kPageHiddenColumns, HiddenMap(columns));
}

Worksheet& Worksheet::RowHeight(uint16_t row, uint8_t height) {
    Bytes body;
    PutU16(body, row);
    PutU8(body, height);
    return Raw(kRowHeight, body);
}

// Without the terminator the name ends only where the record length says it does.
Worksheet& Worksheet::PageName(const std::string& name, bool terminate) {
    Bytes body;
    PutText(body, name);
    if (terminate) PutU8(body, 0);
    return Raw(kPageName, body);
}

// The braces make a body of one byte holding the flag, not a body of flag bytes.
Worksheet& Worksheet::Protection(uint8_t flag) { return Raw(kProtection, {flag}); }

Worksheet& Worksheet::GridLines(uint8_t flag) { return Raw(kGridLines, {flag}); }

Worksheet& Worksheet::Titles(Cell first, Cell last) {
    Bytes body = Address(first);
    const Bytes second = Address(last);
    body.insert(body.end(), second.begin(), second.end());
    return Raw(kTitles, body);
}

// The cast keeps the bit pattern, so a negative margin is stored in two's complement: -1 becomes
// FF FF.
Worksheet& Worksheet::Margins(int16_t w1, int16_t w2, int16_t w3, int16_t w4) {
    Bytes body;
    for (int16_t w : {w1, w2, w3, w4}) PutU16(body, static_cast<uint16_t>(w));
    return Raw(kMargins, body);
}

Worksheet& Worksheet::Orientation(uint8_t flag) { return Raw(kOrientation, {flag}); }

Worksheet& Worksheet::PageBegin(uint8_t page) { return Raw(kPageBegin, {page}); }

Worksheet& Worksheet::PageEnd() { return Raw(kPageEnd); }

// ---- fonts, styles and attributes ----------------------------------------------------------------

Worksheet& Worksheet::Fonts(const std::array<FontDescription, 8>& fonts) {
    // Eight fonts of 8 bytes make 64. No index is written, so the array order is the font
    // numbering.
    Bytes body;
    for (const FontDescription& font : fonts) PutFont(body, font);
    return Raw(kFonts, body);
}

// The layout ignores the builder's version: format byte, column, page and row as in a version-1
// cell header, then the attribute word, 7 bytes in all.
Worksheet& Worksheet::CellAttributes(Cell cell, uint16_t word, uint8_t formatByte) {
    Bytes body;
    PutU8(body, formatByte);
    PutU8(body, static_cast<uint8_t>(cell.col));
    PutU8(body, static_cast<uint8_t>(cell.page));
    PutU16(body, cell.row);
    PutU16(body, word);
    return Raw(kCellAttributes, body);
}

// Sixteen zero bytes come before the shared part, for a body of 36 bytes.
Worksheet& Worksheet::Style(const StyleDescription& style) {
    Bytes body(16, 0);
    PutStyle(body, style);
    return Raw(kStyle, body);
}

// Only the lead word comes before the shared part, for a body of 22 bytes.
Worksheet& Worksheet::StyleCompact(const StyleDescription& style, uint16_t leadWord) {
    Bytes body;
    PutU16(body, leadWord);
    PutStyle(body, style);
    return Raw(kStyleCompact, body);
}

Worksheet& Worksheet::StyleAux(const Bytes& body) { return Raw(kStyleAux, body); }

// ---- header, footer, password ---------------------------------------------------------------------

Worksheet& Worksheet::Header(const std::string& text) { return Raw(kHeader, HeaderFooterBody(text)); }

Worksheet& Worksheet::Footer(const std::string& text) { return Raw(kFooter, HeaderFooterBody(text)); }

Worksheet& Worksheet::Password(const Bytes& body) { return Raw(kPassword, body); }

// ---- cells --------------------------------------------------------------------------------------------

Worksheet& Worksheet::Blank(Cell cell, int formatOrStyle) {
    return Raw(kBlank, CellHeader(cell, formatOrStyle));
}

// The value is stored in two's complement, so -2 becomes FE FF.
Worksheet& Worksheet::Integer(Cell cell, int16_t value, int formatOrStyle) {
    Bytes body = CellHeader(cell, formatOrStyle);
    PutU16(body, static_cast<uint16_t>(value));
    return Raw(kInteger, body);
}

Worksheet& Worksheet::Number(Cell cell, double value, int formatOrStyle) {
    Bytes body = CellHeader(cell, formatOrStyle);
    PutDouble(body, value);
    return Raw(kNumber, body);
}

// The length byte counts the text alone, without prefix or terminator. "Hi" with an apostrophe
// prefix ends the record with 27 02 48 69 00. Text should stay within 255 characters, since the
// count has a single byte.
Worksheet& Worksheet::Label(Cell cell, const std::string& text, char prefix, int formatOrStyle) {
    Bytes body = CellHeader(cell, formatOrStyle);
    PutU8(body, static_cast<uint8_t>(prefix));
    PutU8(body, static_cast<uint8_t>(text.size()));
    PutText(body, text);
    PutU8(body, 0);
    return Raw(kLabel, body);
}

// The formula data follows the value and a zero word unchanged, so any offsets inside it must
// already count from its own start.
Worksheet& Worksheet::Formula(Cell cell, double value, const Bytes& formulaData, int formatOrStyle) {
    Bytes body = CellHeader(cell, formatOrStyle);
    PutDouble(body, value);
    PutU16(body, 0);
    body.insert(body.end(), formulaData.begin(), formulaData.end());
    return Raw(kFormula, body);
}

// Laid out like a label but without the prefix character.
Worksheet& Worksheet::FormulaString(Cell cell, const std::string& text, int formatOrStyle) {
    Bytes body = CellHeader(cell, formatOrStyle);
    PutU8(body, static_cast<uint8_t>(text.size()));
    PutText(body, text);
    PutU8(body, 0);
    return Raw(kFormulaString, body);
}

// Replaces an existing file. If the file cannot be opened, the stream is already in a failed
// state, the write does nothing and the result is false.
bool Worksheet::WriteFile(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    return static_cast<bool>(out);
}

}  // namespace vwks::test
