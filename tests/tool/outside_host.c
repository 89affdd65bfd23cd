/* A host written only from the installed interface header: it loads the
 * filter, hands it the records the header lays out, serves its services from
 * a file held in memory, and converts the file's first range. Each record
 * written is printed as a line:
 *   cell COLUMN VALUE   a table cell (VALUE "-" when it has none)
 *   text TEXT           a text record, its units below 0x80 as they are
 *   record KIND/SUBKIND a record of any other kind
 * and a record whose length is not the header's for its kind is a failure.
 * Usage: outside_host FILTER WORKSHEET */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vwks/wcvt_filter.h>

/* Loads the filter library named on the command line and drives it through its open, run and end
   entries, with the input file held in memory. The file services share one buffer, its size and
   one position, so each read or move decides where the next read begins. The filter reaches the
   services through a table of function pointers stored in the driver block, and hands back its
   output by filling one shared output record and calling WriteRecord. The open call has to come
   first: the range table and the run and end entries are read from the records only after it
   succeeds. */
static uint8_t *gFile;
static long gFileSize;
static long gPosition;
static uint8_t gOutputRecord[VWKS_OUTPUT_RECORD_SIZE];
/* Counts records whose length is wrong or whose kind is not named; main turns any count above zero
   into exit code 9 once the conversion is over. */
static int gBadLengths;

/* Pointer fields are read by copying their bytes, because the records are plain byte arrays and an
   offset need not be aligned for a pointer. */
static uint8_t *PointerAt(const uint8_t *base, size_t offset) {
    uint8_t *p;
    memcpy(&p, base + offset, sizeof p);
    return p;
}

static void StorePointer(uint8_t *base, size_t offset, const void *p) {
    memcpy(base + offset, &p, sizeof p);
}

static uint16_t Read(void *out, long size) {
    /* A read that would pass the end fails whole and leaves the position alone: with 10 bytes and
       position 9, a word needs 11, so the status is 1 and the position stays 9. */
    if (gPosition < 0 || gPosition + size > gFileSize) return 1;
    memcpy(out, gFile + gPosition, (size_t)size);
    gPosition += size;
    return 0;
}

