// The formula translator called directly, with the reference host serving
// the named-range table and the compare and length services.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/host_interface.h"
#include "formula/formula_tables.h"
#include "formula/kept_translations.h"
#include "formula/translator.h"
#include "document/formula_text.h"
#include "settings/named_ranges.h"
#include "support/test_host.h"

namespace vwks::test {
namespace {

struct Name {
    std::string name;
    Cell first, last;
};

// A version-1 sheet whose active range A1..T100 is the extent (rows 0-99,
// columns 0-19), with the given named ranges rebased into the host's table.
std::unique_ptr<OpenedFilter> OpenSheet(const std::vector<Name>& names = {}) {
    Worksheet ws(1);
    ws.Bof().ActiveRange({0, 0}, {19, 99});
    for (const Name& n : names) ws.NamedRange(n.name, n.first, n.last);
    ws.Eof();
    auto filter = std::make_unique<OpenedFilter>(ws.Data(), LinkedSettings(836));
    EXPECT_EQ(filter->OpenStatus(), 0);
    EXPECT_TRUE(filter->Host().MarkRange(0));
    ComputeExtent(filter->Wa());
    return filter;
}

// The formula cell at row 2, column 1 of that extent.
FormulaContext Context(uint16_t formatId = 836) { return {2, 1, 0, 0, 100, 20, formatId, '.'}; }

// Version-1 formula data: the two list offsets, the code, the cell list, the range list.
Bytes V1Data(const Bytes& code, const Bytes& cells = {}, const Bytes& ranges = {}) {
    Bytes data;
    PutU16(data, static_cast<uint16_t>(4 + code.size()));
    PutU16(data, static_cast<uint16_t>(4 + code.size() + cells.size()));
    data.insert(data.end(), code.begin(), code.end());
    data.insert(data.end(), cells.begin(), cells.end());
    data.insert(data.end(), ranges.begin(), ranges.end());
    return data;
}

// Version-2 formula data: the list offset, the code, the one reference list.
Bytes V2Data(const Bytes& code, const Bytes& list) {
    Bytes data;
    PutU16(data, static_cast<uint16_t>(2 + code.size()));
    data.insert(data.end(), code.begin(), code.end());
    data.insert(data.end(), list.begin(), list.end());
    return data;
}

// A version-1 list entry: column word, row word.
Bytes Corner(uint16_t columnWord, uint16_t rowWord) {
    Bytes b;
    PutU16(b, columnWord);
    PutU16(b, rowWord);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The TK_NUMBER token of value with its text.
Bytes Num(double value, const std::string& text) {
    Bytes b{TK_NUMBER};
    PutDouble(b, value);
    PutU16(b, static_cast<uint16_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// An absolute TK_CELL: row and column indexes within the extent.
Bytes AbsCell(uint16_t col, uint16_t row) {
    Bytes b{static_cast<uint8_t>(TK_CELL + 3)};
    PutU16(b, row);
    PutU16(b, col);
    return b;
}

struct Result {
    uint16_t length = 0;
    uint16_t errors = 0;
    Bytes stream;
    bool terminated = false;
};

// Translates data; tail bytes stand in the buffer after the data but are not
// counted as read. The intermediate buffer is preceded by the bytes of a
// call 23 token, so that a merge test reading before the stream would see one.
Result Translate(const Bytes& data, FormulaContext context = Context(),
                 const Bytes& tail = {}) {
    // The named ranges of the sheet the test opened.
    const NamedRangeTable names = PublishedNamedRanges();
    context.namedRanges = names.entries;
    context.namedRangeCount = names.count;
    std::vector<uint8_t> buffer(kFormulaBufferSize, 0);
    EXPECT_LE(data.size() + tail.size(), buffer.size());
    std::copy(data.begin(), data.end(), buffer.begin());
    std::copy(tail.begin(), tail.end(), buffer.begin() + static_cast<long>(data.size()));
    std::vector<uint8_t> scratch(kFormulaWorkSize + 2, 0);
    scratch[0] = TK_CALL;
    scratch[1] = 23;
    Result r;
    r.length = TranslateFormula(buffer.data(), static_cast<uint16_t>(data.size()),
                                scratch.data() + 2, context, &r.errors);
    r.stream.assign(buffer.begin(), buffer.begin() + r.length);
    r.terminated = buffer[r.length] == 0;
    return r;
}

// The infix text of a final stream, as the reference host reads it.
std::string Infix(const Bytes& stream) {
    doc::FormulaPlace place;
    place.cellRow = 2;
    place.cellCol = 1;
    return doc::DecodeFormula(stream.data(), stream.size(), place).text;
}

std::string Hex(const Bytes& bytes) {
    std::string out;
    char b[4];
    for (uint8_t x : bytes) {
        std::snprintf(b, sizeof b, "%02X ", x);
        out += b;
    }
    return out;
}

class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override { filter_ = OpenSheet(); }
    std::unique_ptr<OpenedFilter> filter_;
};

// ---- the worked examples --------------------------------------------------------

TEST_F(TranslatorTest, WorkedExamplesByteForByte) {
    const Bytes x = AbsCell(0, 0), y = AbsCell(1, 0), z = AbsCell(2, 0);
    const Bytes xList = Corner(0, 0), yList = Corner(1, 0), zList = Corner(2, 0);
    struct Case {
        const char* name;
        Bytes data;
        Bytes expected;
    } cases[] = {
        {"relative cell plus 2", V1Data({1, 5, 2, 0, 9, 3}, Corner(0x80FF, 0x9FFE)),
         Cat({{0x40, 0xFE, 0xFF, 0xFF, 0xFF, 0x01}, Num(2, "2")})},
        {"absolute cell plus 2", V1Data({1, 5, 2, 0, 9, 3}, Corner(0, 0)),
         Cat({{0x43, 0, 0, 0, 0, 0x01}, Num(2, "2")})},
        {"3*(4+5)", V1Data({5, 3, 0, 5, 4, 0, 5, 5, 0, 9, 4, 0x0B, 3}),
         Cat({Num(3, "3"), {0x03, 0x17}, Num(4, "4"), {0x01}, Num(5, "5"), {0x18}})},
        {"call 44 swaps its arguments", V1Data({1, 5, 2, 0, 0x59, 3}, xList),
         Cat({{0x0D, 0x2C}, Num(2, "2"), {0x16}, x, {0x18}})},
        {"nested call 23 merges", V1Data({1, 1, 0x18, 1, 0x18, 3}, Cat({xList, yList, zList})),
         Cat({{0x0D, 0x17}, x, {0x16}, y, {0x16}, z, {0x18}})},
        {"call 24 adds one to its second argument",
         V1Data({1, 1, 1, 0x49, 3}, Cat({xList, yList, zList})),
         Cat({{0x0D, 0x18}, x, {0x16, 0x17}, y, {0x18, 0x01}, Num(1, "1"), {0x16}, z, {0x18}})},
    };
    for (const Case& c : cases) {
        const Result r = Translate(c.data);
        EXPECT_EQ(Hex(r.stream), Hex(c.expected)) << c.name;
        EXPECT_EQ(r.length, c.expected.size()) << c.name;
        EXPECT_TRUE(r.terminated) << c.name;
    }
}

TEST_F(TranslatorTest, VersionTwoListsSkipTheLeadAndPageWords) {
    Bytes cell;  // skipped word, column, row, page
    PutU16(cell, 0xAAAA);
    PutU16(cell, 0x80FF);
    PutU16(cell, 0x9FFE);
    PutU16(cell, 0x5555);
    Result r = Translate(V2Data({1, 5, 2, 0, 9, 3}, cell), Context(838));
    EXPECT_EQ(Hex(r.stream), Hex(Cat({{0x40, 0xFE, 0xFF, 0xFF, 0xFF, 0x01}, Num(2, "2")})));

    Bytes range;  // skipped word, then column, row, page of each corner
    for (uint16_t w : std::initializer_list<uint16_t>{0xAAAA, 0x0001, 0x0002, 0x0007, 0x8001, 0x8003, 0x0007}) PutU16(range, w);
    r = Translate(V2Data({2, 3}, range), Context(838));
    // First corner absolute (bits 3), second relative (+1 column, +3 rows).
    EXPECT_EQ(Hex(r.stream), Hex({48 + 4 * 3 + 0, 2, 0, 1, 0, 3, 0, 1, 0}));
}

// ---- edge cases of the tables and the translator ---------------------------------

TEST_F(TranslatorTest, EdgeCases) {
    const Bytes two = Num(2, "2");
    Bytes longString{6, 200};
    Bytes longToken{TK_STRING, 0x90, 0x01};  // 400 bytes follow
    for (int i = 0; i < 200; ++i) {
        longString.push_back(static_cast<uint8_t>('a' + i % 26));
        longToken.push_back(static_cast<uint8_t>('a' + i % 26));
        longToken.push_back(0);
    }
    longString.push_back(FOP_END);
    struct Case {
        const char* name;
        Bytes data;
        Bytes expected;      // empty: the translation fails
        uint16_t errors;     // XL_ bits when it fails
    } cases[] = {
        {"only FOP_END", V1Data({3}), {}, 0},
        {"opcode 55 alone", V1Data({55, 3}), {0x17, 0x0D, 0x1C, 0x18, 0x01, 0x0D, 0x43, 0x18, 0x18}, 0},
        {"the pair 55, 34 at the start", V1Data({55, 34, 5, 2, 0, 9, 3}), Cat({{0x01}, two}), 0},
        {"the pair 55, 34 after an operand", V1Data({5, 1, 0, 55, 34, 9, 3}), {}, XL_INVALID},
        {"parentheses stop the merge", V1Data({7, 7, 24, 4, 7, 24, 3}),
         {0x0D, 0x17, 0x17, 0x0D, 0x17, 0x23, 0x16, 0x23, 0x18, 0x18, 0x16, 0x23, 0x18}, 0},
        {"opcode 113", V1Data({7, 7, 113, 3}), {0x17, 0x23, 0x15, 0x01, 0x23, 0x18}, 0},
        {"a cell outside the extent", V1Data({1, 3}, Corner(20, 0)), {}, XL_INVALID | XL_FULL},
        {"a row above the extent", V1Data({1, 3}, Corner(0, 0x9FFD)), {}, XL_INVALID | XL_FULL},
        {"a 200-character string", V1Data(longString), longToken, 0},
        {"the integer -5", V1Data({5, 0xFB, 0xFF, 3}), Num(-5, "-5"), 0},
        {"an opcode of 143", V1Data({7, 143, 3}), {}, XL_INVALID},
        {"an invalid opcode", V1Data({7, 25, 3}), {}, XL_INVALID},
        {"a call of no arguments", V1Data({0x30, 0x00, 3}), {}, XL_INVALID},
        {"a call left open by its pattern", V1Data({7, 0x30, 1, 3}), {}, XL_INVALID},
        {"a call with too few operands", V1Data({7, 24, 3}), {}, XL_INVALID},
        {"data shorter than its list offsets", {4, 0, 4}, {}, XL_INVALID},
    };
    for (const Case& c : cases) {
        const Result r = Translate(c.data);
        EXPECT_EQ(Hex(r.stream), Hex(c.expected)) << c.name;
        if (c.expected.empty()) {
            EXPECT_EQ(r.length, 0) << c.name;
            EXPECT_EQ(r.errors, c.errors) << c.name;
        }
    }
}

// A call 23 at the very start of the stream has no call before it to merge
// into, whatever lies in memory before the intermediate buffer.
TEST_F(TranslatorTest, LeadingCallDoesNotMergeWithBytesBeforeTheStream) {
    const Result r = Translate(V1Data({1, 1, 24, 3}, Cat({Corner(0, 0), Corner(1, 0)})));
    EXPECT_EQ(Hex(r.stream), Hex(Cat({{0x0D, 0x17}, AbsCell(0, 0), {0x16}, AbsCell(1, 0), {0x18}})));
}

TEST_F(TranslatorTest, PatternedCallsReorderAndExtendTheirArguments) {
    // Each opcode applied to the integers 1, 2, ... as its operands.
    struct Case {
        uint8_t opcode;
        int operands;
        const char* infix;
    } cases[] = {
        {89, 2, "fn44(2,1)"},
        {86, 2, "fn18(2,1)"},
        {56, 3, "fn16(2,1,3,0)"},
        {57, 3, "fn15(2,1,3,0)"},
        {58, 3, "fn17(2,0,1,3)"},
        {117, 3, "fn14(2,0,1,3)"},
        {118, 3, "fn14(1,3,0,2)"},
        {73, 3, "fn24(1,(2)+1,3)"},
        {106, 4, "fn40(1,(2)+1,3,4)"},
        {98, 3, "fn20(1,(2)+1,(3)+1)"},
        {76, 3, "fn45(1,2)"},
        {48, 2, "fn81((1)+1,2)"},
        {129, 5, "fn14(1,3,2,4,5)"},
        {126, 5, "fn15(1,3,2,4,5)"},
        {127, 5, "fn16(1,3,2,4,5)"},
        {128, 5, "fn17(1,4,3,2,5)"},
        {130, 5, "fn60(3,2,1,4,5)"},
        {85, 3, "fn19(1,2,3)"},
    };
    for (const Case& c : cases) {
        Bytes code;
        for (int i = 1; i <= c.operands; ++i) {
            code.push_back(FOP_INTEGER);
            PutU16(code, static_cast<uint16_t>(i));
        }
        code.push_back(c.opcode);
        if ((FormulaOpcodeTable[c.opcode].classByte & OC_OPERANDS) == OC_VARIABLE)
            code.push_back(static_cast<uint8_t>(c.operands));
        code.push_back(FOP_END);
        const Result r = Translate(V1Data(code));
        EXPECT_EQ(Infix(r.stream), c.infix) << "opcode " << int{c.opcode};
        // No pattern-selecting id of 112 or more survives.
        EXPECT_LT(r.stream.at(1), kCallIdModulus) << "opcode " << int{c.opcode};
    }
}

// ---- bounds of the data read -------------------------------------------------------

// Each formula is cut short; the bytes that would complete it stand in the
// buffer right after the data read, where the translator must not look.
TEST_F(TranslatorTest, ReadsStayWithinTheDataRead) {
    struct Case {
        const char* name;
        Bytes data;
        Bytes tail;
    } cases[] = {
        {"code without FOP_END", V1Data({7}), {3}},
        {"a cut double", V1Data({0, 0, 0, 0, 0}), {0, 0, 0, 0, 3}},
        {"a cut integer", V1Data({5, 2}), {0, 3}},
        {"a cut string", {8, 0, 8, 0, 6, 3, 'a', 'b'}, {'c', 3}},
        {"a cut count byte", V1Data({7, 0x51}), {1, 3}},
        {"a cut cell entry", {6, 0, 10, 0, 1, 3, 0}, {0, 0, 0}},
        {"a cell list past the data", {0xF0, 0xFF, 0, 0, 1, 3}, {}},
        {"a missing range entry", V1Data({1, 2, 9, 3}, Corner(0, 0)), Cat({Corner(0, 0), Corner(1, 1)})},
    };
    for (const Case& c : cases) {
        const Result cut = Translate(c.data, Context(), c.tail);
        EXPECT_EQ(cut.length, 0) << c.name;
        EXPECT_EQ(cut.errors & XL_INVALID, XL_INVALID) << c.name;
    }
    // With the tails counted the same formulas translate (the cut list
    // offset aside, which points nowhere).
    for (const Case& c : cases) {
        if (c.tail.empty()) continue;
        const Result whole = Translate(Cat({c.data, c.tail}));
        EXPECT_GT(whole.length, 0) << c.name;
    }
}

// ---- write limits, pending list and nesting depth -------------------------------------

// 1 "+" 0 "+" 0 ... : an integer and n times (plus, zero): 12 + 2n intermediate bytes.
Bytes SumOfZeros(int n, const Bytes& first = {5, 1, 0}) {
    Bytes code = first;
    for (int i = 0; i < n; ++i) {
        code.push_back(7);
        code.push_back(9);
    }
    code.push_back(FOP_END);
    return V1Data(code);
}

TEST_F(TranslatorTest, FirstPassWritesAtMost994Bytes) {
    EXPECT_EQ(Translate(SumOfZeros(491)).length, 994);  // 12 + 982
    // A one-character string (5 bytes) and 495 terms: 995 bytes.
    const Result r = Translate(SumOfZeros(495, {6, 1, 'a'}));
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.errors, XL_FULL);
}

TEST_F(TranslatorTest, SecondPassWritesAtMost1022Bytes) {
    // calls 20 (each 38 final bytes from 8 intermediate ones), then integers
    // and zeros, all joined by plus.
    auto build = [](int calls, int integers, int zeros) {
        Bytes code;
        for (int i = 0; i < calls; ++i) {
            code.insert(code.end(), {7, 7, 7, 98});
            if (i > 0) code.push_back(9);
        }
        for (int i = 0; i < integers; ++i) code.insert(code.end(), {5, 1, 0, 9});
        for (int i = 0; i < zeros; ++i) code.insert(code.end(), {7, 9});
        code.push_back(FOP_END);
        return V1Data(code);
    };
    EXPECT_EQ(Translate(build(25, 2, 11)).length, 1022);
    const Result r = Translate(build(25, 1, 18));  // 1023 bytes
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.errors, XL_FULL);
}

TEST_F(TranslatorTest, AtMost112OpcodesStandBeforeOneOperand) {
    auto minuses = [](int n) {
        Bytes code{7};
        code.insert(code.end(), static_cast<size_t>(n), 8);
        code.push_back(FOP_END);
        return V1Data(code);
    };
    const Result fits = Translate(minuses(112));
    EXPECT_EQ(fits.length, 113);
    EXPECT_EQ(fits.stream.back(), TK_ZERO);
    const Result deeper = Translate(minuses(113));
    EXPECT_EQ(deeper.length, 0);
    EXPECT_EQ(deeper.errors, XL_INVALID);
    EXPECT_EQ(Translate(minuses(200)).errors, XL_INVALID);
}

TEST_F(TranslatorTest, PatternedCallsNestAtMost112Deep) {
    // call 44 (zero, call 44 (zero, ...)): each level in the second argument.
    auto nested = [](int depth) {
        Bytes code(static_cast<size_t>(depth) + 1, 7);
        code.insert(code.end(), static_cast<size_t>(depth), 89);
        code.push_back(FOP_END);
        return V1Data(code);
    };
    const Result fits = Translate(nested(kMaxPatternDepth));
    EXPECT_EQ(fits.length, 5u * kMaxPatternDepth + 1);
    const Result deeper = Translate(nested(kMaxPatternDepth + 1));
    EXPECT_EQ(deeper.length, 0);
    EXPECT_EQ(deeper.errors, XL_INVALID);
}

// ---- named ranges ---------------------------------------------------------------------

TEST(TranslatorNamedRanges, ReferenceCoveredByANamedRangeIsWrittenByName) {
    auto filter = OpenSheet({{"TOTAL", {1, 1}, {1, 1}}, {"BLOCK", {0, 0}, {2, 2}}});
    auto nameToken = [](const std::string& name) {
        Bytes b{TK_NAMED_RANGE};
        PutU16(b, static_cast<uint16_t>(2 * name.size()));
        for (char ch : name) PutU16(b, static_cast<uint8_t>(ch));
        return b;
    };
    // B2 relative to the formula in B3; the range A1..C3 absolute; C5 not named.
    Result r = Translate(V1Data({1, 2, 9, 1, 9, 3}, Cat({Corner(0x8000, 0x9FFF), Corner(2, 4)}),
                                Cat({Corner(0, 0), Corner(2, 2)})));
    EXPECT_EQ(Hex(r.stream),
              Hex(Cat({nameToken("TOTAL"), {0x01}, nameToken("BLOCK"), {0x01}, AbsCell(2, 4)})));
    // The active range (entry 0) is not searched: the whole extent stays a range.
    r = Translate(V1Data({2, 3}, {}, Cat({Corner(0, 0), Corner(19, 99)})));
    EXPECT_EQ(Hex(r.stream), Hex({63, 0, 0, 0, 0, 99, 0, 19, 0}));
}

// ---- translations kept for the formulas that follow ----------------------------------

// TranslateKeeping through one set of kept translations: the length and the
// stream, and whether the intermediate buffer stayed untouched (the stream
// was taken from a kept translation).
struct KeptResult {
    uint16_t length = 0;
    Bytes stream;  // with its ending 0
    bool taken = false;
};

KeptResult TranslateKept(KeptFormulas& kept, const Bytes& data, FormulaContext context) {
    const NamedRangeTable names = PublishedNamedRanges();
    context.namedRanges = names.entries;
    context.namedRangeCount = names.count;
    std::vector<uint8_t> buffer(kFormulaBufferSize, 0);
    std::copy(data.begin(), data.end(), buffer.begin());
    std::vector<uint8_t> scratch(kFormulaWorkSize, 0xA5);
    KeptResult r;
    r.length = TranslateKeeping(kept, buffer.data(), static_cast<uint16_t>(data.size()),
                                scratch.data(), context);
    if (r.length != 0) r.stream.assign(buffer.begin(), buffer.begin() + r.length + 1);
    r.taken = std::all_of(scratch.begin(), scratch.end(), [](uint8_t b) { return b == 0xA5; });
    return r;
}

// A formula met again at another origin gives what its own translation
// gives, whether its stream is taken or it is translated anew: relative
// addresses that leave the extent there still fail, and a changed extent,
// format id or decimal character is translated again.
TEST_F(TranslatorTest, KeptTranslationsGiveWhatTranslationGives) {
    const Bytes leftCell = V1Data({1, 3}, Corner(0x80FF, 0x8000));             // the cell to the left
    // The sum of the three cells below.
    const Bytes rangeBelow =
        V1Data({2, 0x51, 1, 3}, {}, Cat({Corner(0x8000, 0x8001), Corner(0x8000, 0x8003)}));
    const Bytes scaled = V1Data({1, 5, 12, 0, 11, 3}, Corner(1, 7));          // an absolute cell times 12
    const Bytes fraction = V1Data({0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 3});      // 0.5
    FormulaContext other = Context();
    other.rowCount = 50;
    FormulaContext version2 = Context(FORMAT_ID_V2);
    FormulaContext comma = Context();
    comma.decimalChar = ',';
    struct Case {
        const char* name;
        const Bytes* data;
        uint16_t row, col;  // the origin
        const FormulaContext* base;
        bool taken;
    } cases[] = {
        {"left cell, first", &leftCell, 2, 1, nullptr, false},
        {"left cell, further down", &leftCell, 40, 1, nullptr, true},
        {"left cell, last column", &leftCell, 99, 19, nullptr, true},
        {"left cell, first column: outside", &leftCell, 5, 0, nullptr, false},
        {"range below, first", &rangeBelow, 0, 0, nullptr, false},
        {"range below, row 96", &rangeBelow, 96, 4, nullptr, true},
        {"range below, row 97: outside", &rangeBelow, 97, 4, nullptr, false},
        {"range below, fewer rows", &rangeBelow, 30, 4, &other, false},
        {"range below, fewer rows: outside", &rangeBelow, 47, 4, &other, false},
        {"scaled, first", &scaled, 2, 1, nullptr, false},
        {"scaled, anywhere", &scaled, 80, 12, nullptr, true},
        {"fraction", &fraction, 2, 1, nullptr, false},
        {"fraction, comma", &fraction, 2, 1, &comma, false},
        {"fraction, version 2", &fraction, 2, 1, &version2, false},
        {"fraction, again", &fraction, 3, 3, nullptr, true},
        {"left cell, pushed out by the four since", &leftCell, 60, 2, nullptr, false},
    };
    KeptFormulas kept{};
    for (const Case& c : cases) {
        FormulaContext context = c.base != nullptr ? *c.base : Context();
        context.originRow = c.row;
        context.originCol = c.col;
        const Result fresh = Translate(*c.data, context);
        const KeptResult r = TranslateKept(kept, *c.data, context);
        EXPECT_EQ(r.length, fresh.length) << c.name;
        Bytes expected = fresh.stream;
        if (fresh.length != 0) expected.push_back(0);
        EXPECT_EQ(Hex(r.stream), Hex(expected)) << c.name;
        EXPECT_EQ(r.taken, c.taken) << c.name;
    }
}

// A formula whose data differs from a kept one only in its absolute address
// words takes the kept stream with those words written anew, while each
// still lies inside the extent; a word that is read as code as well (the
// reference list laid over the code) changes the translation in other ways
// and must be translated.
TEST_F(TranslatorTest, KeptTranslationsWriteAbsoluteAddressesAnew) {
    const Bytes code = {1, 5, 12, 0, 11, 3};  // a cell times 12
    const Bytes range = {2, 3};                // a range alone
    FormulaContext wide = Context();
    wide.rowCount = 8000;
    wide.colCount = 2000;
    // The cell list at the code's first bytes: its column word is CELL and
    // INTEGER, its row word the integer itself.
    const Bytes overlaid7 = {4, 0, 10, 0, 1, 5, 7, 0, 11, 3};
    const Bytes overlaid9 = {4, 0, 10, 0, 1, 5, 9, 0, 11, 3};
    const Bytes overRow = V1Data(code, Corner(0x8001, 3));
    // A cell and a range whose lists overlap: the range's first row word,
    // relative, is made of bytes of the cell's absolute column and row words.
    const Bytes crossed128 = {10, 0, 9, 0, 1, 2, 9, 3, 0, 1, 0, 0, 0x80, 0, 0, 5, 0};
    const Bytes crossed129 = {10, 0, 9, 0, 1, 2, 9, 3, 0, 1, 0, 0, 0x81, 0, 0, 5, 0};
    struct Case {
        const char* name;
        Bytes data;
        const FormulaContext* base;
        bool taken;
    } cases[] = {
        {"first", V1Data(code, Corner(1, 7)), nullptr, false},
        {"another row", V1Data(code, Corner(1, 40)), nullptr, true},
        {"another column, the last row", V1Data(code, Corner(19, 99)), nullptr, true},
        {"a row outside", V1Data(code, Corner(1, 100)), nullptr, false},
        {"a column outside", V1Data(code, Corner(20, 7)), nullptr, false},
        {"a relative row", V1Data(code, Corner(1, 0x8003)), nullptr, false},
        {"the code changed", V1Data({1, 5, 13, 0, 11, 3}, Corner(1, 7)), nullptr, false},
        {"a relative column, first", overRow, nullptr, false},
        {"a relative column, another absolute row", V1Data(code, Corner(0x8001, 60)), nullptr, true},
        {"a range, first", V1Data(range, {}, Cat({Corner(0, 0), Corner(3, 9)})), nullptr, false},
        {"a range, both corners anew", V1Data(range, {}, Cat({Corner(4, 20), Corner(4, 29)})), nullptr, true},
        {"a range, a corner outside", V1Data(range, {}, Cat({Corner(4, 20), Corner(4, 100)})), nullptr, false},
        {"list over the code, first", overlaid7, &wide, false},
        {"list over the code, its row word changed", overlaid9, &wide, false},
        {"crossed lists, first", crossed128, &wide, false},
        {"crossed lists, a word that a relative one shares changed", crossed129, &wide, false},
    };
    KeptFormulas kept{};
    for (const Case& c : cases) {
        FormulaContext context = c.base != nullptr ? *c.base : Context();
        const Result fresh = Translate(c.data, context);
        const KeptResult r = TranslateKept(kept, c.data, context);
        EXPECT_EQ(r.length, fresh.length) << c.name;
        Bytes expected = fresh.stream;
        if (fresh.length != 0) expected.push_back(0);
        EXPECT_EQ(Hex(r.stream), Hex(expected)) << c.name;
        EXPECT_EQ(r.taken, c.taken) << c.name;
    }
}

// Whether a reference is written by name depends on the origin, so with
// named ranges every formula is translated.
TEST(TranslatorNamedRanges, NamedRangesAreMatchedAtEveryOrigin) {
    auto filter = OpenSheet({{"TOTAL", {1, 1}, {1, 1}}});
    const Bytes above = V1Data({1, 3}, Corner(0x8000, 0x9FFF));  // the cell above
    KeptFormulas kept{};
    for (uint16_t row : {uint16_t{2}, uint16_t{2}, uint16_t{3}}) {
        FormulaContext context = Context();
        context.originRow = row;
        const Result fresh = Translate(above, context);
        const KeptResult r = TranslateKept(kept, above, context);
        ASSERT_NE(fresh.length, 0) << "row " << row;
        Bytes expected = fresh.stream;
        expected.push_back(0);
        EXPECT_EQ(Hex(r.stream), Hex(expected)) << "row " << row;
        EXPECT_FALSE(r.taken) << "row " << row;
        EXPECT_EQ(r.stream.at(0) == TK_NAMED_RANGE, row == 2) << "row " << row;
    }
}

}  // namespace
}  // namespace vwks::test
