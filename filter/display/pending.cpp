// Placeholders for the display formatting until it is built.
#include "display/date_format.h"

namespace vwks {

const char* const DateTemplates[9] = {"1-%3-5", "1-%3",   "%3-5",      "8:%9:%& 0", "8:%9 0",
                                      "%2/%1/5", "%2/%1", "7:%9:%& 0", "7:%9 0"};

bool SplitSerialDate(uint8_t*, const double&) { return false; }
void FormatDateTime(WorkArea&, const double&, const char*) {}

}  // namespace vwks