static uint16_t GetPosition(uint64_t handle, uint32_t *out, uint16_t mode) {
    uint32_t position = (uint32_t)gPosition;
    (void)handle, (void)mode;
    memcpy(out, &position, sizeof position);
    return 0;
}
static uint16_t SetPosition(uint64_t handle, uint32_t position, uint16_t mode) {
    (void)handle, (void)mode;
    gPosition = (long)position;
    /* The position is stored even when the status is 1, and Read then refuses to copy from beyond
       the end. A position equal to the file size is valid, since it is simply the end of the file. */
    return gPosition <= gFileSize ? 0 : 1;
}
static uint16_t ReadByte(uint64_t handle, uint8_t *out) { (void)handle; return Read(out, 1); }
static uint16_t ReadWord(uint64_t handle, uint16_t *out) { (void)handle; return Read(out, 2); }
static uint16_t ReadDword(uint64_t handle, uint32_t *out) { (void)handle; return Read(out, 4); }
static uint16_t Skip(uint64_t handle, int16_t count) {
    (void)handle;
    /* The count is signed, so this also moves backwards. As in SetPosition, the move stands even
       when it is reported as a failure, and Read's test for a negative position covers a move
       before the start. */
    gPosition += count;
    return gPosition >= 0 && gPosition <= gFileSize ? 0 : 1;
}
static void Zero(void *bytes, uint16_t length) { memset(bytes, 0, length); }
static void CopyBytes(void *destination, const void *source, uint16_t count) {
    /* memmove keeps the result right when source and destination overlap. */
    memmove(destination, source, count);
}
static int16_t CompareBytes(const void *a, const void *b, uint16_t count) {
    int result = memcmp(a, b, count);
    /* memcmp promises only a sign, so the result is reduced to -1, 0 or 1 before narrowing; a
       result such as 0x10000 cast straight to 16 bits would read as equal. */
    return (int16_t)(result < 0 ? -1 : result > 0 ? 1 : 0);
}
static uint16_t Character(uint8_t *driverBlock, uint16_t code) {
    (void)driverBlock;
    /* Codes below 0x80 map to themselves in UTF-16. Any other becomes the replacement character
       U+FFFD, which WriteRecord prints as a question mark. */
    return code < 0x80 ? code : 0xFFFD;
}
static uint16_t Allocate(void **variable, uint16_t size) {
    /* The block is zeroed, and a request for 0 bytes still takes one, so that a null result always
       means failure. */
    void *block = calloc(size != 0 ? size : 1, 1);
    if (block == NULL) return 1;
    memcpy(variable, &block, sizeof block);
    return 0;
}
static uint16_t Release(void **variable, void *block) {
    void *held;
    void *none = NULL;
    (void)block;
    /* What gets freed is the block the variable holds, not the second argument. The variable is
       then nulled, so releasing it again is harmless because free accepts null. */
    memcpy(&held, variable, sizeof held);
    free(held);
    memcpy(variable, &none, sizeof none);
    return 0;
}
static void CompleteFont(uint8_t *dataBuffer) { (void)dataBuffer; }
static uint16_t UnitLength(const uint16_t *text) {
    uint16_t n = 0;
    uint16_t unit;
    for (;;) {
        memcpy(&unit, (const uint8_t *)text + 2 * n, 2);
        /* Stops at 0xFFFF units even without a terminator, since the 16-bit count would otherwise
           wrap to 0 and the loop start over. */
        if (unit == 0 || n == 0xFFFF) return n;
        ++n;
    }
}
static void CopyUnits(uint16_t *destination, const uint16_t *source, uint16_t count) {
    /* The count is in 16-bit units, hence twice as many bytes. */
    memmove(destination, source, 2u * count);
}
static void Digits(uint32_t value, uint16_t *destination, uint16_t radix) {
    char digits[33];
    size_t n = 0, i;
    uint16_t unit;
    (void)radix;
    /* The body runs once before the test, so the value 0 still yields the digit 0. Digits come out
       lowest first: 407 is stored as 7, 0, 4. */
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    /* Writes the digits back in reverse, one 16-bit unit each, so 7, 0, 4 becomes 407. The
       destination needs room for one unit more than the digits, for the terminator below. */
    for (i = 0; i < n; ++i) {
        unit = (uint16_t)digits[n - 1 - i];
        memcpy((uint8_t *)destination + 2 * i, &unit, 2);
    }
    unit = 0;
    memcpy((uint8_t *)destination + 2 * n, &unit, 2);
}

/* The length the header gives a record of this kind and subkind, -1 for one
 * it does not name, -2 for a text record. */
