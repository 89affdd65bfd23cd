#include "formula/formula_tables.h"

#include <initializer_list>

namespace vwks {

namespace {

constexpr OpcodeEntry Op(uint8_t classByte, std::initializer_list<uint8_t> output) {
    OpcodeEntry entry{classByte, static_cast<uint8_t>(output.size()), {}};
    uint8_t i = 0;
    for (uint8_t token : output) entry.output[i++] = token;
    return entry;
}

}  // namespace

// Class byte and output tokens of every source opcode, one row per opcode.
constexpr OpcodeEntry FormulaOpcodeTable[kOpcodeCount] = {
    /*   0 */ Op(0x97, {}),  // FOP_NUMBER
    /*   1 */ Op(0x17, {}),  // FOP_CELL
    /*   2 */ Op(0x17, {}),  // FOP_RANGE
    /*   3 */ Op(0x00, {22}),  // FOP_END: its token separates later arguments
    /*   4 */ Op(0x11, {23}),  // FOP_PARENS
    /*   5 */ Op(0x37, {}),  // FOP_INTEGER
    /*   6 */ Op(0x1F, {}),  // FOP_STRING
    /*   7 */ Op(0x17, {35}),  // operand shown as "0"
    /*   8 */ Op(0x11, {5}),  // unary minus
    /*   9 */ Op(0x12, {1}),  // "+"
    /*  10 */ Op(0x12, {2}),  // "-"
    /*  11 */ Op(0x12, {3}),  // "*"
    /*  12 */ Op(0x12, {4}),  // "/"
    /*  13 */ Op(0x12, {11}),  // "^"
    /*  14 */ Op(0x12, {21, 1}),  // "="
    /*  15 */ Op(0x12, {21, 2}),  // "<>"
    /*  16 */ Op(0x12, {21, 6}),  // "<="
    /*  17 */ Op(0x12, {21, 4}),  // ">="
    /*  18 */ Op(0x12, {21, 5}),  // "<"
    /*  19 */ Op(0x12, {21, 3}),  // ">"
    /*  20 */ Op(0x12, {17}),  // "&"
    /*  21 */ Op(0x12, {18}),  // vertical bar
    /*  22 */ Op(0x11, {16}),  // "!"
    /*  23 */ Op(0x11, {}),  // unary, no output
    /*  24 */ Op(0x12, {13, 23}),  // call 23; nested calls merge
    /*  25 */ Op(OC_INVALID, {}),
    /*  26 */ Op(OC_INVALID, {}),
    /*  27 */ Op(OC_INVALID, {}),
    /*  28 */ Op(OC_INVALID, {}),
    /*  29 */ Op(OC_INVALID, {}),
    /*  30 */ Op(OC_INVALID, {}),
    /*  31 */ Op(0x10, {12, 14, 24}),
    /*  32 */ Op(0x10, {13, 79, 35, 24}),
    /*  33 */ Op(0x11, {12, 2}),
    /*  34 */ Op(0x11, {12, 3}),
    /*  35 */ Op(0x11, {13, 4}),
    /*  36 */ Op(0x11, {13, 3}),
    /*  37 */ Op(0x11, {13, 2}),
    /*  38 */ Op(0x10, {13, 5, 24}),
    /*  39 */ Op(0x11, {13, 7}),
    /*  40 */ Op(0x11, {13, 8}),
    /*  41 */ Op(0x11, {13, 9}),
    /*  42 */ Op(0x12, {13, 74}),
    /*  43 */ Op(0x11, {13, 13}),
    /*  44 */ Op(0x11, {13, 11}),
    /*  45 */ Op(0x11, {13, 12}),
    /*  46 */ Op(0x11, {13, 6}),
    /*  47 */ Op(0x12, {13, 10}),
    /*  48 */ Op(0x26, {13, 81}),
    /*  49 */ Op(0x11, {12, 15}),
    /*  50 */ Op(0x11, {13, 79}),
    /*  51 */ Op(0x10, {12, 7, 24}),
    /*  52 */ Op(0x10, {12, 6, 24}),
    /*  53 */ Op(0x10, {13, 35, 24}),
    /*  54 */ Op(0x13, {46, 3, 13, 28}),
    /*  55 */ Op(0x10, {23, 13, 28, 24, 1, 13, 67, 24, 24}),  // nine-byte expansion
    /*  56 */ Op(0x13, {13, 16}),
    /*  57 */ Op(0x13, {13, 15}),
    /*  58 */ Op(0x13, {13, 17}),
    /*  59 */ Op(0x13, {20}),
    /*  60 */ Op(0x11, {13, 30}),
    /*  61 */ Op(0x11, {13, 29}),
    /*  62 */ Op(0x11, {13, 31}),
    /*  63 */ Op(0x12, {13, 21}),
    /*  64 */ Op(0x13, {13, 67}),
    /*  65 */ Op(0x11, {13, 64}),
    /*  66 */ Op(0x11, {13, 65}),
    /*  67 */ Op(0x11, {13, 66}),
    /*  68 */ Op(0x11, {13, 38}),
    /*  69 */ Op(0x11, {13, 39}),
    /*  70 */ Op(0x11, {13, 25}),
    /*  71 */ Op(0x11, {13, 26}),
    /*  72 */ Op(0x12, {13, 27}),
    /*  73 */ Op(0x13, {13, 24}),
    /*  74 */ Op(0x11, {13, 51}),
    /*  75 */ Op(0x11, {13, 52}),
    /*  76 */ Op(0x13, {13, 45}),
    /*  77 */ Op(0x11, {13, 33}),
    /*  78 */ Op(0x11, {13, 69}),
    /*  79 */ Op(OC_INVALID, {}),
    /*  80 */ Op(0x26, {7}),
    /*  81 */ Op(0x26, {12, 10}),
    /*  82 */ Op(0x26, {12, 11}),
    /*  83 */ Op(0x26, {12, 12}),
    /*  84 */ Op(0x26, {12, 13}),
    /*  85 */ Op(0x13, {13, 19}),
    /*  86 */ Op(0x12, {13, 18}),
    /*  87 */ Op(0x26, {13, 72}),
    /*  88 */ Op(0x26, {13, 73}),
    /*  89 */ Op(0x12, {13, 44}),
    /*  90 */ Op(0x13, {13, 19}),
    /*  91 */ Op(OC_INVALID, {}),
    /*  92 */ Op(OC_INVALID, {}),
    /*  93 */ Op(OC_INVALID, {}),
    /*  94 */ Op(OC_INVALID, {}),
    /*  95 */ Op(OC_INVALID, {}),
    /*  96 */ Op(OC_INVALID, {}),
    /*  97 */ Op(OC_INVALID, {}),
    /*  98 */ Op(0x13, {13, 20}),
    /*  99 */ Op(OC_INVALID, {}),
    /* 100 */ Op(OC_INVALID, {}),
    /* 101 */ Op(0x12, {13, 54}),
    /* 102 */ Op(0x11, {13, 48}),
    /* 103 */ Op(0x11, {13, 49}),
    /* 104 */ Op(0x12, {13, 46}),
    /* 105 */ Op(0x12, {13, 47}),
    /* 106 */ Op(0x14, {13, 40}),
    /* 107 */ Op(0x11, {13, 50}),
    /* 108 */ Op(OC_INVALID, {}),
    /* 109 */ Op(0x11, {13, 53}),
    /* 110 */ Op(OC_INVALID, {}),
    /* 111 */ Op(OC_INVALID, {}),
    /* 112 */ Op(OC_INVALID, {}),
    /* 113 */ Op(0x12, {23}),  // "(" A "=" B ")"
    /* 114 */ Op(OC_INVALID, {}),
    /* 115 */ Op(0x11, {13, 42}),
    /* 116 */ Op(0x13, {13, 60}),
    /* 117 */ Op(0x13, {13, 14}),
    /* 118 */ Op(0x13, {13, 238}),
    /* 119 */ Op(0x13, {13, 58}),
    /* 120 */ Op(0x14, {13, 59}),
    /* 121 */ Op(0x14, {13, 57}),
    /* 122 */ Op(0x26, {13, 22}),
    /* 123 */ Op(0x26, {13, 34}),
    /* 124 */ Op(OC_INVALID, {}),
    /* 125 */ Op(OC_INVALID, {}),
    /* 126 */ Op(0x15, {13, 127}),
    /* 127 */ Op(0x15, {13, 128}),
    /* 128 */ Op(0x15, {13, 129}),
    /* 129 */ Op(0x15, {13, 126}),
    /* 130 */ Op(0x15, {13, 172}),
    /* 131 */ Op(OC_INVALID, {}),
    /* 132 */ Op(OC_INVALID, {}),
    /* 133 */ Op(OC_INVALID, {}),
    /* 134 */ Op(OC_INVALID, {}),
    /* 135 */ Op(OC_INVALID, {}),
    /* 136 */ Op(OC_INVALID, {}),
    /* 137 */ Op(OC_INVALID, {}),
    /* 138 */ Op(0x11, {13, 63}),
    /* 139 */ Op(0x11, {13, 41}),
    /* 140 */ Op(OC_INVALID, {}),
    /* 141 */ Op(OC_INVALID, {}),
    /* 142 */ Op(0x10, {13, 28, 24}),
};

// Attribute byte of every output token, as the interface states it.
constexpr uint8_t TokenAttributeTable[kTokenCount] = VWKS_TOKEN_ATTRIBUTES;

// Rendered character of tokens 0 to 36 ('_' gives up; token 0 ends the stream
// and token 36 puts a 0 byte into the text).
constexpr char TokenTextTable[kTextTokenCount] = {
    /*  0 */ 0,
    /*  1 */ '+',
    /*  2 */ '-',
    /*  3 */ '*',
    /*  4 */ '/',
    /*  5 */ '-',
    /*  6 */ '%',
    /*  7 */ '_',
    /*  8 */ '_',
    /*  9 */ '_',
    /* 10 */ '_',
    /* 11 */ '^',
    /* 12 */ '_',
    /* 13 */ '_',
    /* 14 */ '_',
    /* 15 */ '%',
    /* 16 */ '!',
    /* 17 */ '&',
    /* 18 */ '|',
    /* 19 */ '^',
    /* 20 */ '_',
    /* 21 */ '_',  // TK_COMPARE renders its comparison text instead
    /* 22 */ ',',
    /* 23 */ '(',
    /* 24 */ ')',
    /* 25 */ '_',
    /* 26 */ '_',
    /* 27 */ '_',
    /* 28 */ '_',
    /* 29 */ '_',
    /* 30 */ '_',  // TK_NUMBER renders its own text instead
    /* 31 */ '_',
    /* 32 */ '_',
    /* 33 */ '_',
    /* 34 */ '_',
    /* 35 */ '0',
    /* 36 */ 0,
};

// Comparison operand:              0    1    2    3    4    5    6
constexpr char CompareFirstText[kCompareCount] = {'_', '=', '<', '>', '>', '<', '<'};
constexpr char CompareSecondText[kCompareCount] = {'_', '_', '>', '_', '=', '_', '='};

constexpr uint8_t ArgumentPatterns[kPatternCount][kPatternBytes] = {
    /*  0: every other id */ {0x80},
    /*  1: id 44  (B, A) */ {0x01, 0x08, 0x82},
    /*  2: id 18  (B, A) */ {0x01, 0x08, 0x82},
    /*  3: id 16  (B, A, C, 0) */ {0x01, 0x00, 0x1A, 0x83},
    /*  4: id 15  (B, A, C, 0) */ {0x01, 0x00, 0x1A, 0x83},
    /*  5: id 17  (B, 0, A, ...) */ {0x11, 0x00, 0x82},
    /*  6: id 14  (B, 0, A, ...) */ {0x11, 0x00, 0x82},
    /*  7: id 238 (A, C, 0, B) */ {0x00, 0x12, 0x09, 0x83},
    /*  8: id 24  (A, (B)+1, ...) */ {0x00, 0x41, 0x82},
    /*  9: id 40  (A, (B)+1, ...) */ {0x00, 0x41, 0x82},
    /* 10: id 20  (A, (B)+1, (C)+1) */ {0x00, 0x41, 0x4A, 0xC0},
    /* 11: id 45  (A, B) */ {0x00, 0x09, 0x83},
    /* 12: id 81  ((A)+1, ...) */ {0x40, 0x81},
    /* 13: id 126 (A, C, B, ...) */ {0x00, 0x02, 0x01, 0x83},
    /* 14: id 127 (A, C, B, ...) */ {0x00, 0x02, 0x01, 0x83},
    /* 15: id 128 (A, C, B, ...) */ {0x00, 0x02, 0x01, 0x83},
    /* 16: id 129 (A, D, C, B, ...) */ {0x00, 0x03, 0x02, 0x01, 0x84},
    /* 17: id 172 (C, B, A, ...) */ {0x02, 0x01, 0x00, 0x83},
};

constexpr uint8_t PatternCallIds[kPatternCallCount] = {
    44, 18, 16, 15, 17, 14, 238, 24, 40, 20, 45, 81, 126, 127, 128, 129, 172,
};

constexpr uint8_t PlusOneSuffix[kPlusOneLength] = {
    TK_CLOSE, TK_PLUS, TK_NUMBER, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 1, 0, '1',
};

constexpr uint8_t ZeroArgument[kZeroArgumentLength] = {TK_SEPARATOR, TK_ZERO};

// Every pattern ends in an end byte within its row.
static_assert([] {
    for (const auto& pattern : ArgumentPatterns) {
        bool ended = false;
        for (uint8_t b : pattern) ended = ended || b >= AP_END;
        if (!ended) return false;
    }
    return true;
}());

size_t SelectPattern(uint8_t callId) {
    for (size_t k = kPatternCallCount; k-- > 0;) {
        if (PatternCallIds[k] == callId) return k + 1;
    }
    return 0;
}

}  // namespace vwks
