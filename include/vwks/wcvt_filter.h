/* The binary interface of the vwks worksheet import filter, for hosts that
 * load libvwksfilter.so: the entry point, the byte offsets of the records a
 * host hands over, the C signatures of the services it provides, and the
 * layouts of the records the filter writes back (with the formula token
 * streams inside cell records and the lead-byte rule of their strings).
 * docs/host-interface.md explains how a host uses them. The filter, the
 * reference host and the vwks command all take their numbers from here.
 *
 * Every record is a block of bytes that the host owns; fields stand at the
 * offsets below, little-endian, and pointers may stand at unaligned offsets:
 * read and write them with memcpy. */
#ifndef VWKS_WCVT_FILTER_H
#define VWKS_WCVT_FILTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- entry points ------------------------------------------------------- */

/* The library's one exported symbol: opens a conversion. 0 = accepted. */
typedef uint16_t (*VwksEntry)(uint8_t *driverBlock);
#define VWKS_ENTRY_SYMBOL "WcvtDrvrInitFr"
uint16_t WcvtDrvrInitFr(uint8_t *driverBlock);

/* ---- DriverBlock (at least 112 bytes, zero-filled) ---------------------- */
#define VWKS_DB_OUTPUT_RECORD 2        /* pointer: OutputRecord header */
#define VWKS_DB_DATE_TIME 10           /* pointer: date/time record (107 bytes) */
#define VWKS_DB_FORMAT_RECORD 18       /* pointer: format record (40 bytes) */
#define VWKS_DB_OPTIONS 26             /* pointer: options record (38 bytes) */
#define VWKS_DB_SERVICES 34            /* pointer: HostServices table (392 bytes) */
#define VWKS_DB_FILE_HANDLE 42         /* 8 bytes: passed to every file service */
#define VWKS_DB_WORK_AREA 58           /* pointer slot the filter fills */
#define VWKS_DB_NAMED_RANGES 98        /* pointer: the named-range table (filter) */
#define VWKS_DB_NAMED_RANGE_COUNT 106  /* u16: its entries (filter) */
#define VWKS_DRIVER_BLOCK_SIZE 112

/* ---- format record, options record -------------------------------------- */
#define VWKS_FMT_RUN_ENTRY 8    /* VwksEntry the filter stores: converts the sheet */
#define VWKS_FMT_END_ENTRY 16   /* VwksEntry the filter stores: closes, frees all */
#define VWKS_FMT_FORMAT_ID 32   /* u16: 836 or 837 (version 1), 838 (version 2) */
#define VWKS_FORMAT_ID_V1 836
#define VWKS_FORMAT_ID_V1_ALTERNATE 837
#define VWKS_FORMAT_ID_V2 838
#define VWKS_FMT_CODE_PAGE 38   /* u16: the file's code page */
#define VWKS_FORMAT_RECORD_SIZE 40
#define VWKS_OPT_OPTION_WORD 34 /* u32 in the options record */
#define VWKS_OPTIONS_RECORD_SIZE 38
#define VWKS_OPTION_FORMULAS 0x80u    /* translate formulas */
#define VWKS_OPTION_COLUMNS_50 0x100u /* column limit; neither bit: 32 */
#define VWKS_OPTION_COLUMNS_64 0x200u
#define VWKS_OPTION_COLUMN_MASK 0x300u

/* ---- OutputRecord and its data buffer ------------------------------------ */
#define VWKS_OR_KIND 0      /* u8 */
#define VWKS_OR_SUBKIND 1   /* u8 */
#define VWKS_OR_COUNT 2     /* u16: text units of a text record */
#define VWKS_OR_DATA 4      /* pointer: the data buffer */
#define VWKS_OUTPUT_RECORD_SIZE 12
#define VWKS_OUTPUT_DATA_SIZE 1090  /* exactly; zero-filled when handed over */

/* ---- date/time record ------------------------------------------------------ */
#define VWKS_DT_MONTH_NAMES 11      /* twelve pointers to 0-ended 16-bit names */
#define VWKS_DATE_TIME_RECORD_SIZE 107

