// Consistency of the formula tables with one another and with the token
// layouts the translator writes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "formula/formula_tables.h"

namespace vwks {
namespace {

// Walks a token sequence; false if a token is unknown, counted (a table entry
// has no count to give), or runs past the end. Adds the nesting change.
bool WalkTokens(const uint8_t* tokens, size_t length, int& nesting) {
    size_t pos = 0;
    while (pos < length) {
        const uint8_t token = tokens[pos];
        if (token >= kTokenCount) return false;
        const uint8_t attribute = TokenAttributeTable[token];
        if ((attribute & TA_COUNTED) != 0 && token != TK_NUMBER) return false;
        if ((attribute & TA_OPEN) != 0) ++nesting;
        if ((attribute & TA_CLOSE) != 0) --nesting;
        pos += 1u + (attribute & TA_OPERAND_BYTES);
        if (token == TK_NUMBER) {
            if (pos + 2 > length) return false;
            pos += 2u + (tokens[pos] | tokens[pos + 1] << 8);
        }
    }
    return pos == length;
}

TEST(FormulaTables, EveryOpcodeRowIsWellFormed) {
    const std::set<int> invalid = {25,  26,  27,  28,  29,  30,  79,  91,  92,  93,  94,
                                   95,  96,  97,  99,  100, 108, 110, 111, 112, 114, 124,
                                   125, 131, 132, 133, 134, 135, 136, 137, 140, 141};
    for (int op = 0; op < static_cast<int>(kOpcodeCount); ++op) {
        const OpcodeEntry& e = FormulaOpcodeTable[op];
        if (invalid.count(op) != 0) {
            EXPECT_EQ(e.classByte, OC_INVALID) << op;
            EXPECT_EQ(e.outputLength, 0) << op;
            continue;
        }
        ASSERT_NE(e.classByte, OC_INVALID) << op;
        const int length = e.classByte >> OC_LENGTH_SHIFT;
        const int operandClass = e.classByte & OC_OPERANDS;
        int expectedLength = 1;
        if (op == FOP_NUMBER) expectedLength = 9;
        if (op == FOP_INTEGER) expectedLength = 3;
        if (op == FOP_END) expectedLength = 0;
        if (operandClass == OC_VARIABLE) expectedLength = 2;
        EXPECT_EQ(length, expectedLength) << op;
        EXPECT_EQ((e.classByte & OC_COUNTED) != 0, op == FOP_STRING) << op;

        // The output is a run of known tokens with their operand bytes. An
        // opcode that consumes operands and whose closing TK_CLOSE the
        // translator writes after its last operand (4 and 24 on) opens one
        // level more than it closes; every other entry is balanced.
        int nesting = 0;
        EXPECT_TRUE(WalkTokens(e.output, e.outputLength, nesting)) << op;
        const bool consumes = operandClass >= 1 && operandClass <= OC_VARIABLE;
        const bool closedAfter = consumes && (op == FOP_PARENS || op >= 24);
        EXPECT_EQ(nesting, closedAfter ? 1 : 0) << op;
    }
}

TEST(FormulaTables, AttributesMatchTheTokensTheTranslatorBuilds) {
    auto operands = [](uint8_t t) { return TokenAttributeTable[t] & TA_OPERAND_BYTES; };
    // Counted tokens: string, named range, number (8 bytes of double first).
    for (uint8_t t : {TK_STRING, TK_NAMED_RANGE, TK_NUMBER})
        EXPECT_NE(TokenAttributeTable[t] & TA_COUNTED, 0) << int{t};
    EXPECT_EQ(operands(TK_STRING), 0);
    EXPECT_EQ(operands(TK_NAMED_RANGE), 0);
    EXPECT_EQ(operands(TK_NUMBER), 8);
    for (uint8_t b = 0; b < 4; ++b) EXPECT_EQ(operands(static_cast<uint8_t>(TK_CELL + b)), 4);
    for (uint8_t b = 0; b < 16; ++b) EXPECT_EQ(operands(static_cast<uint8_t>(TK_RANGE + b)), 8);
    EXPECT_EQ(operands(TK_COMPARE), 1);
    EXPECT_EQ(TokenAttributeTable[TK_CALL], TA_OPEN | 1);
    EXPECT_EQ(TokenAttributeTable[TK_OPEN], TA_OPEN);
    EXPECT_EQ(TokenAttributeTable[TK_CLOSE], TA_CLOSE);
    EXPECT_EQ(TokenAttributeTable[TK_DROPPED], TA_CLOSE);
    EXPECT_EQ(TokenAttributeTable[TK_SEPARATOR], TA_ARG_END);
    EXPECT_EQ(TokenAttributeTable[TK_ZERO], 0);

    // The fixed insertions are well-formed token runs; the suffix holds 1.0.
    int nesting = 0;
    EXPECT_TRUE(WalkTokens(PlusOneSuffix, kPlusOneLength, nesting));
    EXPECT_EQ(nesting, -1);  // it closes the parenthesis opened before the argument
    double one = 0;
    std::memcpy(&one, PlusOneSuffix + 3, sizeof one);
    EXPECT_EQ(one, 1.0);
    nesting = 0;
    EXPECT_TRUE(WalkTokens(ZeroArgument, kZeroArgumentLength, nesting));
    EXPECT_EQ(nesting, 0);
}

TEST(FormulaTables, ComparisonOpcodesRenderTheirOperators) {
    const char* expected[] = {"=", "<>", "<=", ">=", "<", ">"};  // opcodes 14-19
    for (int i = 0; i < 6; ++i) {
        const OpcodeEntry& e = FormulaOpcodeTable[14 + i];
        ASSERT_EQ(e.outputLength, 2);
        ASSERT_EQ(e.output[0], TK_COMPARE);
        const uint8_t a = e.output[1];
        ASSERT_LT(a, kCompareCount);
        std::string text(1, kCompareFirstText[a]);
        if (kCompareSecondText[a] != '_') text += kCompareSecondText[a];
        EXPECT_EQ(text, expected[i]) << "opcode " << 14 + i;
    }
}

TEST(FormulaTables, PatternsAreSelectedByTheCallsOfTheirOpcodes) {
    // Source opcode, and the pattern its call selects.
    const int rows[][2] = {{89, 1},   {86, 2},   {56, 3},   {57, 4},   {58, 5},   {117, 6},
                           {118, 7},  {73, 8},   {106, 9},  {98, 10},  {76, 11},  {48, 12},
                           {129, 13}, {126, 14}, {127, 15}, {128, 16}, {130, 17}};
    for (const auto& row : rows) {
        const OpcodeEntry& e = FormulaOpcodeTable[row[0]];
        ASSERT_EQ(e.outputLength, 2) << row[0];
        EXPECT_EQ(e.output[0], TK_CALL) << row[0];
        EXPECT_EQ(SelectPattern(e.output[1]), static_cast<size_t>(row[1])) << row[0];
    }
    EXPECT_EQ(SelectPattern(23), 0u);
    // Every call id of 112 or more in the table only selects a pattern.
    for (const OpcodeEntry& e : FormulaOpcodeTable) {
        for (uint8_t i = 0; i + 1 < e.outputLength; ++i) {
            if (e.output[i] == TK_CALL && e.output[i + 1] >= kCallIdModulus) {
                EXPECT_NE(SelectPattern(e.output[i + 1]), 0u) << int{e.output[i + 1]};
            }
        }
    }
    // Pattern bytes name arguments 0-4 and every pattern ends.
    for (const auto& pattern : ArgumentPatterns) {
        size_t i = 0;
        while (i < kPatternBytes && pattern[i] < AP_END) {
            EXPECT_LE(pattern[i] & AP_ARGUMENT, 4);
            ++i;
        }
        ASSERT_LT(i, kPatternBytes);
        EXPECT_TRUE(pattern[i] <= AP_END + 4 || pattern[i] == AP_END_SKIP_CALL);
    }
}

}  // namespace
}  // namespace vwks
