#include "formula/kept_translations.h"

#include <cstring>

namespace vwks {

namespace {

// dataLength is at most kKeptFormulaData; an entry's stream is taken only
// within its field, whatever the block held.
bool Matches(const KeptFormula& entry, const uint8_t* data, uint16_t dataLength,
             const FormulaContext& cx) {
    return entry.dataLength == dataLength && entry.streamLength != 0 &&
           entry.streamLength <= kKeptFormulaStream && entry.firstRow == cx.firstRow &&
           entry.firstCol == cx.firstCol && entry.rowCount == cx.rowCount &&
           entry.colCount == cx.colCount && entry.formatId == cx.formatId &&
           entry.decimalChar == cx.decimalChar && entry.rowLow <= cx.originRow &&
           cx.originRow <= entry.rowHigh && entry.colLow <= cx.originCol &&
           cx.originCol <= entry.colHigh && std::memcmp(entry.data, data, dataLength) == 0;
}

}  // namespace

uint16_t TranslateKeeping(KeptFormulas& kept, uint8_t* data, uint16_t dataLength,
                          uint8_t* scratch, const FormulaContext& context) {
    const bool keepable = dataLength != 0 && dataLength <= kKeptFormulaData &&
                          (context.namedRangeCount == 0 || context.namedRanges == nullptr);
    if (!keepable) return TranslateFormula(data, dataLength, scratch, context);

    for (KeptFormula& entry : kept.entries) {
        if (!Matches(entry, data, dataLength, context)) continue;
        entry.lastUse = ++kept.clock;
        std::memcpy(data, entry.stream, entry.streamLength);
        data[entry.streamLength] = 0;
        return entry.streamLength;
    }

    // The translation overwrites the data, so it is kept before.
    uint8_t original[kKeptFormulaData];
    std::memcpy(original, data, dataLength);
    OriginWindow window{};
    const uint16_t length = TranslateFormula(data, dataLength, scratch, context, nullptr, &window);
    if (length == 0 || length > kKeptFormulaStream) return length;

    // The least recently used entry goes; one never used has lastUse 0.
    KeptFormula* oldest = &kept.entries[0];
    for (KeptFormula& entry : kept.entries)
        if (entry.lastUse < oldest->lastUse) oldest = &entry;
    KeptFormula& entry = *oldest;
    entry.lastUse = ++kept.clock;
    entry.dataLength = dataLength;
    entry.streamLength = length;
    entry.firstRow = context.firstRow;
    entry.firstCol = context.firstCol;
    entry.rowCount = context.rowCount;
    entry.colCount = context.colCount;
    entry.formatId = context.formatId;
    entry.decimalChar = context.decimalChar;
    entry.rowLow = window.rowLow;
    entry.rowHigh = window.rowHigh;
    entry.colLow = window.colLow;
    entry.colHigh = window.colHigh;
    std::memcpy(entry.data, original, dataLength);
    std::memcpy(entry.stream, data, length);
    return length;
}

}  // namespace vwks
