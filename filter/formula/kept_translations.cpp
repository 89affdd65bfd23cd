#include "formula/kept_translations.h"

#include <cstring>

namespace vwks {

namespace {

static_assert(kKeptAbsoluteWords == kMaxAbsoluteWords);
static_assert(kKeptFormulaData + 2 <= UINT8_MAX && kKeptFormulaStream <= UINT8_MAX);

uint16_t LoadWord(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// dataLength is at most kKeptFormulaData; an entry's stream is taken only
// within its field, whatever the block held. The entry's absolute words may
// differ from the data's, each written into the stream as out[k] says.
bool Matches(const KeptFormula& entry, const uint8_t* data, uint16_t dataLength,
             const FormulaContext& cx, uint16_t (&out)[kKeptAbsoluteWords]) {
    if (!(entry.dataLength == dataLength && entry.streamLength != 0 &&
          entry.streamLength <= kKeptFormulaStream && entry.firstRow == cx.firstRow &&
          entry.firstCol == cx.firstCol && entry.rowCount == cx.rowCount &&
          entry.colCount == cx.colCount && entry.formatId == cx.formatId &&
          entry.decimalChar == cx.decimalChar && entry.rowLow <= cx.originRow &&
          cx.originRow <= entry.rowHigh && entry.colLow <= cx.originCol &&
          cx.originCol <= entry.colHigh))
        return false;
    // A count past the table is no entry this file made: it matches nothing,
    // so the words written back below stay within it.
    if (entry.absoluteCount > kKeptAbsoluteWords) return false;
    if (entry.absoluteCount == 0) return std::memcmp(entry.data, data, dataLength) == 0;
    // The data with the entry's absolute words in place of its own.
    uint8_t probe[kKeptFormulaData];
    std::memcpy(probe, data, dataLength);
    for (size_t k = 0; k < entry.absoluteCount; ++k) {
        const KeptAddressWord& word = entry.absoluteWords[k];
        if (word.dataAt + 2u > dataLength || word.streamAt + 2u > entry.streamLength) return false;
        const uint16_t value = LoadWord(data + word.dataAt);
        if (!AbsoluteAddressOut(value, word.isRow != 0 ? cx.firstRow : cx.firstCol,
                                word.isRow != 0 ? cx.rowCount : cx.colCount, out[k]))
            return false;
        probe[word.dataAt] = entry.data[word.dataAt];
        probe[word.dataAt + 1] = entry.data[word.dataAt + 1];
    }
    return std::memcmp(entry.data, probe, dataLength) == 0;
}

}  // namespace

uint16_t TranslateKeeping(KeptFormulas& kept, uint8_t* data, uint16_t dataLength,
                          uint8_t* scratch, const FormulaContext& context) {
    const bool keepable = dataLength != 0 && dataLength <= kKeptFormulaData &&
                          (context.namedRangeCount == 0 || context.namedRanges == nullptr);
    if (!keepable) return TranslateFormula(data, dataLength, scratch, context);

    for (KeptFormula& entry : kept.entries) {
        uint16_t out[kKeptAbsoluteWords];
        if (!Matches(entry, data, dataLength, context, out)) continue;
        entry.lastUse = ++kept.clock;
        std::memcpy(data, entry.stream, entry.streamLength);
        for (size_t k = 0; k < entry.absoluteCount; ++k) {
            const uint8_t at = entry.absoluteWords[k].streamAt;
            data[at] = static_cast<uint8_t>(out[k] & 0xFF);
            data[at + 1] = static_cast<uint8_t>(out[k] >> 8);
        }
        data[entry.streamLength] = 0;
        return entry.streamLength;
    }

    // The translation overwrites the data, so it is kept before.
    uint8_t original[kKeptFormulaData];
    std::memcpy(original, data, dataLength);
    OriginWindow window{};
    AbsoluteWords absolute{};
    const uint16_t length =
        TranslateFormula(data, dataLength, scratch, context, nullptr, &window, &absolute);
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
    entry.absoluteCount = absolute.count;
    for (size_t k = 0; k < absolute.count && k < kKeptAbsoluteWords; ++k)
        entry.absoluteWords[k] = {absolute.words[k].dataAt, absolute.words[k].streamAt,
                                  absolute.words[k].isRow};
    std::memcpy(entry.data, original, dataLength);
    std::memcpy(entry.stream, data, length);
    return length;
}

}  // namespace vwks
