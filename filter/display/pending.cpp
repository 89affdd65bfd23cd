// Placeholders for the display formatting until it is built.
#include "display/date_format.h"
#include "display/number_format.h"

namespace vwks {

const char* const DateTemplates[9] = {"1-%3-5", "1-%3",   "%3-5",      "8:%9:%& 0", "8:%9 0",
                                      "%2/%1/5", "%2/%1", "7:%9:%& 0", "7:%9 0"};

char* FormatNumber(char* out, size_t capacity, const double&, uint16_t, uint32_t) {
    if (capacity != 0) out[0] = 0;
    return out;
}
bool SplitSerialDate(uint8_t*, const double&) { return false; }
void FormatDateTime(WorkArea&, const double&, const char*) {}

}  // namespace vwks