/* ---- named-range table (written by the filter at open) -------------------- */
/* count entries of 16 bytes: +0 pointer to 17 host characters (16 + a 0),
 * +8 pointer to a RangeBounds of six u16: first row, first column, first
 * page, last row, last column, last page word. Mark the range to convert by
 * setting VWKS_RANGE_SELECTED in its last page word before the run entry. */
#define VWKS_NR_NAME 0            /* pointer: the entry's name */
#define VWKS_NR_BOUNDS 8          /* pointer: its RangeBounds list */
#define VWKS_NR_ENTRY_SIZE 16
#define VWKS_NR_NAME_UNITS 16     /* host characters of a name before its 0 */
#define VWKS_RB_FIRST_ROW 0       /* u16 words of one RangeBounds */
#define VWKS_RB_FIRST_COLUMN 2
#define VWKS_RB_FIRST_PAGE 4
#define VWKS_RB_LAST_ROW 6
#define VWKS_RB_LAST_COLUMN 8
#define VWKS_RB_LAST_PAGE_WORD 10
#define VWKS_RANGE_BOUNDS_SIZE 12 /* a list runs through the range with RANGE_LAST */
#define VWKS_RANGE_PAGE_MASK 0x01FFu
#define VWKS_RANGE_SELECTED 0x4000u
#define VWKS_RANGE_LAST 0x8000u

/* ---- HostServices: offsets of the function pointers ---------------------- */
#define VWKS_HS_GET_POSITION 16
#define VWKS_HS_SET_POSITION 24
#define VWKS_HS_READ_BYTE 48
#define VWKS_HS_READ_WORD 80
#define VWKS_HS_READ_DWORD 112
#define VWKS_HS_SKIP 120
#define VWKS_HS_ZERO 144
#define VWKS_HS_WRITE_RECORD 168
#define VWKS_HS_COPY_BYTES 192
#define VWKS_HS_COMPARE_BYTES 240
#define VWKS_HS_CHARACTER 256
#define VWKS_HS_ALLOCATE 280
#define VWKS_HS_RELEASE 288
#define VWKS_HS_COMPLETE_FONT 328
#define VWKS_HS_UNIT_LENGTH 360
#define VWKS_HS_COPY_UNITS 368
#define VWKS_HS_DIGITS 384
#define VWKS_HOST_SERVICES_SIZE 392  /* 49 slots; unnamed slots are null */

/* A status is a u16, 0 for success. */
typedef uint16_t (*VwksGetPosition)(uint64_t handle, uint32_t *out, uint16_t mode);
typedef uint16_t (*VwksSetPosition)(uint64_t handle, uint32_t position, uint16_t mode);
typedef uint16_t (*VwksReadByte)(uint64_t handle, uint8_t *out);
typedef uint16_t (*VwksReadWord)(uint64_t handle, uint16_t *out);
typedef uint16_t (*VwksReadDword)(uint64_t handle, uint32_t *out);
typedef uint16_t (*VwksSkip)(uint64_t handle, int16_t count);
typedef void (*VwksZero)(void *bytes, uint16_t length);
typedef uint16_t (*VwksWriteRecord)(uint8_t *driverBlock, uint16_t subkind, uint16_t length, uint16_t count);
typedef void (*VwksCopyBytes)(void *destination, const void *source, uint16_t count);
typedef int16_t (*VwksCompareBytes)(const void *a, const void *b, uint16_t count);
typedef uint16_t (*VwksCharacter)(uint8_t *driverBlock, uint16_t code);
typedef uint16_t (*VwksAllocate)(void **variable, uint16_t size);
typedef uint16_t (*VwksRelease)(void **variable, void *block);
typedef void (*VwksCompleteFont)(uint8_t *dataBuffer);
typedef uint16_t (*VwksUnitLength)(const uint16_t *text);
typedef void (*VwksCopyUnits)(uint16_t *destination, const uint16_t *source, uint16_t count);
typedef void (*VwksDigits)(uint32_t value, uint16_t *destination, uint16_t radix);

/* ---- statuses the filter itself returns ----------------------------------- */
#define VWKS_STATUS_BAD_FORMAT 0x8202u     /* not a worksheet, or the other version */
#define VWKS_STATUS_PROTECTED_FILE 0x822Au /* password-protected */

