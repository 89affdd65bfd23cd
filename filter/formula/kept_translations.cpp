#include "formula/kept_translations.h"

#include <cstring>

namespace vwks {

namespace {

static_assert(kKeptAbsoluteWords == kMaxAbsoluteWords);
static_assert(kKeptFormulaData + 2 <= UINT8_MAX && kKeptFormulaStream <= UINT8_MAX);
static_assert(kKeptFormulaData % 8 == 0);
// The data buffer takes a whole kept stream, and the data is read a whole
// kept field at a time.
static_assert(kKeptFormulaStream + 1 <= kFormulaDataCapacity && kKeptFormulaData <= kFormulaDataCapacity);

uint16_t LoadWord(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

uint64_t Load64(const uint8_t* bytes) {
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The context and data length a translation was made for, the origin aside,
// as two words compared whole.
struct FormulaKeys {
    uint64_t extent;
    uint64_t form;
};

FormulaKeys KeysOf(const FormulaContext& cx, uint16_t dataLength) {
    return {uint64_t{cx.firstRow} | uint64_t{cx.firstCol} << 16 | uint64_t{cx.rowCount} << 32 |
                uint64_t{cx.colCount} << 48,
            uint64_t{dataLength} | uint64_t{cx.formatId} << 16 | uint64_t{cx.decimalChar} << 32};
}

// The entry's data and this data agree in every byte its mask keeps. The
// whole field is compared: the mask ends at the entry's data length, and the
// data buffer holds at least a field's bytes.
bool DataAgrees(const KeptFormula& entry, const uint8_t* data) {
    uint64_t differ = 0;
    for (size_t at = 0; at < kKeptFormulaData; at += 8)
        differ |= (Load64(entry.data + at) ^ Load64(data + at)) & Load64(entry.matchMask + at);
    return differ == 0;
}

// The entry's keys equal the formula's, its origin lies in the entry's window
// and its data agrees. Its absolute words may differ from the entry's, each
// written into the stream as out[k] says. Every word of an entry lies inside
// its data and its stream (KeepTranslation), so what is read and written
// stays within the data's and the stream's lengths.
bool Matches(const KeptFormula& entry, const uint8_t* data, const FormulaKeys& keys,
             const FormulaContext& cx, uint16_t (&out)[kKeptAbsoluteWords]) {
    if (entry.formKey != keys.form || entry.extentKey != keys.extent) return false;
    const int32_t row = cx.originRow, col = cx.originCol;
    if ((entry.rowLow > row) | (row > entry.rowHigh) | (entry.colLow > col) | (col > entry.colHigh)) return false;
    // A stream or a count past its field is no entry this conversion made:
    // it matches nothing, so what is taken or written back stays within them.
    if (entry.streamLength == 0 || entry.streamLength > kKeptFormulaStream ||
        entry.absoluteCount > kKeptAbsoluteWords)
        return false;
    if (!DataAgrees(entry, data)) return false;
    for (size_t k = 0; k < entry.absoluteCount; ++k) {
        const KeptAddressWord& word = entry.absoluteWords[k];
        const uint16_t value = LoadWord(data + word.dataAt);
        const bool isRow = word.isRow != 0;
        if (!AbsoluteAddressOut(value, isRow ? cx.firstRow : cx.firstCol, isRow ? cx.rowCount : cx.colCount,
                                out[k]))
            return false;
    }
    return true;
}

// Translates the formula and keeps its translation, when it succeeds and is
// short, in place of the least recently used one.
[[gnu::noinline]] uint16_t TranslateAndKeep(KeptFormulas& kept, uint8_t* data, uint16_t dataLength,
                                            uint8_t* scratch, const FormulaContext& context,
                                            const FormulaKeys& keys) {
    // The translation overwrites the data, so it is kept before.
    uint8_t original[kKeptFormulaData];
    std::memcpy(original, data, dataLength);
    OriginWindow window{};
    AbsoluteWords absolute{};
    const uint16_t length =
        TranslateFormula(data, dataLength, scratch, context, nullptr, &window, &absolute);
    if (length == 0 || length > kKeptFormulaStream || absolute.count > kKeptAbsoluteWords) return length;
    // A word past the data or the stream would take the stream for data
    // that differs where the translation read it: such a translation is not
    // kept.
    for (size_t k = 0; k < absolute.count; ++k)
        if (absolute.words[k].dataAt + 2u > dataLength || absolute.words[k].streamAt + 2u > length)
            return length;

    // The least recently used entry goes; one never used has lastUse 0.
    KeptFormula* oldest = &kept.entries[0];
    for (KeptFormula& entry : kept.entries)
        if (entry.lastUse < oldest->lastUse) oldest = &entry;
    KeptFormula& entry = *oldest;
    entry.lastUse = ++kept.clock;
    entry.extentKey = keys.extent;
    entry.formKey = keys.form;
    entry.streamLength = length;
    entry.rowLow = window.rowLow;
    entry.rowHigh = window.rowHigh;
    entry.colLow = window.colLow;
    entry.colHigh = window.colHigh;
    std::memset(entry.data, 0, sizeof entry.data);
    std::memcpy(entry.data, original, dataLength);
    std::memset(entry.matchMask, 0, sizeof entry.matchMask);
    std::memset(entry.matchMask, 0xFF, dataLength);
    entry.absoluteCount = absolute.count;
    for (size_t k = 0; k < absolute.count; ++k) {
        const AbsoluteWord& word = absolute.words[k];
        entry.absoluteWords[k] = {word.dataAt, word.streamAt, word.isRow};
        entry.matchMask[word.dataAt] = 0;
        entry.matchMask[word.dataAt + 1] = 0;
    }
    std::memcpy(entry.stream, data, length);
    return length;
}

}  // namespace

uint16_t TranslateKeeping(KeptFormulas& kept, uint8_t* data, uint16_t dataLength,
                          uint8_t* scratch, const FormulaContext& context) {
    return TranslateKeepingAt(kept, data, data, dataLength, scratch, context);
}

uint16_t TranslateKeepingAt(KeptFormulas& kept, uint8_t* data, const uint8_t* source, uint16_t dataLength,
                            uint8_t* scratch, const FormulaContext& context) {
    const bool keepable = dataLength != 0 && dataLength <= kKeptFormulaData &&
                          (context.namedRangeCount == 0 || context.namedRanges == nullptr);
    if (keepable) {
        const FormulaKeys keys = KeysOf(context, dataLength);
        for (KeptFormula& entry : kept.entries) {
            // The words written anew are read from the source before the
            // stream is laid over it.
            uint16_t out[kKeptAbsoluteWords];
            if (!Matches(entry, source, keys, context, out)) continue;
            entry.lastUse = ++kept.clock;
            // The whole field: what lies past the stream's length and its
            // ending 0 is no part of the result.
            std::memcpy(data, entry.stream, kKeptFormulaStream);
            for (size_t k = 0; k < entry.absoluteCount; ++k) {
                const uint8_t at = entry.absoluteWords[k].streamAt;
                data[at] = static_cast<uint8_t>(out[k] & 0xFF);
                data[at + 1] = static_cast<uint8_t>(out[k] >> 8);
            }
            data[entry.streamLength] = 0;
            return entry.streamLength;
        }
        if (source != data) std::memmove(data, source, dataLength);
        return TranslateAndKeep(kept, data, dataLength, scratch, context, keys);
    }
    if (source != data) std::memmove(data, source, dataLength);
    return TranslateFormula(data, dataLength, scratch, context);
}

}  // namespace vwks
