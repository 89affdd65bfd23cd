#include "settings/label_text.h"

#include "driver/double_byte.h"
#include "driver/emitter.h"
#include "driver/host_interface.h"
#include "driver/output_records.h"
#include "driver/reader.h"

namespace vwks {

namespace {

constexpr uint16_t PAGE_NUMBER_CHAR = 0xFF02;
constexpr uint16_t DateFieldCodes[5] = {0xF104, 0x002D, 0xF109, 0x002D, 0xF112};
constexpr uint8_t SECTION_MARK_FIRST = 0xE0;
constexpr uint8_t SECTION_MARK_NEXT = 0x68;

constexpr uint8_t kPageNumber = '#';
constexpr uint8_t kDate = '@';
constexpr uint8_t kSectionBar = '|';
constexpr uint16_t kHeaderFooterBudget = 128;

// Bytes of a label read at once in a code page without lead bytes.
constexpr uint16_t kLabelGroup = 64;

// Characters one text record can carry in the data buffer.
constexpr uint16_t kMaxPending = OUTPUT_DATA_SIZE / 2;

// The converted characters collected in the data buffer since the last text
// record.
struct Pending {
    uint8_t* data;
    uint16_t count;
};

void WriteRun(WorkArea& wa, Pending& pending) {
    EmitRecord(wa, OUT_TEXT, 0, static_cast<uint16_t>(2 * pending.count), pending.count);
    pending.count = 0;
}

void FlushPending(WorkArea& wa, Pending& pending) {
    if (pending.count != 0) WriteRun(wa, pending);
}

void AddPending(WorkArea& wa, Pending& pending, uint16_t character) {
    if (pending.count == kMaxPending) WriteRun(wa, pending);
    StoreField<uint16_t>(pending.data, 2u * pending.count, character);
    ++pending.count;
}

// StoreTextCharacters kept out of line, so that the loop holds its pointers
// in registers across the calls.
[[gnu::noinline]] void StoreCharacters(const uint8_t* bytes, uint16_t count, uint8_t* out,
                                       CharacterFn character, uint8_t* driverBlock) {
    StoreTextCharacters(bytes, count, out, character, driverBlock);
}

void WriteDateField(WorkArea& wa) {
    HostCopyUnits(reinterpret_cast<uint16_t*>(OutputData()), DateFieldCodes, 5);
    EmitRecord(wa, OUT_FIELD, 0, LEN_FIELD, 0);
}

void WriteSectionMark(WorkArea& wa, uint8_t code) {
    OutputData()[0] = code;
    EmitRecord(wa, OUT_SECTION_MARK, 0, LEN_SECTION_MARK, 0);
}

// Opens a header (subkind 0) or footer (subkind 2), converts its text and
// closes it. A body of at most two bytes writes nothing.
void ReadHeaderFooter(WorkArea& wa, uint8_t subkind) {
    SkipBytes(wa, 1);
    if (wa.reader.recRemaining <= 1) return;
    OutputData()[0] = 1;
    EmitRecord(wa, OUT_HEADER_FOOTER, subkind, LEN_HEADER_FOOTER, 0);
    wa.outputState |= OS_HEADER_FOOTER;
    ConvertLabelText(wa, kHeaderFooterBudget);
    EmitText(wa, "");
    wa.outputState &= static_cast<uint8_t>(~OS_HEADER_FOOTER);
    EmitRecord(wa, OUT_HEADER_FOOTER, subkind, LEN_HEADER_FOOTER, 0);
}

}  // namespace

// Converts the text at the reading position: at most n + 1 bytes (a label's
// n characters and its terminating zero), never past the record body. A
// double-byte pair counts two bytes, a double bar one.
void ConvertLabelText(WorkArea& wa, uint16_t n) {
    const bool headerFooter = (wa.outputState & OS_HEADER_FOOTER) != 0;
    const uint16_t codePage = HostCodePage();
    Pending pending{OutputData(), 0};
    uint16_t marks = 0;
    uint32_t budget = n;
    bool ended = false;

    if (!headerFooter && !HasLeadBytes(codePage)) {
        // Every byte is a character of its own: the n + 1 bytes, or what the
        // body holds, are read in groups and converted one by one, as the
        // walk below would.
        // The character service is taken once for the whole text, and a
        // group that fits the data buffer is stored without a check per
        // character.
        const CharacterFn character = HostService<CharacterFn>(HS_CHARACTER);
        uint8_t* const driverBlock = gBindings.driverBlock;
        uint32_t left = wa.reader.recRemaining > 0 ? static_cast<uint32_t>(wa.reader.recRemaining) : 0;
        if (left > budget + 1) left = budget + 1;
        while (left > 0) {
            uint8_t bytes[kLabelGroup];
            const auto count = static_cast<uint16_t>(left < kLabelGroup ? left : kLabelGroup);
            ReadBytes(wa, bytes, count);
            if (pending.count + count <= kMaxPending) {
                StoreCharacters(bytes, count, pending.data + 2u * pending.count, character, driverBlock);
                pending.count = static_cast<uint16_t>(pending.count + count);
            } else {
                for (uint16_t i = 0; i < count; ++i)
                    AddPending(wa, pending, bytes[i] != 0 ? character(driverBlock, bytes[i]) : uint16_t{0});
            }
            left -= count;
        }
        ended = true;
    }

    while (!ended && wa.reader.recRemaining > 0) {
        const uint8_t b = ReadByte(wa);
        if (headerFooter && b == kPageNumber) {
            AddPending(wa, pending, PAGE_NUMBER_CHAR);
        } else if (headerFooter && b == kDate) {
            FlushPending(wa, pending);
            WriteDateField(wa);
        } else if (headerFooter && b == kSectionBar) {
            FlushPending(wa, pending);
            ++marks;
            uint8_t code = marks == 1 ? SECTION_MARK_FIRST : SECTION_MARK_NEXT;
            if (wa.reader.recRemaining > 0) {
                if (ReadByte(wa) == kSectionBar) {
                    code = SECTION_MARK_NEXT;
                } else if (wa.reader.status == 0) {
                    // Only a byte that was read is given back: after a failed
                    // read at the end of the file, stepping back would read
                    // the same bar again.
                    SkipBytes(wa, -1);
                }
            }
            WriteSectionMark(wa, code);
        } else {
            uint16_t code = b;
            if (IsLeadByte(codePage, b)) {
                // A lead byte with no budget or no body left stands alone and
                // ends the text.
                if (budget == 0 || wa.reader.recRemaining <= 0) {
                    ended = true;
                } else {
                    --budget;
                    code = LeadPair(b, ReadByte(wa));
                }
            }
            AddPending(wa, pending, code != 0 ? HostCharacter(code) : uint16_t{0});
        }
        if (budget == 0) break;
        --budget;
    }

    if (pending.count != 0) {
        // The text's terminating zero is not part of it.
        const uint16_t last = LoadField<uint16_t>(pending.data, 2u * (pending.count - 1u));
        if (last == 0) --pending.count;
        WriteRun(wa, pending);
    }
}

// Converts text bytes already read, in a code page without lead bytes, as
// ConvertLabelText converts the same bytes read from the body: every byte a
// character of its own, in runs the data buffer holds, and a last character
// 0 (the text's terminating zero) dropped. No bytes write nothing.
void ConvertTextBytes(WorkArea& wa, const uint8_t* bytes, uint32_t count) {
    if (count == 0) return;
    const CharacterFn character = HostService<CharacterFn>(HS_CHARACTER);
    uint8_t* const driverBlock = gBindings.driverBlock;
    Pending pending{OutputData(), 0};
    // Every run but the last is full, written once a character follows it.
    for (; count > kMaxPending; count -= kMaxPending, bytes += kMaxPending) {
        StoreCharacters(bytes, kMaxPending, pending.data, character, driverBlock);
        pending.count = kMaxPending;
        WriteRun(wa, pending);
    }
    ConvertOneRun(wa, bytes, count);
}

void ReadHeader(WorkArea& wa) { ReadHeaderFooter(wa, SUB_HEADER); }

void ReadFooter(WorkArea& wa) { ReadHeaderFooter(wa, SUB_FOOTER); }

}  // namespace vwks