/* ---- output records: kinds (OutputRecord byte 0), subkinds, lengths ------ */
#define VWKS_OUT_TEXT 0x00
#define VWKS_OUT_SECTION_MARK 0xC1
#define VWKS_OUT_PAGE 0xD0
#define VWKS_OUT_FONT 0xD1
#define VWKS_OUT_TABLE 0xD2
#define VWKS_OUT_HEADER_FOOTER 0xD5
#define VWKS_OUT_FIELD 0xD8
#define VWKS_OUT_TABLE_ITEM 0xDC
#define VWKS_OUT_BREAK_ROW 0xDD
#define VWKS_OUT_ATTRIBUTE 0xFD

#define VWKS_SUB_TEXT 0
#define VWKS_SUB_SECTION_MARK 0
#define VWKS_SUB_PAGE_MARGINS 1
#define VWKS_SUB_PAGE_MARGINS_VERTICAL 5
#define VWKS_SUB_PAGE_SIZE 11
#define VWKS_SUB_FONT_COLOUR 0
#define VWKS_SUB_FONT 1
#define VWKS_SUB_TABLE_DEFINITION 11
#define VWKS_SUB_HEADER 0
#define VWKS_SUB_FOOTER 2
#define VWKS_SUB_FIELD 0
#define VWKS_SUB_TABLE_CELL 0
#define VWKS_SUB_TABLE_ROW 1
#define VWKS_SUB_TABLE_END 2
#define VWKS_SUB_BREAK_ROW 3
#define VWKS_SUB_HIDDEN_TEXT 4
#define VWKS_SUB_LINE_STYLE 22

/* Data lengths; a text record is 2 bytes a unit (the OutputRecord count),
 * at most VWKS_MAX_TEXT_UNITS, and every other record has count 0. */
#define VWKS_MAX_TEXT_UNITS 545
#define VWKS_LEN_SECTION_MARK 5
#define VWKS_LEN_PAGE_MARGINS 9
#define VWKS_LEN_PAGE_MARGINS_VERTICAL 4
#define VWKS_LEN_PAGE_SIZE 113
#define VWKS_LEN_FONT_COLOUR 3
#define VWKS_LEN_FONT 453
#define VWKS_LEN_TABLE_DEFINITION 878
#define VWKS_LEN_HEADER_FOOTER 8
#define VWKS_LEN_FIELD 128
#define VWKS_LEN_TABLE_CELL 1090
#define VWKS_LEN_TABLE_ROW 8
#define VWKS_LEN_TABLE_END 0
#define VWKS_LEN_BREAK_ROW 8
#define VWKS_LEN_HIDDEN_TEXT 1
#define VWKS_LEN_LINE_STYLE 159

