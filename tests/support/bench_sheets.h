// Generated worksheets for the conversion benchmarks and for the test that
// pins their output. Every sheet is built in memory from its size alone, the
// same bytes on every run: values come from a fixed pseudo-random sequence.
//
// Cell records stand column by column, each column's rows in order, as the
// format stores them; every sheet's active range is its whole extent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/reference_host.h"
#include "support/worksheet_builder.h"

namespace vwks::test {

struct BenchSheet {
    std::string name;
    Bytes bytes;
    host::HostSettings settings;  // the linked filter, the sheet's format id
    uint64_t positions = 0;       // rows x columns x pages of the extent
};

// Version 1: numbers (and some integers) under eight display formats, with a
// band of cell attribute records on every sixteenth row of every column.
BenchSheet NumberSheet(uint16_t rows, uint16_t columns = 64);

// The number sheet with labels: short labels, long labels that spill into an
// empty neighbour, repeating labels, right and centred labels; one position in
// eight is empty so that the long labels have room.
BenchSheet LabelSheet(uint16_t rows, uint16_t columns = 64);

// The number sheet with a formula in every fourth cell (formula mode on):
// sums of the two cells to the left, sums of a range above, products.
BenchSheet FormulaSheet(uint16_t rows, uint16_t columns = 64);

// Version 2: pages, each named, with its column widths and row heights;
// numbers and labels under styles with edges, shading, alignment, font
// colours and a centred title over three columns.
BenchSheet StyleSheet(uint16_t pages, uint16_t rows, uint16_t columns = 64);

// Version 1: one position in a hundred holds a number, the rest are empty.
BenchSheet SparseSheet(uint16_t rows, uint16_t columns = 64);

}  // namespace vwks::test
