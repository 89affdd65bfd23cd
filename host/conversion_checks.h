// The promises a conversion is checked against in the reference host's test
// mode (Conversion::EnableChecks): the shape of every record written and a
// zero data buffer past its length, a bound on how many records a conversion
// writes, and the guard bytes around the output data buffer.
#pragma once

#include <cstdint>
#include <string>

#include "host/reference_host.h"

namespace vwks::host {

// Text units one text record can carry: the data buffer's 1090 bytes.
inline constexpr uint16_t kMaxTextUnits = VWKS_MAX_TEXT_UNITS;

// Bytes of guard on each side of the output data buffer in test mode.
inline constexpr size_t kOutputGuardSize = 64;
inline constexpr uint8_t kOutputGuardByte = 0xA5;

// Empty when a record of this kind and subkind is one the filter writes and
// length and count are the ones it takes (text: length = 2 x count, count at
// most 545; every other record: its fixed length and count 0); else what is
// wrong.
std::string CheckRecordShape(uint8_t kind, uint8_t subkind, uint16_t length, uint16_t count);

// Positions of the extent a range can give at most: rows (at most 32760),
// columns (at most 64) and, for a version-2 worksheet, pages (at most 256),
// each counted from the smaller corner to the larger one.
uint64_t ExtentPositions(const RangeBounds& range, bool version2);

// Records an open may write: a few per byte of the file.
uint64_t OpenRecordBound(uint64_t inputSize);
// Records a whole conversion of the range may write: a few per position and
// per row of the extent, a few per byte of the file, and some to spare.
uint64_t ConversionRecordBound(const RangeBounds& range, bool version2, uint64_t inputSize);

}  // namespace vwks::host