/* ---- output records: fields (offsets into the data buffer) -------------- */
/* section mark in header or footer text */
#define VWKS_SECTION_MARK_CODE 0      /* u8: the first mark, or one that follows */
#define VWKS_SECTION_MARK_FIRST 0xE0
#define VWKS_SECTION_MARK_NEXT 0x68
/* margins; vertical margins */
#define VWKS_MARGINS_LEFT 0           /* u16 */
#define VWKS_MARGINS_RIGHT_EDGE 2     /* u16 */
#define VWKS_MARGINS_TOP 0            /* u16 */
#define VWKS_MARGINS_BOTTOM 2         /* u16 */
/* page size */
#define VWKS_PAGE_WIDTH 0             /* u16 */
#define VWKS_PAGE_HEIGHT 2            /* u16 */
#define VWKS_PAGE_LANDSCAPE 87        /* u8: nonzero for landscape */
/* text colour: red, green, blue bytes */
#define VWKS_COLOUR_RGB 0
/* font */
#define VWKS_FONT_SIZE 21             /* u16: host units, 50 a point */
#define VWKS_FONT_FACE 24             /* face name bytes, 0-ended */
#define VWKS_FONT_FACE_BYTES 36
#define VWKS_FONT_FLAGS 304           /* u8 */
/* table definition */
#define VWKS_TABLE_COLUMN_COUNT 1     /* u16, at most VWKS_TABLE_MAX_COLUMNS */
#define VWKS_TABLE_TITLE_ROWS 15      /* u16 */
#define VWKS_TABLE_WIDTHS 279         /* u16 per column */
#define VWKS_TABLE_ROW_COUNT 599      /* u16 */
#define VWKS_TABLE_FORMATS 601        /* u16 per column: default format word */
#define VWKS_TABLE_FLAGS 793          /* u8 */
#define VWKS_TABLE_PAGE_NAME 794      /* 0-ended host characters, to EDGES */
#define VWKS_TABLE_EDGES 836          /* six entries: grid lines 0-1, border 2-5 */
#define VWKS_TABLE_EDGE_ENTRY_SIZE 7  /* u16 line style first */
#define VWKS_TABLE_MAX_COLUMNS 64
#define VWKS_TABLE_FLAG_PAGE_NAME 0x80u
/* page header or footer: open or close */
#define VWKS_HEADER_FOOTER_OPEN 0     /* u8: nonzero opens */
/* field code: five u16 */
#define VWKS_FIELD_CODES 0
/* table cell */
#define VWKS_CELL_KIND 0              /* u8: VWKS_CELL_KIND_PLAIN, | PROTECTED */
#define VWKS_CELL_COLUMN 1            /* u8 */
#define VWKS_CELL_SPAN 2              /* u8: columns the cell covers */
#define VWKS_CELL_ALIGNMENT 6         /* u8 */
#define VWKS_CELL_VALUE_BLOCK 9       /* token stream or number block */
#define VWKS_CELL_FLAGS 1033          /* u8: VWKS_CELL_FLAG_* */
#define VWKS_CELL_BLOCK_LENGTH 1034   /* u16: bytes of the value block */
#define VWKS_CELL_VALUE 1036          /* IEEE double, with VWKS_CELL_FLAG_VALUE */
#define VWKS_CELL_FORMAT 1044         /* u16: format word */
#define VWKS_CELL_SHADING 1047        /* red, green, blue, share; twice */
#define VWKS_CELL_SHADING_SIZE 4
#define VWKS_CELL_LEFT_EDGE 1056      /* u16 line style of each side */
#define VWKS_CELL_RIGHT_EDGE 1063
#define VWKS_CELL_TOP_EDGE 1070
#define VWKS_CELL_BOTTOM_EDGE 1077
#define VWKS_CELL_KIND_PLAIN 0x03u
#define VWKS_CELL_KIND_PROTECTED 0x40u
#define VWKS_CELL_FLAG_ALWAYS 0x01u
#define VWKS_CELL_FLAG_VALUE 0x02u
#define VWKS_CELL_FLAG_SHADING 0x08u
#define VWKS_CELL_FLAG_LEFT 0x10u
#define VWKS_CELL_FLAG_RIGHT 0x20u
#define VWKS_CELL_FLAG_TOP 0x40u
#define VWKS_CELL_FLAG_BOTTOM 0x80u
/* start of a row (also after a page break) */
#define VWKS_ROW_HEIGHT_KIND 0        /* u8 */
#define VWKS_ROW_HEIGHT 1             /* u16 */
/* hidden text on or off */
#define VWKS_HIDDEN_TEXT_VALUE 0      /* u8: 0 hides */
/* line style definition */
#define VWKS_LINE_STYLE_CODE 0        /* u16 */
#define VWKS_LINE_STYLE_COUNT 2       /* u8: lines, at most VWKS_LINE_STYLE_MAX_LINES */
#define VWKS_LINE_STYLE_WIDTHS 3      /* u16 width at the start of each line's block */
#define VWKS_LINE_STYLE_LINE_SIZE 29
#define VWKS_LINE_STYLE_GAPS 148      /* u16 per line */
#define VWKS_LINE_STYLE_TOTAL 156     /* u16 */
#define VWKS_LINE_STYLE_KIND 158      /* u8 */
#define VWKS_LINE_STYLE_MAX_LINES 5

/* ---- formula token streams (the value block of a formula cell) ------------ */
/* A stream is a run of tokens ended by a 0 byte. Each token is its code byte,
 * then the operand bytes its attribute names, then, when counted, a u16 byte
 * count and that many bytes. */