static int HeaderLength(uint8_t kind, uint8_t subkind) {
    /* Kind and subkind are packed into one number so a single switch can tell the pairs apart:
       kind 2 with subkind 3 would be 0x0203. */
    switch (kind << 8 | subkind) {
        case VWKS_OUT_TEXT << 8 | VWKS_SUB_TEXT: return -2;
        case VWKS_OUT_SECTION_MARK << 8 | VWKS_SUB_SECTION_MARK: return VWKS_LEN_SECTION_MARK;
        case VWKS_OUT_PAGE << 8 | VWKS_SUB_PAGE_MARGINS: return VWKS_LEN_PAGE_MARGINS;
        case VWKS_OUT_PAGE << 8 | VWKS_SUB_PAGE_MARGINS_VERTICAL:
            return VWKS_LEN_PAGE_MARGINS_VERTICAL;
        case VWKS_OUT_PAGE << 8 | VWKS_SUB_PAGE_SIZE: return VWKS_LEN_PAGE_SIZE;
        case VWKS_OUT_FONT << 8 | VWKS_SUB_FONT_COLOUR: return VWKS_LEN_FONT_COLOUR;
        case VWKS_OUT_FONT << 8 | VWKS_SUB_FONT: return VWKS_LEN_FONT;
        case VWKS_OUT_TABLE << 8 | VWKS_SUB_TABLE_DEFINITION: return VWKS_LEN_TABLE_DEFINITION;
        case VWKS_OUT_HEADER_FOOTER << 8 | VWKS_SUB_HEADER:
        case VWKS_OUT_HEADER_FOOTER << 8 | VWKS_SUB_FOOTER: return VWKS_LEN_HEADER_FOOTER;
        case VWKS_OUT_FIELD << 8 | VWKS_SUB_FIELD: return VWKS_LEN_FIELD;
        case VWKS_OUT_TABLE_ITEM << 8 | VWKS_SUB_TABLE_CELL: return VWKS_LEN_TABLE_CELL;
        case VWKS_OUT_TABLE_ITEM << 8 | VWKS_SUB_TABLE_ROW: return VWKS_LEN_TABLE_ROW;
        case VWKS_OUT_TABLE_ITEM << 8 | VWKS_SUB_TABLE_END: return VWKS_LEN_TABLE_END;
        case VWKS_OUT_BREAK_ROW << 8 | VWKS_SUB_BREAK_ROW: return VWKS_LEN_BREAK_ROW;
        case VWKS_OUT_ATTRIBUTE << 8 | VWKS_SUB_HIDDEN_TEXT: return VWKS_LEN_HIDDEN_TEXT;
        case VWKS_OUT_ATTRIBUTE << 8 | VWKS_SUB_LINE_STYLE: return VWKS_LEN_LINE_STYLE;
        default: return -1;
    }
}

static uint16_t WriteRecord(uint8_t *driverBlock, uint16_t subkind, uint16_t length,
                            uint16_t count) {
    const uint8_t kind = gOutputRecord[VWKS_OR_KIND];
    const uint8_t *data = PointerAt(gOutputRecord, VWKS_OR_DATA);
    const int expected = HeaderLength(kind, (uint8_t)subkind);
    uint16_t i, unit;
    double value;
    (void)driverBlock;
    /* A text record must be two bytes per unit and within the unit limit, so 5 units need length
       10. Any other named record must have exactly the header's length and a count of 0. */
    if (expected == -1 || (expected == -2 ? length != 2u * count || count > VWKS_MAX_TEXT_UNITS
                                          : length != expected || count != 0)) {
        printf("bad length %u of record %u/%u\n", length, kind, subkind);
        ++gBadLengths;
        /* Success is returned even for a bad record, so the conversion goes on and later bad
           records are reported in the same run. */
        return 0;
    }
    if (kind == VWKS_OUT_TEXT) {
        printf("text ");
        for (i = 0; i < count; ++i) {
            memcpy(&unit, data + 2 * i, 2);
            /* Only printable ASCII goes out as it is, which keeps each text record on a single
               output line whatever units it holds. */
            putchar(unit >= 0x20 && unit < 0x7F ? unit : '?');
        }
        putchar('\n');
    } else if (kind == VWKS_OUT_TABLE_ITEM && subkind == VWKS_SUB_TABLE_CELL) {
        printf("cell %u ", data[VWKS_CELL_COLUMN]);
        /* The value field is read only when its flag is set; a cell without the flag prints a dash
           instead of whatever number lies there. */
        if (data[VWKS_CELL_FLAGS] & VWKS_CELL_FLAG_VALUE) {
            memcpy(&value, data + VWKS_CELL_VALUE, sizeof value);
            printf("%g\n", value);
        } else {
            printf("-\n");
        }
    } else {
        printf("record %u/%u\n", kind, subkind);
    }
    return 0;
}

