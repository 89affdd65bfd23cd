/* The binary interface of the vwks worksheet import filter, for hosts that
 * load libvwksfilter.so: the entry point, the byte offsets of the records a
 * host hands over, and the C signatures of the services it provides.
 * docs/host-interface.md explains how a host uses them.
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
#define VWKS_FMT_CODE_PAGE 38   /* u16: the file's code page */
#define VWKS_FORMAT_RECORD_SIZE 40
#define VWKS_OPT_OPTION_WORD 34 /* u32 in the options record */
#define VWKS_OPTIONS_RECORD_SIZE 38
#define VWKS_OPTION_FORMULAS 0x80u    /* translate formulas */
#define VWKS_OPTION_COLUMNS_50 0x100u /* column limit; neither bit: 32 */
#define VWKS_OPTION_COLUMNS_64 0x200u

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

/* ---- output record kinds (OutputRecord byte 0) ------------------------------ */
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

#ifdef __cplusplus
}
#endif

#endif /* VWKS_WCVT_FILTER_H */