#define VWKS_TK_DROPPED 0
#define VWKS_TK_PLUS 1
#define VWKS_TK_UNARY_MINUS 5
#define VWKS_TK_CALL_PLAIN 7       /* a call without id byte */
#define VWKS_TK_STRING 9           /* code-page bytes, each followed by a 0 byte */
#define VWKS_TK_NAMED_RANGE 10     /* host characters */
#define VWKS_TK_CALL_ID 12         /* a call whose id byte is copied unchanged */
#define VWKS_TK_CALL 13
#define VWKS_TK_CONSTRUCT 20       /* three-operand construct */
#define VWKS_TK_COMPARE 21         /* operand 1-6: = <> > >= < <= */
#define VWKS_TK_SEPARATOR 22
#define VWKS_TK_OPEN 23
#define VWKS_TK_CLOSE 24
#define VWKS_TK_NUMBER 30          /* IEEE double, then its text counted */
#define VWKS_TK_ZERO 35
#define VWKS_TK_RANGE 48           /* 48 + 4 x first corner bits + second corner bits */
#define VWKS_TK_CELL 64            /* 64 + bits: 1 column absolute, 2 row absolute */
#define VWKS_TK_ADDRESS_COLUMN_ABSOLUTE 1u
#define VWKS_TK_ADDRESS_ROW_ABSOLUTE 2u
#define VWKS_TOKEN_COUNT 68        /* tokens 0-67; no stream holds a higher one */

/* Token attribute byte. */
#define VWKS_TA_OPERAND_BYTES 0x0Fu  /* operand bytes after the token byte */
#define VWKS_TA_COUNTED 0x10u        /* then a u16 byte count and that many bytes */
#define VWKS_TA_OPEN 0x20u           /* opens a nesting level */
#define VWKS_TA_CLOSE 0x40u          /* closes a nesting level */
#define VWKS_TA_ARG_END 0x80u        /* ends an argument at nesting level 0 */

/* The attribute of each token 0-67, as an initializer:
 *   static const uint8_t attributes[VWKS_TOKEN_COUNT] = VWKS_TOKEN_ATTRIBUTES; */
#define VWKS_TOKEN_ATTRIBUTES {                               \
    /*  0 */ 0x40, /* TK_DROPPED */                           \
    /*  1 */ 0x00, /* '+' */                                  \
    /*  2 */ 0x00, /* '-' */                                  \
    /*  3 */ 0x00, /* '*' */                                  \
    /*  4 */ 0x00, /* '/' */                                  \
    /*  5 */ 0x00, /* unary minus */                          \
    /*  6 */ 0x00, /* '%' */                                  \
    /*  7 */ 0x20, /* call without id byte */                 \
    /*  8 */ 0x10,                                            \
    /*  9 */ 0x10, /* TK_STRING */                            \
    /* 10 */ 0x10, /* TK_NAMED_RANGE */                       \
    /* 11 */ 0x00, /* '^' */                                  \
    /* 12 */ 0x21, /* call with id byte, copied unchanged */  \
    /* 13 */ 0x21, /* TK_CALL */                              \
    /* 14 */ 0x03,                                            \
    /* 15 */ 0x00, /* '%' */                                  \
    /* 16 */ 0x00, /* '!' */                                  \
    /* 17 */ 0x00, /* '&' */                                  \
    /* 18 */ 0x00, /* vertical bar */                         \
    /* 19 */ 0x00, /* '^' */                                  \
    /* 20 */ 0x20, /* three-operand construct */              \
    /* 21 */ 0x01, /* TK_COMPARE */                           \
    /* 22 */ 0x80, /* TK_SEPARATOR */                         \
    /* 23 */ 0x20, /* TK_OPEN */                              \
    /* 24 */ 0x40, /* TK_CLOSE */                             \
    /* 25 */ 0x01,                                            \
    /* 26 */ 0x10,                                            \
    /* 27 */ 0x04,                                            \
    /* 28 */ 0x08,                                            \
    /* 29 */ 0x00,                                            \
    /* 30 */ 0x18, /* TK_NUMBER */                            \
    /* 31 */ 0x01,                                            \
    /* 32 */ 0x30,                                            \
    /* 33 */ 0x11,                                            \
    /* 34 */ 0x11,                                            \
    /* 35 */ 0x00, /* TK_ZERO */                              \
    /* 36 */ 0x00,                                            \
    /* 37 */ 0x00,                                            \
    /* 38 */ 0x00,                                            \
    /* 39 */ 0x00,                                            \
    /* 40 */ 0x00,                                            \
    /* 41 */ 0x01,                                            \
    /* 42 */ 0x01,                                            \
    /* 43 */ 0x02,                                            \
    /* 44 */ 0x00,                                            \
    /* 45 */ 0x00,                                            \
    /* 46 */ 0x01, /* stands before call 28 */                \
    /* 47 */ 0x00,                                            \
    /* 48 */ 0x08, /* TK_RANGE, both corners relative */      \
    /* 49 */ 0x08,                                            \
    /* 50 */ 0x08,                                            \
    /* 51 */ 0x08,                                            \
    /* 52 */ 0x08,                                            \
    /* 53 */ 0x08,                                            \
    /* 54 */ 0x08,                                            \
    /* 55 */ 0x08,                                            \
    /* 56 */ 0x08,                                            \
    /* 57 */ 0x08,                                            \
    /* 58 */ 0x08,                                            \
    /* 59 */ 0x08,                                            \
    /* 60 */ 0x08,                                            \
    /* 61 */ 0x08,                                            \
    /* 62 */ 0x08,                                            \
    /* 63 */ 0x08, /* TK_RANGE, both corners absolute */      \
    /* 64 */ 0x04, /* TK_CELL, relative */                    \
    /* 65 */ 0x04, /* column absolute */                      \
    /* 66 */ 0x04, /* row absolute */                         \
    /* 67 */ 0x04 /* both absolute */                         \
}