static void *ServiceTable(void) {
    uint8_t *table = calloc(VWKS_HOST_SERVICES_SIZE, 1);
    /* Each service is first assigned to a variable of the header's function type, so the compiler
       checks its signature; the memcpy calls below would accept any pointer. */
    VwksGetPosition getPosition = GetPosition;
    VwksSetPosition setPosition = SetPosition;
    VwksReadByte readByte = ReadByte;
    VwksReadWord readWord = ReadWord;
    VwksReadDword readDword = ReadDword;
    VwksSkip skip = Skip;
    VwksZero zero = Zero;
    VwksWriteRecord writeRecord = WriteRecord;
    VwksCopyBytes copyBytes = CopyBytes;
    VwksCompareBytes compareBytes = CompareBytes;
    VwksCharacter character = Character;
    VwksAllocate allocate = Allocate;
    VwksRelease release = Release;
    VwksCompleteFont completeFont = CompleteFont;
    VwksUnitLength unitLength = UnitLength;
    VwksCopyUnits copyUnits = CopyUnits;
    VwksDigits digits = Digits;
    if (table == NULL) return NULL;
    /* The offsets come from the header and count bytes. Slots that are not filled here stay zero
       from calloc. */
    memcpy(table + VWKS_HS_GET_POSITION, &getPosition, sizeof getPosition);
    memcpy(table + VWKS_HS_SET_POSITION, &setPosition, sizeof setPosition);
    memcpy(table + VWKS_HS_READ_BYTE, &readByte, sizeof readByte);
    memcpy(table + VWKS_HS_READ_WORD, &readWord, sizeof readWord);
    memcpy(table + VWKS_HS_READ_DWORD, &readDword, sizeof readDword);
    memcpy(table + VWKS_HS_SKIP, &skip, sizeof skip);
    memcpy(table + VWKS_HS_ZERO, &zero, sizeof zero);
    memcpy(table + VWKS_HS_WRITE_RECORD, &writeRecord, sizeof writeRecord);
    memcpy(table + VWKS_HS_COPY_BYTES, &copyBytes, sizeof copyBytes);
    memcpy(table + VWKS_HS_COMPARE_BYTES, &compareBytes, sizeof compareBytes);
    memcpy(table + VWKS_HS_CHARACTER, &character, sizeof character);
    memcpy(table + VWKS_HS_ALLOCATE, &allocate, sizeof allocate);
    memcpy(table + VWKS_HS_RELEASE, &release, sizeof release);
    memcpy(table + VWKS_HS_COMPLETE_FONT, &completeFont, sizeof completeFont);
    memcpy(table + VWKS_HS_UNIT_LENGTH, &unitLength, sizeof unitLength);
    memcpy(table + VWKS_HS_COPY_UNITS, &copyUnits, sizeof copyUnits);
    memcpy(table + VWKS_HS_DIGITS, &digits, sizeof digits);
    return table;
}

static int ReadWholeFile(const char *path) {
    FILE *f = fopen(path, "rb");
    if (f == NULL) return 0;
    /* At most 1 MiB is read, and a longer file is cut there. An empty or unreadable file gives 0,
       which main reports as exit code 2. */
    gFile = malloc(1 << 20);
    gFileSize = gFile == NULL ? 0 : (long)fread(gFile, 1, 1 << 20, f);
    fclose(f);
    return gFile != NULL && gFileSize > 0;
}

/* The exit code tells which step stopped: 1 arguments or memory, 2 input file, 3 library, 4 entry
   symbol, 5 open, 6 no named range, 7 missing run or end entry, 8 work area still set after the
   end call, 9 bad record lengths. The run and end statuses are only printed and do not change it. */
