#include "formula/translator.h"

#include <cstring>

#include "display/number_format.h"
#include "driver/host_interface.h"
#include "formula/formula_tables.h"

namespace vwks {

namespace {

// Opcodes the first pass treats by number.
constexpr uint8_t kEqualsOpcode = 14;          // its entry is TK_COMPARE "="
constexpr uint8_t kFirstCallOpcode = 24;       // calls and constructs from here on
constexpr uint8_t kUnaryClass = 0x11;          // one-operand opcodes written in front
constexpr uint8_t kExpandingOpcode = 55;       // followed by 34, the pair gives nothing
constexpr uint8_t kExpansionFollower = 34;
constexpr uint8_t kRewrittenExpansion = 131;   // invalid, without output
constexpr uint8_t kRewrittenFollower = 23;     // one operand, without output
constexpr uint8_t kParenthesisedEquals = 113;  // "(" A "=" B ")"

// The call id whose nested first-argument calls merge into it.
constexpr uint8_t kMergingCallId = 23;

// Opcodes that can stand in front of one operand.
constexpr size_t kPendingLimit = 112;

// Number constants are written in the general format, 21 characters wide.
constexpr uint32_t kNumberTextFlags = 0x15000000;
constexpr size_t kNumberTextCapacity = 64;
// Bytes of a TK_NUMBER before its text: token, double, u16 length.
constexpr size_t kNumberTextAt = 11;

// Bytes of reference-list offsets before the code.
constexpr uint32_t kVersion1Header = 4;
constexpr uint32_t kVersion2Header = 2;

// Reference-list entry sizes. A version-2 entry starts with a word that is
// skipped, and each corner carries a page word after its row.
constexpr uint32_t kVersion1Corner = 4;
constexpr uint32_t kVersion2Corner = 6;
constexpr uint32_t kVersion2EntryLead = 2;

// Relative address words.
constexpr uint16_t kRelativeBit = 0x8000;
constexpr uint16_t kRowOffsetMask = 0x1FFF;
constexpr int32_t kRowOffsetSign = 0x1000;
constexpr int32_t kRowOffsetRange = 0x2000;

// A named range's name holds at most 16 characters.
constexpr uint16_t kNameUnits = 16;
constexpr size_t kNamedRangeEntrySize = 16;
constexpr size_t kNameField = 0;
constexpr size_t kBoundsField = 8;
constexpr uint16_t kRangeKeyBytes = 10;

constexpr uint32_t kNoToken = UINT32_MAX;

// Address words of the reference lists noted for AbsoluteWords; a formula
// that reads more has none replaceable.
constexpr uint32_t kListWordLimit = 16;
constexpr uint8_t kRelativeWord = 0, kAbsoluteColumn = 1, kAbsoluteRow = 2;

struct ListWord {
    uint32_t dataAt;
    uint32_t streamAt;
    uint8_t kind;
};

struct OpcodeView {
    uint8_t classByte;
    uint16_t operands;
    uint32_t span;  // bytes the opcode takes in the code, inline bytes included
};

struct TranslatorState {
    uint8_t* data;          // formula data as read; later the final stream
    uint32_t dataLength;    // bytes of formula data read
    uint8_t* scratch;       // the intermediate stream
    uint32_t streamEnd;     // end of the intermediate stream, once written
    uint8_t* writeBase;     // the buffer being written
    uint32_t readPos;       // in the formula data, then in the intermediate stream
    uint32_t writePos;
    uint32_t writeLimit;
    uint32_t refPos[2];     // next entry of the cell list and of the range list
    uint16_t curOpcode;
    uint16_t errorFlags;
    uint32_t lastToken;     // intermediate position of the token copied last
    int patternDepth;
    bool version1;
    const FormulaContext* context;
    // The opcode examined last without an error, at viewPos (kNoToken:
    // none): the scan looks at each opcode once for its operands and once
    // more to step over it.
    uint32_t viewPos;
    OpcodeView view;
    uint8_t viewOpcode;
    // Narrowed by every relative address written.
    OriginWindow window;
    // The end of the formula data read as code and inline operands.
    uint32_t codeEnd;
    // Every address word read, when AbsoluteWords are asked for.
    bool noteWords;
    uint32_t listWordCount;  // may pass kListWordLimit: the words past it are not kept
    ListWord listWords[kListWordLimit];
};

void NoteCode(TranslatorState& st, uint32_t end) {
    if (end > st.codeEnd) st.codeEnd = end;
}

void NoteListWord(TranslatorState& st, uint32_t dataAt, uint32_t streamAt, uint8_t kind) {
    if (st.listWordCount < kListWordLimit) st.listWords[st.listWordCount] = {dataAt, streamAt, kind};
    ++st.listWordCount;
}

// Keeps in [low, high] the origins for which origin - first + offset lies
// in [0, count).
void NarrowWindow(int32_t& low, int32_t& high, int32_t first, int32_t offset, int32_t count) {
    const int32_t least = first - offset;
    if (least > low) low = least;
    if (least + count - 1 < high) high = least + count - 1;
}

uint16_t LoadWord(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

bool Available(const TranslatorState& st, uint32_t position, uint32_t count) {
    return position <= st.dataLength && st.dataLength - position >= count;
}

// The writes keep writePos <= writeLimit. A write that does not fit whole
// writes what fits and sets XL_FULL.
void PutByte(TranslatorState& st, uint8_t b) {
    if (st.writePos < st.writeLimit) {
        st.writeBase[st.writePos++] = b;
    } else {
        st.errorFlags |= XL_FULL;
    }
}

// Copies count bytes that do not overlap out; short counts, the most
// tokens, without a call.
void CopyShort(uint8_t* out, const uint8_t* bytes, uint32_t count) {
    if (count >= 4 && count <= 8) {
        std::memcpy(out, bytes, 4);
        std::memcpy(out + count - 4, bytes + count - 4, 4);
    } else if (count > 0 && count < 4) {
        out[0] = bytes[0];
        out[count / 2] = bytes[count / 2];
        out[count - 1] = bytes[count - 1];
    } else if (count > 8 && count <= 16) {
        std::memcpy(out, bytes, 8);
        std::memcpy(out + count - 8, bytes + count - 8, 8);
    } else if (count > 16) {
        std::memcpy(out, bytes, count);
    }
}

void PutBytes(TranslatorState& st, const uint8_t* bytes, uint32_t count) {
    uint32_t n = st.writeLimit - st.writePos;
    if (n >= count) {
        n = count;
    } else {
        st.errorFlags |= XL_FULL;
    }
    CopyShort(st.writeBase + st.writePos, bytes, n);
    st.writePos += n;
}

void PutWord(TranslatorState& st, uint16_t w) {
    if (st.writeLimit - st.writePos >= 2) {
        st.writeBase[st.writePos] = static_cast<uint8_t>(w & 0xFF);
        st.writeBase[st.writePos + 1] = static_cast<uint8_t>(w >> 8);
        st.writePos += 2;
        return;
    }
    PutByte(st, static_cast<uint8_t>(w & 0xFF));
    PutByte(st, static_cast<uint8_t>(w >> 8));
}

void PutEntry(TranslatorState& st, uint8_t opcode) {
    const OpcodeEntry& entry = FormulaOpcodeTable[opcode];
    PutBytes(st, entry.output, entry.outputLength);
}

// ---- first pass: the source code -----------------------------------------------

// Looks at the opcode at readPos without moving and sets curOpcode. An
// opcode without a row, marked invalid, a variable-operand opcode with a
// count of 0, or one whose bytes run past the data read sets XL_INVALID and
// counts as no operands.
OpcodeView ExamineOpcode(TranslatorState& st) {
    if (st.viewPos == st.readPos) {
        st.curOpcode = st.viewOpcode;
        return st.view;
    }
    OpcodeView view{OC_INVALID, 0, 1};
    if (!Available(st, st.readPos, 1)) {
        st.errorFlags |= XL_INVALID;
        view.span = 0;
        return view;
    }
    const uint8_t opcode = st.data[st.readPos];
    st.curOpcode = opcode;
    if (opcode >= kOpcodeCount || FormulaOpcodeTable[opcode].classByte == OC_INVALID) {
        st.errorFlags |= XL_INVALID;
        return view;
    }
    const uint8_t classByte = FormulaOpcodeTable[opcode].classByte;
    const uint8_t operandClass = classByte & OC_OPERANDS;
    uint32_t span = classByte >> OC_LENGTH_SHIFT;
    uint16_t operands = operandClass;
    if (operandClass == OC_LEAF) operands = 0;
    if (operandClass == OC_VARIABLE) {
        // A call of no arguments would pass for an operand and have its count
        // byte read as the next opcode.
        if (!Available(st, st.readPos + 1, 1) || st.data[st.readPos + 1] == 0) {
            st.errorFlags |= XL_INVALID;
            return view;
        }
        operands = st.data[st.readPos + 1];
    }
    if ((classByte & OC_COUNTED) != 0) {
        if (!Available(st, st.readPos + span, 1)) {
            st.errorFlags |= XL_INVALID;
            return view;
        }
        span += 1u + st.data[st.readPos + span];
    }
    if (!Available(st, st.readPos, span)) {
        st.errorFlags |= XL_INVALID;
        return view;
    }
    view.classByte = classByte;
    view.operands = operands;
    view.span = span;
    NoteCode(st, st.readPos + span);
    st.viewPos = st.readPos;
    st.view = view;
    st.viewOpcode = opcode;
    return view;
}

uint16_t OperandCount(TranslatorState& st) { return ExamineOpcode(st).operands; }

// Moves over one opcode and its inline bytes; true while no error bit is set.
bool StepToken(TranslatorState& st) {
    const OpcodeView view = ExamineOpcode(st);
    const uint8_t opcode = static_cast<uint8_t>(st.curOpcode);
    if (st.errorFlags != 0) return false;
    st.readPos += view.span;
    // The pair 55, 34 is rewritten in place so that it writes nothing.
    if (opcode == kExpandingOpcode && Available(st, st.readPos, 1)) {
        NoteCode(st, st.readPos + 1);
        if (st.data[st.readPos] == kExpansionFollower) {
            st.data[st.readPos - 1] = kRewrittenExpansion;
            st.data[st.readPos] = kRewrittenFollower;
            st.viewPos = kNoToken;
        }
    }
    if (view.classByte == OC_END) st.errorFlags |= XL_END;
    return st.errorFlags == 0;
}

void EmitNumber(TranslatorState& st, double value) {
    // The token, the double, the text's length word, then the text.
    uint8_t token[kNumberTextAt + kNumberTextCapacity];
    token[0] = TK_NUMBER;
    std::memcpy(token + 1, &value, sizeof value);
    char* text = reinterpret_cast<char*>(token + kNumberTextAt);
    const char* end = FormatNumber(text, kNumberTextCapacity, value, st.context->decimalChar,
                                   kNumberTextFlags);
    size_t n = static_cast<size_t>(end - text);
    if (n >= kNumberTextCapacity) n = 0;
    token[9] = static_cast<uint8_t>(n);
    token[10] = static_cast<uint8_t>(n >> 8);
    PutBytes(st, token, static_cast<uint32_t>(kNumberTextAt + n));
}

// Writes one corner read from the reference list at listPos: the row word,
// then the column word. Returns its bits (1: column absolute, 2: row
// absolute). A corner outside the extent sets XL_INVALID and XL_FULL and
// writes nothing; a list that ends early sets XL_INVALID.
uint8_t EmitAddress(TranslatorState& st, uint32_t& listPos) {
    const FormulaContext& cx = *st.context;
    const uint32_t corner = st.version1 ? kVersion1Corner : kVersion2Corner;
    if (!Available(st, listPos, corner)) {
        st.errorFlags |= XL_INVALID;
        return 0;
    }
    const uint32_t wordsAt = listPos;
    const uint16_t columnWord = LoadWord(st.data + listPos);
    const uint16_t rowWord = LoadWord(st.data + listPos + 2);
    listPos += corner;

    uint8_t bits = 0;
    int32_t column;
    uint16_t columnOut;
    if ((columnWord & kRelativeBit) != 0) {
        const auto offset = static_cast<int8_t>(columnWord & 0xFF);
        column = int32_t{cx.originCol} - cx.firstCol + offset;
        columnOut = static_cast<uint16_t>(offset);
        NarrowWindow(st.window.colLow, st.window.colHigh, cx.firstCol, offset, cx.colCount);
    } else {
        column = int32_t{columnWord} - cx.firstCol;
        columnOut = static_cast<uint16_t>(column);
        bits |= 1;
    }
    if (column < 0 || column >= cx.colCount) {
        st.errorFlags |= XL_INVALID | XL_FULL;
        return 0;
    }
    int32_t row;
    uint16_t rowOut;
    if ((rowWord & kRelativeBit) != 0) {
        int32_t offset = rowWord & kRowOffsetMask;
        if ((offset & kRowOffsetSign) != 0) offset -= kRowOffsetRange;
        row = int32_t{cx.originRow} - cx.firstRow + offset;
        rowOut = static_cast<uint16_t>(offset);
        NarrowWindow(st.window.rowLow, st.window.rowHigh, cx.firstRow, offset, cx.rowCount);
    } else {
        row = int32_t{rowWord} - cx.firstRow;
        rowOut = static_cast<uint16_t>(row);
        bits |= 2;
    }
    if (row < 0 || row >= cx.rowCount) {
        st.errorFlags |= XL_INVALID | XL_FULL;
        return 0;
    }
    if (st.noteWords) {
        NoteListWord(st, wordsAt, st.writePos + 2, (bits & 1) != 0 ? kAbsoluteColumn : kRelativeWord);
        NoteListWord(st, wordsAt + 2, st.writePos, (bits & 2) != 0 ? kAbsoluteRow : kRelativeWord);
    }
    PutWord(st, rowOut);
    PutWord(st, columnOut);
    return bits;
}

// One word of the named-range key: an index within the extent.
uint16_t KeyWord(uint16_t value, bool absolute, uint16_t origin, uint16_t first) {
    if (absolute) return value;
    return static_cast<uint16_t>(value + (origin - first));
}

// Replaces the reference token at T by TK_NAMED_RANGE when a named range of
// the host's table covers exactly the same cells.
void MatchNamedRange(TranslatorState& st, uint32_t t) {
    const FormulaContext& cx = *st.context;
    const uint16_t count = cx.namedRangeCount;
    const uint8_t* table = cx.namedRanges;
    if (count == 0 || table == nullptr) return;

    const uint8_t* token = st.writeBase + t;
    uint16_t r1, c1, r2, c2;
    if (token[0] >= TK_CELL) {
        const uint8_t bits = static_cast<uint8_t>(token[0] - TK_CELL);
        r1 = r2 = KeyWord(LoadWord(token + 1), (bits & 2) != 0, cx.originRow, cx.firstRow);
        c1 = c2 = KeyWord(LoadWord(token + 3), (bits & 1) != 0, cx.originCol, cx.firstCol);
    } else {
        const uint8_t first = static_cast<uint8_t>((token[0] - TK_RANGE) >> 2);
        const uint8_t second = static_cast<uint8_t>((token[0] - TK_RANGE) & 3);
        r1 = KeyWord(LoadWord(token + 1), (first & 2) != 0, cx.originRow, cx.firstRow);
        c1 = KeyWord(LoadWord(token + 3), (first & 1) != 0, cx.originCol, cx.firstCol);
        r2 = KeyWord(LoadWord(token + 5), (second & 2) != 0, cx.originRow, cx.firstRow);
        c2 = KeyWord(LoadWord(token + 7), (second & 1) != 0, cx.originCol, cx.firstCol);
    }
    uint8_t key[kRangeKeyBytes];
    StoreField<uint16_t>(key, 0, r1);
    StoreField<uint16_t>(key, 2, c1);
    StoreField<uint16_t>(key, 4, 0);
    StoreField<uint16_t>(key, 6, r2);
    StoreField<uint16_t>(key, 8, c2);

    // Entry 0 is the active range; the named ranges inside the extent follow.
    for (uint32_t i = 1; i <= count; ++i) {
        const uint8_t* entry = table + i * kNamedRangeEntrySize;
        const uint8_t* bounds = LoadField<const uint8_t*>(entry, kBoundsField);
        if (bounds == nullptr || HostCompareBytes(key, bounds, kRangeKeyBytes) != 0) continue;
        const uint8_t* name = LoadField<const uint8_t*>(entry, kNameField);
        uint16_t n = 0;
        if (name != nullptr) n = HostUnitLength(reinterpret_cast<const uint16_t*>(name));
        if (n > kNameUnits) n = kNameUnits;
        st.writePos = t;
        PutByte(st, TK_NAMED_RANGE);
        PutWord(st, static_cast<uint16_t>(2 * n));
        for (uint16_t k = 0; k < n; ++k) PutWord(st, LoadField<uint16_t>(name, 2u * k));
        return;
    }
}

// A cell or range token from the next entry of its reference list.
void EmitReference(TranslatorState& st, bool range) {
    const uint32_t t = st.writePos;
    PutByte(st, 0);  // the token byte, stored once the corners are known
    const bool reserved = st.writePos == t + 1;
    uint32_t& list = (st.version1 && range) ? st.refPos[1] : st.refPos[0];
    uint32_t position = list;
    if (!st.version1) {
        if (!Available(st, position, kVersion2EntryLead)) {
            st.errorFlags |= XL_INVALID;
            return;
        }
        position += kVersion2EntryLead;
    }
    uint8_t token = static_cast<uint8_t>(TK_CELL + EmitAddress(st, position));
    if (range && st.errorFlags == 0) {
        const uint8_t first = static_cast<uint8_t>(token - TK_CELL);
        const uint8_t second = EmitAddress(st, position);
        token = static_cast<uint8_t>(TK_RANGE + 4 * first + second);
    }
    list = position;
    if (reserved) st.writeBase[t] = token;
    if (st.errorFlags == 0) MatchNamedRange(st, t);
}

// Writes the operand at readPos and moves past it.
void EmitOperand(TranslatorState& st) {
    const uint32_t opcodePos = st.readPos;
    if (!Available(st, opcodePos, 1)) {
        st.errorFlags |= XL_INVALID;
        return;
    }
    const uint8_t opcode = st.data[opcodePos];
    st.readPos += 1;
    NoteCode(st, st.readPos);
    switch (opcode) {
        case FOP_NUMBER: {
            if (!Available(st, st.readPos, 8)) break;
            double value;
            std::memcpy(&value, st.data + st.readPos, sizeof value);
            st.readPos += 8;
            NoteCode(st, st.readPos);
            EmitNumber(st, value);
            return;
        }
        case FOP_INTEGER: {
            if (!Available(st, st.readPos, 2)) break;
            const auto value = static_cast<int16_t>(LoadWord(st.data + st.readPos));
            st.readPos += 2;
            NoteCode(st, st.readPos);
            EmitNumber(st, value);
            return;
        }
        case FOP_CELL:
        case FOP_RANGE:
            EmitReference(st, opcode == FOP_RANGE);
            return;
        case FOP_END:
            st.errorFlags |= XL_END;
            st.readPos = opcodePos;
            return;
        case FOP_STRING: {
            if (!Available(st, st.readPos, 1)) break;
            const uint8_t n = st.data[st.readPos];
            if (!Available(st, st.readPos + 1, n)) break;
            NoteCode(st, st.readPos + 1 + n);
            PutByte(st, TK_STRING);
            PutWord(st, static_cast<uint16_t>(2 * n));
            for (uint32_t i = 0; i < n; ++i) {
                PutByte(st, st.data[st.readPos + 1 + i]);
                PutByte(st, 0);
            }
            st.readPos += 1u + n;
            return;
        }
        default:
            if (opcode < kOpcodeCount) PutEntry(st, opcode);
            return;
    }
    st.errorFlags |= XL_INVALID;
}

// The first pass: every operand with the operators and calls that stand in
// front of it, then the closing tokens that follow it.
void FirstPass(TranslatorState& st) {
    uint8_t pending[kPendingLimit];
    for (;;) {
        const uint32_t operandPos = st.readPos;
        int32_t need = 1;
        size_t pendingCount = 0;
        auto record = [&](uint8_t opcode) {
            if (pendingCount == kPendingLimit) {
                st.errorFlags |= XL_INVALID;
                return;
            }
            pending[pendingCount++] = opcode;
        };
        // Scan forward to the opcode that takes this operand as a later
        // operand, or to the end.
        while (StepToken(st)) {
            const uint16_t k = OperandCount(st);
            if (st.errorFlags != 0) break;
            const auto opcode = static_cast<uint8_t>(st.curOpcode);
            need -= k;
            if (need == 0) {
                if (opcode >= kFirstCallOpcode || FormulaOpcodeTable[opcode].classByte == kUnaryClass)
                    record(opcode);
            } else if (need < 0) {
                if (opcode == kParenthesisedEquals) {
                    record(kEqualsOpcode);
                } else if (opcode < kFirstCallOpcode) {
                    record(opcode);
                } else {
                    record(FOP_END);
                }
            }
            need += 1;
            if (need <= 0 || st.errorFlags != 0) break;
        }
        st.errorFlags &= static_cast<uint16_t>(~XL_END);
        if (st.errorFlags != 0) return;

        for (size_t i = pendingCount; i-- > 0;) PutEntry(st, pending[i]);
        st.readPos = operandPos;
        EmitOperand(st);
        while (st.errorFlags == 0 && OperandCount(st) != 0) {
            if (st.curOpcode == FOP_PARENS || st.curOpcode >= kFirstCallOpcode) PutByte(st, TK_CLOSE);
            StepToken(st);
        }
        if (st.errorFlags != 0) return;
    }
}

// ---- second pass: the intermediate stream -----------------------------------------

// Size of the token at position in stream (length end), operand bytes and
// counted bytes included; false for a token without an attribute or one that
// runs past end.
bool TokenSize(const uint8_t* stream, uint32_t end, uint32_t position, uint32_t& size) {
    if (position >= end) return false;
    const uint8_t token = stream[position];
    if (token >= kTokenCount) return false;
    const uint8_t attribute = TokenAttributeTable[token];
    size = 1u + (attribute & TA_OPERAND_BYTES);
    if ((attribute & TA_COUNTED) != 0) {
        if (end - position < size + 2) return false;
        size += 2u + LoadWord(stream + position + size);
    }
    return end - position >= size;
}

// True when every token of the stream is known and lies within it, and its
// nesting never drops below 0 and ends at 0. When rewritten is given it
// tells whether the stream holds a token that the copy into the final
// stream changes, a TK_CALL or a TK_DROPPED.
bool StreamIsBalanced(const uint8_t* stream, uint32_t length, bool* rewritten = nullptr) {
    int32_t depth = 0;
    uint32_t position = 0;
    bool changes = false;
    while (position < length) {
        uint32_t size = 0;
        if (!TokenSize(stream, length, position, size)) return false;
        const uint8_t token = stream[position];
        const uint8_t attribute = TokenAttributeTable[token];
        if ((attribute & TA_OPEN) != 0) ++depth;
        if ((attribute & TA_CLOSE) != 0 && --depth < 0) return false;
        changes = changes || token == TK_CALL || token == TK_DROPPED;
        position += size;
    }
    if (rewritten != nullptr) *rewritten = changes;
    return depth == 0;
}

enum class ArgumentEnd { Separator, Close, Failed };

// Moves readPos over one argument of the intermediate stream: after its
// TK_SEPARATOR, or for a call's last argument after the call's TK_CLOSE.
ArgumentEnd SkipArgument(TranslatorState& st) {
    int32_t depth = 0;
    for (;;) {
        uint32_t size = 0;
        if (!TokenSize(st.scratch, st.streamEnd, st.readPos, size)) {
            st.errorFlags |= XL_INVALID;
            return ArgumentEnd::Failed;
        }
        const uint8_t token = st.scratch[st.readPos];
        st.curOpcode = token;
        st.readPos += size;
        const uint8_t attribute = TokenAttributeTable[token];
        if ((attribute & TA_OPEN) != 0) ++depth;
        if ((attribute & TA_CLOSE) != 0 && --depth < 0) return ArgumentEnd::Close;
        if ((attribute & TA_ARG_END) != 0 && depth == 0) return ArgumentEnd::Separator;
    }
}

// Skips count arguments of the call whose arguments begin at readPos. Each
// skipped argument but the last must be followed by another one; the last
// may end the call only when lastMayClose. A call with fewer arguments fails.
bool SkipArguments(TranslatorState& st, unsigned count, bool lastMayClose) {
    for (unsigned j = 0; j < count; ++j) {
        const ArgumentEnd end = SkipArgument(st);
        if (end == ArgumentEnd::Failed) return false;
        if (end == ArgumentEnd::Close && (j + 1 < count || !lastMayClose)) {
            st.errorFlags |= XL_INVALID;
            return false;
        }
    }
    return true;
}

void CopyTokens(TranslatorState& st, uint32_t end);

// Writes the arguments of the call just copied as its pattern says.
void ApplyPattern(TranslatorState& st, uint8_t callId) {
    const uint8_t* pattern = ArgumentPatterns[SelectPattern(callId)];
    const uint32_t firstArgument = st.readPos;
    for (size_t i = 0; i < kPatternBytes; ++i) {
        const uint8_t n = pattern[i];
        const bool ends = n >= AP_END;
        st.readPos = firstArgument;
        if (!SkipArguments(st, n & AP_ARGUMENT, ends)) return;
        if (ends) {
            if ((n & ~AP_ARGUMENT) == AP_END_SKIP_CALL) {
                ArgumentEnd end;
                do {
                    end = SkipArgument(st);
                } while (end == ArgumentEnd::Separator);
            }
            return;
        }
        if ((n & AP_OPEN) != 0) PutByte(st, TK_OPEN);
        const uint32_t argumentStart = st.readPos;
        if (SkipArgument(st) == ArgumentEnd::Failed) return;
        const uint32_t argumentEnd = st.readPos;
        st.readPos = argumentStart;
        if (st.patternDepth >= kMaxPatternDepth) {
            st.errorFlags |= XL_INVALID;
            return;
        }
        ++st.patternDepth;
        CopyTokens(st, argumentEnd);
        --st.patternDepth;
        if (st.errorFlags != 0) return;
        // Take back the argument's own separator or close.
        if (st.writePos == 0 || (st.writeBase[st.writePos - 1] != TK_SEPARATOR &&
                                 st.writeBase[st.writePos - 1] != TK_CLOSE)) {
            st.errorFlags |= XL_INVALID;
            return;
        }
        st.writePos -= 1;
        if ((n & AP_PLUS_ONE) != 0) {
            PutBytes(st, PlusOneSuffix, kPlusOneLength);
        }
        if ((n & AP_ZERO) != 0) {
            PutBytes(st, ZeroArgument, kZeroArgumentLength);
        }
        PutByte(st, (n & AP_CLOSE) != 0 ? TK_CLOSE : TK_SEPARATOR);
    }
}

// Copies the intermediate stream from readPos up to end into the final
// stream, applying the call rules.
void CopyTokens(TranslatorState& st, uint32_t end) {
    while (st.readPos < end && st.errorFlags == 0) {
        const uint32_t tokenPos = st.readPos;
        uint32_t size = 0;
        if (!TokenSize(st.scratch, st.streamEnd, tokenPos, size)) {
            st.errorFlags |= XL_INVALID;
            return;
        }
        PutBytes(st, st.scratch + tokenPos, size);
        st.readPos = tokenPos + size;
        st.curOpcode = st.scratch[tokenPos + size - 1];
        if (st.errorFlags != 0) return;
        const uint32_t previous = st.lastToken;
        st.lastToken = tokenPos;

        const uint8_t token = st.scratch[tokenPos];
        if (token == TK_DROPPED) {
            st.writePos -= 1;
            continue;
        }
        if (token != TK_CALL) continue;

        const uint8_t callId = st.scratch[tokenPos + 1];
        const auto storedId = static_cast<uint8_t>(callId % kCallIdModulus);
        st.writeBase[st.writePos - 1] = storedId;
        // A call 23 that is the first argument of another call 23 merges into
        // it: its token goes, its close becomes TK_DROPPED, and its arguments
        // become the outer call's leading ones. Only the token copied right
        // before counts as the outer call.
        if (storedId == kMergingCallId && previous != kNoToken && previous + 2 == tokenPos &&
            st.scratch[previous] == TK_CALL && st.scratch[previous + 1] == kMergingCallId) {
            st.writePos -= 2;
            if (SkipArgument(st) != ArgumentEnd::Separator ||
                SkipArgument(st) != ArgumentEnd::Close) {
                st.errorFlags |= XL_INVALID;
                return;
            }
            st.scratch[st.readPos - 1] = TK_DROPPED;
            st.readPos = tokenPos + 2;
            continue;
        }
        ApplyPattern(st, callId);
    }
}

// The absolute words of a translation whose final stream is the first
// pass's: each read for nothing but its address, past every byte read as
// code (the reference-list offsets among them) and apart from every relative
// word. Any other leaves count 0.
void CollectAbsoluteWords(const TranslatorState& st, AbsoluteWords& out) {
    out.count = 0;
    if (st.listWordCount > kListWordLimit) return;
    AbsoluteWords kept{};
    for (uint32_t i = 0; i < st.listWordCount; ++i) {
        const ListWord& word = st.listWords[i];
        if (word.kind == kRelativeWord) continue;
        if (word.dataAt < st.codeEnd || word.dataAt + 2 > UINT8_MAX || word.streamAt + 2 > UINT8_MAX)
            return;
        for (uint32_t j = 0; j < st.listWordCount; ++j) {
            const ListWord& other = st.listWords[j];
            if (other.kind == kRelativeWord && other.dataAt + 2 > word.dataAt &&
                word.dataAt + 2 > other.dataAt)
                return;
        }
        if (kept.count == kMaxAbsoluteWords) return;
        kept.words[kept.count++] = {static_cast<uint8_t>(word.dataAt), static_cast<uint8_t>(word.streamAt),
                                    static_cast<uint8_t>(word.kind == kAbsoluteRow ? 1 : 0)};
    }
    out = kept;
}

// The translation proper; the error bits stay in the state.
uint16_t Translate(TranslatorState& st, AbsoluteWords* absolute) {
    uint8_t* data = st.data;
    uint8_t* scratch = st.scratch;
    const uint32_t header = st.version1 ? kVersion1Header : kVersion2Header;
    if (st.dataLength < header) {
        st.errorFlags |= XL_INVALID;
        return 0;
    }
    st.refPos[0] = LoadWord(data);
    if (st.version1) st.refPos[1] = LoadWord(data + 2);
    st.readPos = header;
    st.writeBase = scratch;
    st.writePos = 0;
    st.writeLimit = kIntermediateLimit;

    FirstPass(st);
    st.errorFlags &= static_cast<uint16_t>(~XL_END);
    if (st.errorFlags != 0) return 0;
    st.streamEnd = st.writePos;
    bool rewritten = false;
    if (!StreamIsBalanced(scratch, st.streamEnd, &rewritten)) {
        st.errorFlags |= XL_INVALID;
        return 0;
    }
    if (!rewritten) {
        // Without calls and dropped tokens the second pass would copy every
        // token as it stands, and the copy fits: the final stream is the
        // intermediate one, balanced as it is.
        static_assert(kIntermediateLimit <= kFinalStreamLimit);
        std::memcpy(data, scratch, st.streamEnd);
        data[st.streamEnd] = 0;
        if (absolute != nullptr) CollectAbsoluteWords(st, *absolute);
        return static_cast<uint16_t>(st.streamEnd);
    }

    st.readPos = 0;
    st.writeBase = data;
    st.writePos = 0;
    st.writeLimit = kFinalStreamLimit;
    CopyTokens(st, st.streamEnd);
    if (st.errorFlags != 0) return 0;
    if (!StreamIsBalanced(data, st.writePos)) {
        st.errorFlags |= XL_INVALID;
        return 0;
    }
    data[st.writePos] = 0;
    return static_cast<uint16_t>(st.writePos);
}

}  // namespace

uint16_t TranslateFormula(uint8_t* data, uint16_t dataLength, uint8_t* scratch,
                          const FormulaContext& context, uint16_t* errorBits,
                          OriginWindow* window, AbsoluteWords* absolute) {
    TranslatorState st{};
    st.data = data;
    st.dataLength = dataLength;
    st.scratch = scratch;
    st.context = &context;
    st.version1 = context.formatId < FORMAT_ID_V2;
    st.lastToken = kNoToken;
    st.viewPos = kNoToken;
    st.window = {0, UINT16_MAX, 0, UINT16_MAX};
    st.noteWords = absolute != nullptr;
    if (absolute != nullptr) absolute->count = 0;
    const uint16_t length = Translate(st, absolute);
    if (errorBits != nullptr) *errorBits = st.errorFlags;
    if (window != nullptr) *window = st.window;
    return length;
}

}  // namespace vwks
