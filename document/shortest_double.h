// The shortest text that reads back as the same double, as std::to_chars
// writes it, for standard libraries without floating-point to_chars (the
// WebAssembly build's).
#pragma once

#include <string>

namespace vwks::doc {

// Finite values only: the fewest significant digits that read back as the
// value (the nearest such digits when there are several), written in fixed
// or scientific notation, whichever is shorter (fixed on a tie): 1234.5,
// 0.001, 1e+21, 1.5e-07, -0.
std::string ShortestDoubleText(double value);

}  // namespace vwks::doc
