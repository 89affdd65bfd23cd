/*
 * Measures a conversion's output in two ways: the shape of a single record, compared with the
 * entry FindRecordShape gives for it, and an upper bound on how many records a range and a file
 * size can call for. A mismatch comes back as text, an empty string meaning that the record fits.
 * The bounds are arithmetic on clamped spans, so no range, however wide, makes them wrap.
 */
#include "host/conversion_checks.h"

#include <algorithm>

#include "host/record_shapes.h"

namespace vwks::host {

namespace {

constexpr uint64_t kMaxRows = 32760;
constexpr uint64_t kMaxColumns = 64;
constexpr uint64_t kMaxPages = 256;

// Counts both ends and takes them in either order: 5 and 2 give 4. The widening to 64 bits comes
// first, so 0 and 65535 give 65536 before the limit cuts it.
uint64_t Span(uint16_t a, uint16_t b, uint64_t limit) {
    const uint64_t span = uint64_t{std::max(a, b)} - std::min(a, b) + 1;
    return std::min(span, limit);
}

uint64_t Rows(const RangeBounds& r) { return Span(r.firstRow, r.lastRow, kMaxRows); }
uint64_t Columns(const RangeBounds& r) { return Span(r.firstCol, r.lastCol, kMaxColumns); }
uint64_t Pages(const RangeBounds& r, bool version2) {
    if (!version2) return 1;
    return Span(static_cast<uint16_t>(r.firstPage & HOST_RANGE_PAGE_MASK), r.LastPage(),
                kMaxPages);
}

}  // namespace

std::string CheckRecordShape(uint8_t kind, uint8_t subkind, uint16_t length, uint16_t count) {
    auto name = [kind, subkind] {
        return "record " + std::to_string(kind) + "/" + std::to_string(subkind);
    };
    const RecordShape* shape = FindRecordShape(kind, subkind);
    if (shape == nullptr) {
        if (kind == VWKS_OUT_TEXT) return "text " + name() + " with a subkind other than 0";
        return "unknown " + name();
    }
    if (shape->perUnit) {
        if (count > kMaxTextUnits) return "text record of " + std::to_string(count) + " units";
        if (length != 2u * count)
            return "text record of " + std::to_string(count) + " units with length " +
                   std::to_string(length);
        return {};
    }
    if (length != shape->length)
        return name() + " with length " + std::to_string(length) + " instead of " +
               std::to_string(shape->length);
    if (count != 0) return name() + " with count " + std::to_string(count);
    return {};
}

uint64_t ExtentPositions(const RangeBounds& range, bool version2) {
    return Rows(range) * Columns(range) * Pages(range, version2);
}

uint64_t OpenRecordBound(uint64_t inputSize) { return 4 * inputSize + 64; }

// One cell without version2 and an empty file give 8 + 4 + 8 + 64 + 1024 = 1108.
uint64_t ConversionRecordBound(const RangeBounds& range, bool version2, uint64_t inputSize) {
    const uint64_t pages = Pages(range, version2);
    // A position takes its cell, colour, font, hidden-text records and text;
    // a row its row record; a page its table, table end and colour reset.
    return 8 * ExtentPositions(range, version2) + 4 * Rows(range) * pages + 8 * pages +
           OpenRecordBound(inputSize) + 1024;
}

}  // namespace vwks::host
