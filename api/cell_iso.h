// The ISO 8601 text of a cell's value under its display format.
#pragma once

#include <optional>
#include <string>

#include "document/document.h"

namespace vwks::api {

// "YYYY-MM-DD" for a date format, "HH:MM:SS" for a time format; none for
// other formats, labels, and values the worksheet shows no date for.
std::optional<std::string> CellIso(const doc::Cell& cell);

}  // namespace vwks::api
