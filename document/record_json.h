// One record of the stream as a JSON line, for engineers who integrate the
// filter: kind and subkind by name, count, length and the decoded fields.
#pragma once

#include <cstddef>
#include <string>

#include "host/record_stream.h"

namespace vwks::doc {

// {"index":3,"kind":"OUT_TABLE_ITEM","subkind":"cell",...} without a line end,
// from a record seen in place during its sink call.
std::string RecordJsonLine(size_t index, const host::RecordView& record);

}  // namespace vwks::doc
