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
    /*  25 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  26 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  27 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  28 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  29 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  30 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  31 */ Op(0x10, {12, 14, 24}),  // no operand: call with id byte 14, close
    /*  32 */ Op(0x10, {13, 79, 35, 24}),  // no operand: call 79, zero, close
    /*  33 */ Op(0x11, {12, 2}),  // one operand: call with id byte 2
    /*  34 */ Op(0x11, {12, 3}),  // one operand: call with id byte 3
    /*  35 */ Op(0x11, {13, 4}),  // one operand: call 4
    /*  36 */ Op(0x11, {13, 3}),  // one operand: call 3
    /*  37 */ Op(0x11, {13, 2}),  // one operand: call 2
    /*  38 */ Op(0x10, {13, 5, 24}),  // no operand: call 5, close
    /*  39 */ Op(0x11, {13, 7}),  // one operand: call 7
    /*  40 */ Op(0x11, {13, 8}),  // one operand: call 8
    /*  41 */ Op(0x11, {13, 9}),  // one operand: call 9
    /*  42 */ Op(0x12, {13, 74}),  // two operands: call 74
    /*  43 */ Op(0x11, {13, 13}),  // one operand: call 13
    /*  44 */ Op(0x11, {13, 11}),  // one operand: call 11
    /*  45 */ Op(0x11, {13, 12}),  // one operand: call 12
    /*  46 */ Op(0x11, {13, 6}),  // one operand: call 6
    /*  47 */ Op(0x12, {13, 10}),  // two operands: call 10
    /*  48 */ Op(0x26, {13, 81}),  // operand count byte: call 81
    /*  49 */ Op(0x11, {12, 15}),  // one operand: call with id byte 15
    /*  50 */ Op(0x11, {13, 79}),  // one operand: call 79
    /*  51 */ Op(0x10, {12, 7, 24}),  // no operand: call with id byte 7, close
    /*  52 */ Op(0x10, {12, 6, 24}),  // no operand: call with id byte 6, close
    /*  53 */ Op(0x10, {13, 35, 24}),  // no operand: call 35, close
    /*  54 */ Op(0x13, {46, 3, 13, 28}),  // three operands: token 46, token 3, call 28
    /*  55 */ Op(0x10, {23, 13, 28, 24, 1, 13, 67, 24, 24}),  // nine-byte expansion
    /*  56 */ Op(0x13, {13, 16}),  // three operands: call 16
    /*  57 */ Op(0x13, {13, 15}),  // three operands: call 15
    /*  58 */ Op(0x13, {13, 17}),  // three operands: call 17
    /*  59 */ Op(0x13, {20}),  // three operands: construct
    /*  60 */ Op(0x11, {13, 30}),  // one operand: call 30
    /*  61 */ Op(0x11, {13, 29}),  // one operand: call 29
    /*  62 */ Op(0x11, {13, 31}),  // one operand: call 31
    /*  63 */ Op(0x12, {13, 21}),  // two operands: call 21
    /*  64 */ Op(0x13, {13, 67}),  // three operands: call 67
    /*  65 */ Op(0x11, {13, 64}),  // one operand: call 64
    /*  66 */ Op(0x11, {13, 65}),  // one operand: call 65
    /*  67 */ Op(0x11, {13, 66}),  // one operand: call 66
    /*  68 */ Op(0x11, {13, 38}),  // one operand: call 38
    /*  69 */ Op(0x11, {13, 39}),  // one operand: call 39
    /*  70 */ Op(0x11, {13, 25}),  // one operand: call 25
    /*  71 */ Op(0x11, {13, 26}),  // one operand: call 26
    /*  72 */ Op(0x12, {13, 27}),  // two operands: call 27
    /*  73 */ Op(0x13, {13, 24}),  // three operands: call 24
    /*  74 */ Op(0x11, {13, 51}),  // one operand: call 51
    /*  75 */ Op(0x11, {13, 52}),  // one operand: call 52
    /*  76 */ Op(0x13, {13, 45}),  // three operands: call 45
    /*  77 */ Op(0x11, {13, 33}),  // one operand: call 33
    /*  78 */ Op(0x11, {13, 69}),  // one operand: call 69
    /*  79 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  80 */ Op(0x26, {7}),  // operand count byte: plain call
    /*  81 */ Op(0x26, {12, 10}),  // operand count byte: call with id byte 10
    /*  82 */ Op(0x26, {12, 11}),  // operand count byte: call with id byte 11
    /*  83 */ Op(0x26, {12, 12}),  // operand count byte: call with id byte 12
    /*  84 */ Op(0x26, {12, 13}),  // operand count byte: call with id byte 13
    /*  85 */ Op(0x13, {13, 19}),  // three operands: call 19
    /*  86 */ Op(0x12, {13, 18}),  // two operands: call 18
    /*  87 */ Op(0x26, {13, 72}),  // operand count byte: call 72
    /*  88 */ Op(0x26, {13, 73}),  // operand count byte: call 73
    /*  89 */ Op(0x12, {13, 44}),  // two operands: call 44
    /*  90 */ Op(0x13, {13, 19}),  // three operands: call 19
    /*  91 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  92 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  93 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  94 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  95 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  96 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  97 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /*  98 */ Op(0x13, {13, 20}),  // three operands: call 20
    /*  99 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 100 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 101 */ Op(0x12, {13, 54}),  // two operands: call 54
    /* 102 */ Op(0x11, {13, 48}),  // one operand: call 48
    /* 103 */ Op(0x11, {13, 49}),  // one operand: call 49
    /* 104 */ Op(0x12, {13, 46}),  // two operands: call 46
    /* 105 */ Op(0x12, {13, 47}),  // two operands: call 47
    /* 106 */ Op(0x14, {13, 40}),  // class 0x14: call 40
    /* 107 */ Op(0x11, {13, 50}),  // one operand: call 50
    /* 108 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 109 */ Op(0x11, {13, 53}),  // one operand: call 53
    /* 110 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 111 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 112 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 113 */ Op(0x12, {23}),  // "(" A "=" B ")"
    /* 114 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 115 */ Op(0x11, {13, 42}),  // one operand: call 42
    /* 116 */ Op(0x13, {13, 60}),  // three operands: call 60
    /* 117 */ Op(0x13, {13, 14}),  // three operands: call 14
    /* 118 */ Op(0x13, {13, 238}),  // three operands: call 238
    /* 119 */ Op(0x13, {13, 58}),  // three operands: call 58
    /* 120 */ Op(0x14, {13, 59}),  // class 0x14: call 59
    /* 121 */ Op(0x14, {13, 57}),  // class 0x14: call 57
    /* 122 */ Op(0x26, {13, 22}),  // operand count byte: call 22
    /* 123 */ Op(0x26, {13, 34}),  // operand count byte: call 34
    /* 124 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 125 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 126 */ Op(0x15, {13, 127}),  // class 0x15: call 127
    /* 127 */ Op(0x15, {13, 128}),  // class 0x15: call 128
    /* 128 */ Op(0x15, {13, 129}),  // class 0x15: call 129
    /* 129 */ Op(0x15, {13, 126}),  // class 0x15: call 126
    /* 130 */ Op(0x15, {13, 172}),  // class 0x15: call 172
    /* 131 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 132 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 133 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 134 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 135 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 136 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 137 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 138 */ Op(0x11, {13, 63}),  // one operand: call 63
    /* 139 */ Op(0x11, {13, 41}),  // one operand: call 41
    /* 140 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 141 */ Op(OC_INVALID, {}),  // not an opcode of the format
    /* 142 */ Op(0x10, {13, 28, 24}),  // no operand: call 28, close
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
constexpr char kCompareFirstText[kCompareCount] = {'_', '=', '<', '>', '>', '<', '<'};
constexpr char kCompareSecondText[kCompareCount] = {'_', '_', '>', '_', '=', '_', '='};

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
