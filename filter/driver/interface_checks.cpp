// The filter states the binary interface in its own constants; each must
// equal the public header's, which hosts build against.
#include <vwks/wcvt_filter.h>

#include "driver/host_interface.h"
#include "driver/output_records.h"
#include "driver/status_codes.h"
#include "driver/work_area.h"

namespace vwks {

// Compares the filter's constants with the public header's while compiling, one pair to a line,
// and leaves no code or data behind. The assertions don't depend on each other, so their order is
// free, and a single unequal pair stops the build. Only values are compared: two constants of
// different integer types pass when their values are equal. A constant without a line here is not
// checked, so a new interface constant needs its own.
static_assert(DATE_TIME_RECORD_SIZE == VWKS_DATE_TIME_RECORD_SIZE);
static_assert(DB_DATE_TIME == VWKS_DB_DATE_TIME);
static_assert(DB_FILE_HANDLE == VWKS_DB_FILE_HANDLE);
static_assert(DB_FORMAT_RECORD == VWKS_DB_FORMAT_RECORD);
static_assert(DB_NAMED_RANGES == VWKS_DB_NAMED_RANGES);
static_assert(DB_NAMED_RANGE_COUNT == VWKS_DB_NAMED_RANGE_COUNT);
static_assert(DB_OPTIONS == VWKS_DB_OPTIONS);
static_assert(DB_OUTPUT_RECORD == VWKS_DB_OUTPUT_RECORD);
static_assert(DB_SERVICES == VWKS_DB_SERVICES);
static_assert(DB_WORK_AREA == VWKS_DB_WORK_AREA);
static_assert(DRIVER_BLOCK_SIZE == VWKS_DRIVER_BLOCK_SIZE);
static_assert(DT_MONTH_NAMES == VWKS_DT_MONTH_NAMES);
static_assert(FMT_CODE_PAGE == VWKS_FMT_CODE_PAGE);
static_assert(FMT_END_ENTRY == VWKS_FMT_END_ENTRY);
static_assert(FMT_FORMAT_ID == VWKS_FMT_FORMAT_ID);
static_assert(FMT_RUN_ENTRY == VWKS_FMT_RUN_ENTRY);
// The two sides are named differently here and on the next line: A pairs with the header's plain
// version 1 identifier, B with its alternate. Exchanging them fails the build unless both
// identifiers have the same value.
static_assert(FORMAT_ID_V1_A == VWKS_FORMAT_ID_V1);
static_assert(FORMAT_ID_V1_B == VWKS_FORMAT_ID_V1_ALTERNATE);
static_assert(FORMAT_ID_V2 == VWKS_FORMAT_ID_V2);
static_assert(FORMAT_RECORD_SIZE == VWKS_FORMAT_RECORD_SIZE);
static_assert(HOST_SERVICES_SIZE == VWKS_HOST_SERVICES_SIZE);
static_assert(HS_ALLOCATE == VWKS_HS_ALLOCATE);
static_assert(HS_CHARACTER == VWKS_HS_CHARACTER);
static_assert(HS_COMPARE_BYTES == VWKS_HS_COMPARE_BYTES);
static_assert(HS_COMPLETE_FONT == VWKS_HS_COMPLETE_FONT);
static_assert(HS_COPY_BYTES == VWKS_HS_COPY_BYTES);
static_assert(HS_COPY_UNITS == VWKS_HS_COPY_UNITS);
static_assert(HS_DIGITS == VWKS_HS_DIGITS);
static_assert(HS_GET_POSITION == VWKS_HS_GET_POSITION);
// The reader turns this number into a function pointer through HostService and passes the address
// of a one-byte variable. With the number of the 4-byte read instead, the host would write past
// that variable, which no compiler type check would catch.
static_assert(HS_READ_BYTE == VWKS_HS_READ_BYTE);
static_assert(HS_READ_DWORD == VWKS_HS_READ_DWORD);
static_assert(HS_READ_WORD == VWKS_HS_READ_WORD);
static_assert(HS_RELEASE == VWKS_HS_RELEASE);
static_assert(HS_SET_POSITION == VWKS_HS_SET_POSITION);
// Equality covers the service's number only. That its count is a signed 16-bit value is stated by
// SkipFn and kLargestSkip in the reader, and has to be kept in step by hand.
static_assert(HS_SKIP == VWKS_HS_SKIP);
static_assert(HS_UNIT_LENGTH == VWKS_HS_UNIT_LENGTH);
static_assert(HS_WRITE_RECORD == VWKS_HS_WRITE_RECORD);
static_assert(HS_ZERO == VWKS_HS_ZERO);
// Lengths are checked one by one against the header, not against the layout of any struct that
// fills a record.
static_assert(LEN_FIELD == VWKS_LEN_FIELD);
static_assert(LEN_FONT == VWKS_LEN_FONT);
static_assert(LEN_FONT_COLOUR == VWKS_LEN_FONT_COLOUR);
static_assert(LEN_HEADER_FOOTER == VWKS_LEN_HEADER_FOOTER);
static_assert(LEN_HIDDEN_TEXT == VWKS_LEN_HIDDEN_TEXT);
static_assert(LEN_LINE_STYLE == VWKS_LEN_LINE_STYLE);
static_assert(LEN_PAGE_MARGINS == VWKS_LEN_PAGE_MARGINS);
static_assert(LEN_PAGE_MARGINS_VERTICAL == VWKS_LEN_PAGE_MARGINS_VERTICAL);
static_assert(LEN_PAGE_SIZE == VWKS_LEN_PAGE_SIZE);
static_assert(LEN_SECTION_MARK == VWKS_LEN_SECTION_MARK);
static_assert(LEN_TABLE_CELL == VWKS_LEN_TABLE_CELL);
static_assert(LEN_TABLE_DEFINITION == VWKS_LEN_TABLE_DEFINITION);
static_assert(LEN_TABLE_END == VWKS_LEN_TABLE_END);
static_assert(LEN_TABLE_ROW == VWKS_LEN_TABLE_ROW);
static_assert(OPTIONS_RECORD_SIZE == VWKS_OPTIONS_RECORD_SIZE);
// This pair and the next have different names on the two sides, so a search for the filter's name
// with the prefix added won't find the header's constant.
static_assert(OPT_COLUMN_LIMIT_MASK == VWKS_OPTION_COLUMN_MASK);
static_assert(OPT_FORMULA_MODE == VWKS_OPTION_FORMULAS);
static_assert(OPT_OPTION_WORD == VWKS_OPT_OPTION_WORD);
static_assert(OR_COUNT == VWKS_OR_COUNT);
static_assert(OR_DATA == VWKS_OR_DATA);
static_assert(OR_KIND == VWKS_OR_KIND);
static_assert(OR_SUBKIND == VWKS_OR_SUBKIND);
// No line here relates two of the filter's own constants. Whether a new record length fits this
// size must be checked separately; the longest in output_records.h is LEN_TABLE_CELL, 1090.
static_assert(OUTPUT_DATA_SIZE == VWKS_OUTPUT_DATA_SIZE);
static_assert(OUTPUT_RECORD_SIZE == VWKS_OUTPUT_RECORD_SIZE);
static_assert(OUT_ATTRIBUTE == VWKS_OUT_ATTRIBUTE);
static_assert(OUT_BREAK_ROW == VWKS_OUT_BREAK_ROW);
static_assert(OUT_FIELD == VWKS_OUT_FIELD);
static_assert(OUT_FONT == VWKS_OUT_FONT);
static_assert(OUT_HEADER_FOOTER == VWKS_OUT_HEADER_FOOTER);
static_assert(OUT_PAGE == VWKS_OUT_PAGE);
static_assert(OUT_SECTION_MARK == VWKS_OUT_SECTION_MARK);
static_assert(OUT_TABLE == VWKS_OUT_TABLE);
static_assert(OUT_TABLE_ITEM == VWKS_OUT_TABLE_ITEM);
static_assert(OUT_TEXT == VWKS_OUT_TEXT);
static_assert(RANGE_LAST == VWKS_RANGE_LAST);
static_assert(RANGE_PAGE_MASK == VWKS_RANGE_PAGE_MASK);
static_assert(RANGE_SELECTED == VWKS_RANGE_SELECTED);
// The pool returns this for a misaligned block and the reader for a lost position with no failure
// kept. Both treat 0 as success, so the shared value must also stay nonzero, which equality alone
// doesn't show.
static_assert(STATUS_BAD_FORMAT == VWKS_STATUS_BAD_FORMAT);
static_assert(STATUS_PROTECTED_FILE == VWKS_STATUS_PROTECTED_FILE);
// Subkinds repeat between kinds, so a wrong name can pass: SUB_FONT and SUB_TABLE_ROW are both 1.
static_assert(SUB_BREAK_ROW == VWKS_SUB_BREAK_ROW);
static_assert(SUB_FONT == VWKS_SUB_FONT);
static_assert(SUB_FONT_COLOUR == VWKS_SUB_FONT_COLOUR);
static_assert(SUB_FOOTER == VWKS_SUB_FOOTER);
static_assert(SUB_HEADER == VWKS_SUB_HEADER);
static_assert(SUB_HIDDEN_TEXT == VWKS_SUB_HIDDEN_TEXT);
static_assert(SUB_LINE_STYLE == VWKS_SUB_LINE_STYLE);
static_assert(SUB_PAGE_MARGINS == VWKS_SUB_PAGE_MARGINS);
static_assert(SUB_PAGE_MARGINS_VERTICAL == VWKS_SUB_PAGE_MARGINS_VERTICAL);
static_assert(SUB_PAGE_SIZE == VWKS_SUB_PAGE_SIZE);
static_assert(SUB_TABLE_CELL == VWKS_SUB_TABLE_CELL);
static_assert(SUB_TABLE_DEFINITION == VWKS_SUB_TABLE_DEFINITION);
static_assert(SUB_TABLE_END == VWKS_SUB_TABLE_END);
static_assert(SUB_TABLE_ROW == VWKS_SUB_TABLE_ROW);

}  // namespace vwks