/* ---- double-byte code pages ------------------------------------------------ */
/* A character of a double-byte code page is a lead byte and the byte after
 * it, the code lead x 256 + trail; in every other code page each byte is a
 * character of its own. A byte after which the platform's decoders of the
 * page need a second byte is always a lead byte, and a byte they read alone
 * never is: 936 reads 0x80 (the euro sign) alone, 949 pairs from 0x81 (the
 * extended Hangul rows). A byte they refuse either way (the user-defined
 * rows of 936, 949 and 950) is still a lead byte, as the page defines it, so
 * that its trail is never taken for a character of its own and the text
 * after it stays in step. */
static inline int VwksIsLeadByte(uint16_t codePage, uint8_t byte) {
    switch (codePage) {
        case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        case 934: return byte >= 0xA1 && byte <= 0xFE;
        case 936: return byte >= 0x81;
        case 938: return byte >= 0x81 && byte <= 0xFE;
        case 949: return byte >= 0x81 && byte <= 0xFE;
        case 950: return byte >= 0x81 && byte <= 0xFE;
        default: return 0;
    }
}

/* True when the code page has lead bytes at all. */
static inline int VwksHasLeadBytes(uint16_t codePage) {
    return codePage == 932 || codePage == 934 || codePage == 936 || codePage == 938 ||
           codePage == 949 || codePage == 950;
}

/* The character code of a lead byte and its trail. */
static inline uint16_t VwksLeadPair(uint8_t lead, uint8_t trail) {
    return (uint16_t)((unsigned)lead << 8 | trail);
}

/* The character at *position of length bytes, advancing *position by 1 or 2:
 * a lead byte takes the next byte as its trail, or 0 past the end. 0 at or
 * past the end. */
static inline uint16_t VwksAssembleCharacter(uint16_t codePage, const uint8_t *bytes,
                                             uint32_t length, uint32_t *position) {
    uint8_t lead, trail;
    if (*position >= length) return 0;
    lead = bytes[(*position)++];
    if (!VwksIsLeadByte(codePage, lead)) return lead;
    trail = *position < length ? bytes[*position] : 0;
    if (*position < length) ++*position;
    return VwksLeadPair(lead, trail);
}

#ifdef __cplusplus
}
#endif

#endif /* VWKS_WCVT_FILTER_H */
