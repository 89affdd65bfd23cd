// The display format of a cell: its format byte (version 1 cell header,
// version 2 style) mapped to the host's format word.
#pragma once

#include <cstdint>

#include "driver/work_area.h"
#include "settings/column_tables.h"

namespace vwks {

// cellFlags bits.
inline constexpr uint16_t CF_UNPROTECTED = 0x01;
inline constexpr uint16_t CF_HIDDEN = 0x02;
inline constexpr uint16_t CF_VALUE = 0x04;
inline constexpr uint16_t CF_FORMAT = 0x08;
inline constexpr uint16_t CF_TEXT_RESULT = 0x10;

// The word and the hiding of each format byte without its protection bit,
// made once from the format classes: the word kSpecialDefault stands for the
// worksheet's default format.
inline constexpr uint16_t kSpecialDefault = 0xFFFF;

struct FormatMapping {
    uint16_t word;
    uint16_t hidden;  // CF_HIDDEN when the format hides the content
};

struct FormatMappings {
    FormatMapping byLowBits[128];
};

extern const FormatMappings kFormatMappings;

// The host format word of a format byte. Starts the cell's flags afresh:
// CF_UNPROTECTED when bit 7 is clear, CF_HIDDEN when the format hides the
// content or the settings hide the column at cellCol.
inline uint16_t MapFormatByte(WorkArea& wa, uint8_t formatByte) {
    const FormatMapping mapping = kFormatMappings.byLowBits[formatByte & 0x7F];
    uint16_t flags = (formatByte & 0x80) != 0 ? 0 : CF_UNPROTECTED;
    if (ColumnHiddenAt(wa, wa.reader.cellCol) != 0) flags |= CF_HIDDEN;
    wa.cell.cellFlags = static_cast<uint16_t>(flags | mapping.hidden);
    return mapping.word == kSpecialDefault ? wa.defaultFormat : mapping.word;
}

}  // namespace vwks
