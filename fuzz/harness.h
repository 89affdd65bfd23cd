// The shared harness of the fuzz targets: each target is one call of a Run
// function here on the fuzzer's bytes. The same functions run under libFuzzer
// and in the replay program of the normal build, which feeds them the
// committed corpus and the regression inputs.
//
// Every check that fails prints what broke and traps, so that the fuzzer
// reports the input. The reference host runs in its test mode throughout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vwks::fuzz {

// The file alone: open, read the named-range table, close.
int RunOpen(const uint8_t* data, size_t size);

// A whole conversion. The first 8 bytes choose the host's settings, the
// range to convert and a fault to inject (see harness.cpp); the rest is the
// file.
int RunConvert(const uint8_t* data, size_t size);

// The formula translator on raw formula data, with the formula's cell and the
// extent from the first 14 bytes.
int RunFormula(const uint8_t* data, size_t size);

// FormatNumber on a double, flags, separators and a buffer size.
int RunNumberFormat(const uint8_t* data, size_t size);

// SplitSerialDate and FormatDateTime on a double.
int RunDateFormat(const uint8_t* data, size_t size);

// Bytes of the convert target's settings prefix.
inline constexpr size_t kConvertPrefixSize = 8;

}  // namespace vwks::fuzz