int main(int argc, char **argv) {
    static const uint16_t kMonth[] = {'M', 'o', 'n', 't', 'h', 0};
    uint8_t *driverBlock = calloc(VWKS_DRIVER_BLOCK_SIZE, 1);
    uint8_t *formatRecord = calloc(VWKS_FORMAT_RECORD_SIZE, 1);
    uint8_t *options = calloc(VWKS_OPTIONS_RECORD_SIZE, 1);
    uint8_t *dateTime = calloc(VWKS_DATE_TIME_RECORD_SIZE, 1);
    uint8_t *data = calloc(VWKS_OUTPUT_DATA_SIZE, 1);
    void *services = ServiceTable();
    const uint16_t formatId = VWKS_FORMAT_ID_V1, codePage = 437;
    const uint32_t optionWord = VWKS_OPTION_COLUMNS_64 | VWKS_OPTION_FORMULAS;
    const uint64_t handle = 7;
    void *library, *symbol;
    VwksEntry open, run, end;
    uint8_t *ranges, *bounds;
    uint16_t status, word;
    int m;

    if (argc != 3 || !driverBlock || !formatRecord || !options || !dateTime || !data || !services)
        return 1;
    if (!ReadWholeFile(argv[2])) return 2;
    /* RTLD_NOW resolves every symbol at load time, so a missing one fails here instead of in the
       middle of a conversion. */
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) return 3;
    symbol = dlsym(library, VWKS_ENTRY_SYMBOL);
    if (symbol == NULL) return 4;
    /* The bytes are copied because ISO C defines no conversion from an object pointer to a
       function pointer. */
    memcpy(&open, &symbol, sizeof open);

    StorePointer(driverBlock, VWKS_DB_OUTPUT_RECORD, gOutputRecord);
    StorePointer(driverBlock, VWKS_DB_DATE_TIME, dateTime);
    StorePointer(driverBlock, VWKS_DB_FORMAT_RECORD, formatRecord);
    StorePointer(driverBlock, VWKS_DB_OPTIONS, options);
    StorePointer(driverBlock, VWKS_DB_SERVICES, services);
    /* The file services above ignore the handle, so its value does not affect what they read. */
    memcpy(driverBlock + VWKS_DB_FILE_HANDLE, &handle, sizeof handle);
    memcpy(formatRecord + VWKS_FMT_FORMAT_ID, &formatId, sizeof formatId);
    memcpy(formatRecord + VWKS_FMT_CODE_PAGE, &codePage, sizeof codePage);
    memcpy(options + VWKS_OPT_OPTION_WORD, &optionWord, sizeof optionWord);
    /* The output record holds a pointer to its data, not the data itself; WriteRecord follows this
       pointer for each text and cell. */
    StorePointer(gOutputRecord, VWKS_OR_DATA, data);
    /* All twelve month slots point at the same word, so a month name in the output does not tell
       which month it was. The array is static and outlives every call into the filter. */
    for (m = 0; m < 12; ++m) StorePointer(dateTime, VWKS_DT_MONTH_NAMES + 8 * m, kMonth);

    status = open(driverBlock);
    if (status != 0) {
        printf("open status %u\n", status);
        return 5;
    }
    /* Mark the first entry of the named-range table as the range to convert. */
    ranges = PointerAt(driverBlock, VWKS_DB_NAMED_RANGES);
    memcpy(&word, driverBlock + VWKS_DB_NAMED_RANGE_COUNT, sizeof word);
    /* The count is checked before the first entry is touched, since an empty table has no entry to
       mark. */
    if (ranges == NULL || word == 0) return 6;
    bounds = PointerAt(ranges, VWKS_NR_BOUNDS);
    memcpy(&word, bounds + VWKS_RB_LAST_PAGE_WORD, sizeof word);
    /* The flag shares its word with the last page, so it is added with OR to keep the other bits. */
    word = (uint16_t)(word | VWKS_RANGE_SELECTED);
    memcpy(bounds + VWKS_RB_LAST_PAGE_WORD, &word, sizeof word);

    /* Both entries were zero when the record was allocated, so a null here means the open call did
       not fill them in. */
    memcpy(&run, formatRecord + VWKS_FMT_RUN_ENTRY, sizeof run);
    memcpy(&end, formatRecord + VWKS_FMT_END_ENTRY, sizeof end);
    if (run == NULL || end == NULL) return 7;
    status = run(driverBlock);
    printf("run status %u\n", status);
    status = end(driverBlock);
    printf("end status %u\n", status);
    /* The work area must be looked at before the driver block is freed. A work area left set
       outranks bad lengths: 8 is returned even when gBadLengths is above 0. */
    m = PointerAt(driverBlock, VWKS_DB_WORK_AREA) != NULL ? 8 : gBadLengths == 0 ? 0 : 9;
    /* Everything this host took goes back, so a leak checker sees only the filter's. */
    free(driverBlock);
    free(formatRecord);
    free(options);
    free(dateTime);
    free(data);
    free(services);
    free(gFile);
    dlclose(library);
    return m;
}
