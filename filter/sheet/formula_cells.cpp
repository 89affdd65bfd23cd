#include "sheet/formula_cells.h"

#include <cstring>

#include "driver/host_interface.h"
#include "driver/reader.h"
#include "driver/record_opcodes.h"
#include "formula/formula_tables.h"
#include "formula/kept_translations.h"
#include "formula/translator.h"
#include "settings/label_text.h"
#include "settings/named_ranges.h"
#include "sheet/cell_values.h"
#include "sheet/table_output.h"

namespace vwks {

namespace {

// Formula data read from one record; the rest of a longer body is skipped.
constexpr uint16_t kFormulaDataLimit = 999;
// A body read whole: the value, the formula's length word and its data.
constexpr int32_t kFormulaBodyLimit = 8 + 2 + kFormulaDataLimit;

static_assert(kFormulaBufferSize >= kFormulaDataCapacity);
static_assert(kFormulaBufferSize >= kFormulaDataLimit);
static_assert(kFormulaBufferSize >= kFormulaBodyLimit);
// A whole body's data is matched against the kept translations where it
// stands, a whole kept field from there.
static_assert(10 + kKeptFormulaData <= kFormulaBufferSize);
static_assert(kFormulaWorkSize >= kIntermediateLimit);

// Display class of a format word (bits 8-11); class 9 shows text.
constexpr uint16_t kClassMask = 0x0F00;
constexpr uint16_t kTextClass = 0x0900;

// Bytes of a TK_NUMBER before its text: token, double, u16 length.
constexpr size_t kNumberTextAt = 11;

// What follows a formula record: the rest of its body is skipped and the
// next record's header read. On version 1, from a known position, a cell
// record's header is read on through its cell header, as the walk's advance
// reads it, and left to the walk (CellStartLeft).
enum class Following { StringResult, OtherRecord, CellStartLeft, NoRecord };

[[gnu::always_inline]] inline Following ReadFollowingHeader(WorkArea& wa) {
    if (wa.reader.recRemaining != 0) SkipBytes(wa, wa.reader.recRemaining);
    if (!IsVersion2(wa) && wa.reader.positionKnown != 0 && wa.reader.positionLost == 0) {
        uint8_t format = 0;
        uint32_t place = 0;
        if (ReadVersion1CellStart(wa, format, place)) {
            LeaveCellStart(wa, format, place);
            return Following::CellStartLeft;
        }
    } else {
        ReadRecordHeader(wa);
    }
    if (wa.reader.status != 0) return Following::NoRecord;
    return wa.reader.recType == REC_FORMULA_STRING ? Following::StringResult : Following::OtherRecord;
}

// Leaves the record after a formula to the cell pass: its skip moves back
// over the header just read, so that the record is read again in turn. A
// failed read leaves no header to return to. A cell start left is the
// walk's already.
void ReturnToHeader(WorkArea& wa, Following following) {
    if (following == Following::OtherRecord)
        UnreadRecordHeader(wa);
    else if (following == Following::NoRecord)
        EndRecordHere(wa);
}

// In formula mode, where every record lies whole in the file (the flag of
// the grouped label bodies), a body of a value, a length word and up to
// kFormulaDataLimit bytes of data is read whole into the formula buffer: in
// groups of four, then a word and a byte for what is left. The value is taken
// from it, and the data stands at dataAt, m its length. False
// leaves the body to be read piece by piece.
bool ReadWholeBody(WorkArea& wa, bool formulaMode, uint16_t& m, uint16_t& dataAt) {
    const int32_t total = wa.reader.recRemaining;
    if (!formulaMode || wa.groupedLabels == 0 || total < 10 || total > kFormulaBodyLimit) return false;
    uint8_t* const buffer = wa.formulaBuffer;
    const auto grouped = static_cast<uint16_t>(total & ~3);
    ReadBytes(wa, buffer, grouped);
    if ((total & 2) != 0) StoreField<uint16_t>(buffer, grouped, ReadWord(wa));
    if ((total & 1) != 0) buffer[total - 1] = ReadByte(wa);
    std::memcpy(&wa.cell.numberValue, buffer, sizeof wa.cell.numberValue);
    m = static_cast<uint16_t>(total - 10);
    dataAt = 10;
    return true;
}

}  // namespace

void RenderFormulaText(char* out, size_t capacity, const uint8_t* tokens, size_t length) {
    if (capacity == 0) return;
    size_t i = 0;
    size_t pos = 0;
    // Room for k more characters and the final 0.
    auto room = [&](size_t k) { return capacity - i > k; };
    auto stop = [&] { out[0] = 0; };
    while (pos < length && tokens[pos] != 0) {
        const uint8_t t = tokens[pos];
        if (t == TK_COMPARE) {
            if (length - pos < 2 || tokens[pos + 1] >= kCompareCount || !room(2)) return stop();
            const uint8_t a = tokens[pos + 1];
            out[i++] = kCompareFirstText[a];
            if (kCompareSecondText[a] != '_') out[i++] = kCompareSecondText[a];
            pos += 2;
            continue;
        }
        if (t == TK_NUMBER) {
            if (length - pos < kNumberTextAt) return stop();
            const size_t n = tokens[pos + 9];  // the low byte of the text length
            if (length - pos - kNumberTextAt < n || !room(n)) return stop();
            std::memcpy(out + i, tokens + pos + kNumberTextAt, n);
            i += n;
            pos += kNumberTextAt + n;
            continue;
        }
        if (t >= kTextTokenCount) return stop();
        const char c = TokenTextTable[t];
        if (c == '_' || !room(1)) return stop();
        out[i++] = c;
        pos += 1;
    }
    out[i] = 0;
}

void ConvertFormulaCell(WorkArea& wa) {
    if (TakeCellFormat(wa) == 0) {
        // A cell that writes nothing takes its string result with it.
        const Following following = ReadFollowingHeader(wa);
        if (following != Following::StringResult) ReturnToHeader(wa, following);
        return;
    }
    const bool formulaMode = (HostOptionWord() & OPT_FORMULA_MODE) != 0;
    uint16_t m = 0;
    uint16_t dataAt = 0;  // where the data stands in the formula buffer
    if (!ReadWholeBody(wa, formulaMode, m, dataAt)) {
        // A short body leaves the rest of the value 0, not the previous cell's.
        uint8_t value[sizeof wa.cell.numberValue] = {};
        ReadBytes(wa, value, sizeof value);
        std::memcpy(&wa.cell.numberValue, value, sizeof value);
        ReadWord(wa);
        if (formulaMode) {
            if (wa.reader.recRemaining > 0)
                m = wa.reader.recRemaining < kFormulaDataLimit ? static_cast<uint16_t>(wa.reader.recRemaining)
                                                               : kFormulaDataLimit;
            ReadBytes(wa, wa.formulaBuffer, m);
        }
    }

    if (formulaMode) {
        const NamedRangeTable names = PublishedNamedRanges();
        const FormulaContext context{wa.reader.cellRow,  wa.reader.cellCol,  wa.firstRow,    wa.firstCol,
                                     wa.rowCount, wa.colCount, HostFormatId(), '.',
                                     names.entries, names.count};
        wa.cell.valueBlockLength = TranslateKeepingAt(wa.keptFormulas, wa.formulaBuffer, wa.formulaBuffer + dataAt,
                                                      m, wa.scratch.formulaWork, context);
        if (wa.cell.valueBlockLength != 0 && (wa.cell.formatWord & kClassMask) == kTextClass) {
            // A text-format cell shows its formula as text and carries none.
            RenderFormulaText(wa.formulaText, sizeof wa.formulaText, wa.formulaBuffer,
                              wa.cell.valueBlockLength);
            wa.cell.valueBlockLength = 0;
            wa.cell.cellFlags |= CF_TEXT_RESULT;
        }
    }

    const uint16_t row = wa.reader.cellRow, column = wa.reader.cellCol, page = wa.reader.cellPage;
    const Following following = ReadFollowingHeader(wa);
    if (following != Following::StringResult) {
        ShowValue(wa, wa.cell.numberValue);
        ReturnToHeader(wa, following);
        return;
    }
    if (ReadCellFormat(wa) != 0) {
        // The string replaces the number; the formula stays with the cell.
        EmitCell(wa, ALIGN_LEFT);
        ConvertLabelText(wa, ReadByte(wa));
        return;
    }
    // A string result that is not this cell's: the cell shows its number and
    // the string record is consumed.
    wa.reader.cellRow = row;
    wa.reader.cellCol = column;
    wa.reader.cellPage = page;
    ShowValue(wa, wa.cell.numberValue);
}

}  // namespace vwks
