// Dates and times as the worksheet shows them.
#pragma once

#include <cstdint>

#include "driver/work_area.h"

namespace vwks {

// Templates indexed by bits 12-15 of a date or time format word.
extern const char* const DateTemplates[9];
inline constexpr unsigned kDateTemplateCount = 9;

// Writes the text of value under the template as one OUT_TEXT record.
void FormatDateTime(WorkArea& wa, const double& value, const char* dateTemplate);

// The same for DateTemplates[templateIndex] (below kDateTemplateCount),
// whose steps were worked out once, when the filter was built.
void FormatDateTimeAt(WorkArea& wa, const double& value, unsigned templateIndex);

}  // namespace vwks
