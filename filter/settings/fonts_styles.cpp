#include "settings/fonts_styles.h"

#include <cstring>

#include "driver/emitter.h"
#include "driver/host_interface.h"
#include "driver/output_records.h"
#include "driver/pool.h"
#include "driver/reader.h"
#include "driver/record_opcodes.h"

namespace vwks {

namespace {

constexpr uint16_t FONT_BOLD = 0x0001;
constexpr uint16_t FONT_ITALIC = 0x0002;

constexpr uint16_t kDefaultStyleId = 0xFF0F;
constexpr uint16_t kFallbackFontSize = 500;  // 10 points
constexpr uint16_t kSizeUnit = 50;           // host units per point
constexpr uint16_t kVersion1Fonts = 8;

// A style run yields at most this many styles: 1638 fonts of 40 bytes are the
// largest font table one pool block can carry.
constexpr uint16_t kMaxStyles = 1638;

// Places in the font record.
constexpr size_t kFontSizeAt = 21;
constexpr size_t kFaceNameAt = 24;
constexpr size_t kFontFlagsAt = 304;
constexpr uint8_t kFontFlagFaceGiven = 0x04;

struct FontFace {
    uint16_t faceId;
    const char* faceName;
};

constexpr char kCourier[] = "Courier";

constexpr FontFace FontFaceTable[] = {
    {0x4028, "Times New Roman"},
    {0x4034, "Times New Roman"},
    {0x4057, "Script"},
    {0x4104, "Univers"},
    {0x4117, "Univers"},
    {0xA518, "Univers"},
    {0x4123, "Eurostile"},
    {0x4174, "Old English"},
    {0x4258, "Letter Gothic"},
    {0xA435, "CG Times"},
    {0xA653, "Univers Condensed"},
    {0xAA58, kCourier},
    {0xE258, kCourier},
    {0xAA62, "Line Printer"},
    {0xB212, "ITC Zapf Dingbats"},
    {0xC034, "Roman"},
    {0xE034, "Roman"},
    {0xC117, "Arial"},
    {0xE117, "Arial"},
};

// Red, green and blue intensities of the 16 palette colours.
constexpr uint8_t ColourPalette[16][3] = {
    {0, 0, 0},        // 0 black
    {0, 0, 127},      // 1
    {0, 127, 0},      // 2
    {0, 127, 127},    // 3
    {127, 0, 0},      // 4
    {127, 0, 127},    // 5
    {127, 63, 0},     // 6
    {191, 191, 191},  // 7
    {63, 63, 63},     // 8
    {0, 0, 255},      // 9
    {0, 255, 0},      // 10
    {0, 255, 255},    // 11
    {255, 0, 0},      // 12
    {255, 0, 255},    // 13
    {255, 255, 0},    // 14
    {255, 255, 255},  // 15 white
};

bool IsStyleRecord(uint16_t opcode) { return opcode == REC_STYLE || opcode == REC_STYLE_COMPACT; }

bool IsStyleRun(uint16_t opcode) { return IsStyleRecord(opcode) || opcode == REC_STYLE_AUX; }

// Appends a name without its terminator at byte `at` of a face name.
uint16_t AppendName(uint8_t* faceName, uint16_t at, const char* name) {
    const auto length = static_cast<uint16_t>(std::strlen(name));
    HostCopyBytes(faceName + at, name, length);
    return static_cast<uint16_t>(at + length);
}

}  // namespace

const uint8_t* PaletteColour(uint32_t index) {
    return ColourPalette[index < 16 ? index : 0];
}

void ReadFonts(WorkArea& wa) {
    auto* table = reinterpret_cast<FontEntry*>(PoolTake(wa, uint32_t{kVersion1Fonts} * sizeof(FontEntry)));
    if (table == nullptr) return;
    wa.fontTable = table;
    wa.fontCount = kVersion1Fonts;
    for (uint16_t i = 0; i < kVersion1Fonts; ++i) ReadFontDescription(wa, i);
    wa.currentFont = 0;
    SelectFont(wa, 0);
}

void ReadFontDescription(WorkArea& wa, uint16_t fontIndex) {
    const uint16_t flags = ReadWord(wa);
    const uint16_t faceId = ReadWord(wa);
    const uint16_t size = ReadWord(wa);
    const uint16_t colour = ReadWord(wa);
    if (wa.fontTable == nullptr || fontIndex >= wa.fontCount) return;
    FontEntry& font = wa.fontTable[fontIndex];
    font.fontSize = static_cast<uint16_t>(size * kSizeUnit);  // kept to 16 bits
    font.fontColour = colour;
    std::memset(font.faceName, 0, sizeof font.faceName);

    const char* faceName = nullptr;
    for (const FontFace& face : FontFaceTable) {
        if (face.faceId == faceId) {
            faceName = face.faceName;
            break;
        }
    }
    if (faceName == nullptr) {
        faceName = kCourier;
        font.fontSize = kFallbackFontSize;
    }
    // At most 17 + 5 + 7 = 29 bytes, inside the 36-byte field.
    uint16_t length = AppendName(font.faceName, 0, faceName);
    if ((flags & FONT_BOLD) != 0) length = AppendName(font.faceName, length, " bold");
    if ((flags & FONT_ITALIC) != 0) AppendName(font.faceName, length, " italic");
}

// The host's font service completes the record from the face name and size.
// An index past the font table writes nothing.
void SelectFont(WorkArea& wa, uint16_t fontIndex) {
    if (wa.fontTable == nullptr || fontIndex >= wa.fontCount) return;
    const FontEntry& font = wa.fontTable[fontIndex];
    uint8_t* data = OutputData();
    HostCopyBytes(data + kFaceNameAt, font.faceName, sizeof font.faceName);
    data[kFontFlagsAt] |= kFontFlagFaceGiven;
    StoreField<uint16_t>(data, kFontSizeAt, font.fontSize);
    HostCompleteFont(data);
    EmitRecord(wa, OUT_FONT, SUB_FONT, LEN_FONT, 0);
    wa.currentFont = fontIndex;
}

// Entered on the first style record of a run. The run is counted, the file
// goes back to its first record, and the styles are read into new tables. The
// file is left after the run with nothing of the body pending.
void ReadStyleTable(WorkArea& wa) {
    // Only the full opcodes start a run; another opcode whose low byte matches
    // is passed over untouched.
    if (!IsStyleRecord(wa.reader.recType)) return;
    const uint32_t runStart = wa.reader.recPosition;
    wa.defaultStyle = 0;

    // Styles past the cap are passed over with the rest of the run.
    uint16_t count = 0;
    uint32_t runEnd = runStart;
    uint16_t opcode = wa.reader.recType;
    while (true) {
        if (IsStyleRecord(opcode) && count < kMaxStyles) ++count;
        SkipRecordRest(wa);
        if (!TellPosition(wa, runEnd)) break;
        opcode = ReadRecordHeader(wa);
        if (wa.reader.status != 0 || !IsStyleRun(opcode)) break;
    }
    // A failed position service has left status nonzero, which ends the
    // header pass; runStart and runEnd are then not used.
    SeekPosition(wa, runStart);
    EndRecordHere(wa);
    if (wa.reader.status != 0) return;

    // Both tables are replaced together, and only once both were obtained.
    auto* styles = reinterpret_cast<StyleEntry*>(PoolTake(wa, uint32_t{count} * sizeof(StyleEntry)));
    auto* fonts = reinterpret_cast<FontEntry*>(PoolTake(wa, uint32_t{count} * sizeof(FontEntry)));
    if (styles == nullptr || fonts == nullptr || wa.reader.status != 0) return;
    wa.styleTable = styles;
    wa.fontTable = fonts;
    wa.styleCount = count;
    wa.fontCount = count;

    uint16_t j = 0;
    while (j < count && wa.reader.status == 0) {
        opcode = ReadRecordHeader(wa);
        if (opcode == REC_STYLE) {
            SkipBytes(wa, 16);
        } else if (opcode == REC_STYLE_COMPACT) {
            ReadWord(wa);
        }
        if (IsStyleRecord(opcode)) {
            ReadStyleEntry(wa, j);
            ++j;
        }
        SkipRecordRest(wa);
        if (!IsStyleRun(opcode)) break;
    }
    SeekPosition(wa, runEnd);
    EndRecordHere(wa);
}

void ReadStyleEntry(WorkArea& wa, uint16_t styleIndex) {
    if (wa.styleTable == nullptr || styleIndex >= wa.styleCount) return;
    StyleEntry& style = wa.styleTable[styleIndex];
    style.styleId = ReadWord(wa);
    ReadByte(wa);
    style.spanCount = ReadByte(wa);
    ReadWord(wa);
    ReadFontDescription(wa, styleIndex);
    style.edgeLines = ReadByte(wa);
    style.alignment = ReadByte(wa);
    style.shading = ReadByte(wa);
    style.formatByte = ReadByte(wa);
    ReadWord(wa);
    style.fontIndex = styleIndex;
    if (style.styleId == kDefaultStyleId) wa.defaultStyle = styleIndex;
}

// The first style with the id wins; an id not in the table keeps the style
// selected before.
void SelectStyle(WorkArea& wa, uint16_t styleId) { SelectStyleAt(wa, FindStyle(wa, styleId)); }

uint16_t FindStyle(const WorkArea& wa, uint16_t styleId) {
    if (wa.styleTable == nullptr) return wa.styleCount;
    uint16_t index = 0;
    while (index < wa.styleCount && wa.styleTable[index].styleId != styleId) ++index;
    return index;
}

}  // namespace vwks
