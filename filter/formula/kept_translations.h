// Translations kept for the formula cells that follow: a formula copied
// along a row or down a column is translated once.
#pragma once

#include <cstdint>

#include "driver/work_area.h"
#include "formula/translator.h"

namespace vwks {

// Translates as TranslateFormula does, with the same result in data and the
// same length: a formula whose data, extent, format id and decimal character
// match a kept one, and whose origin lies in the kept one's window, takes
// the kept stream; so does one whose data differs from the kept one's only
// in the kept one's absolute address words (AbsoluteWords), with its own
// written into the stream, while each lies inside the extent. Any other is
// translated and, when it succeeds and is short, kept. With named ranges in the context nothing is kept or taken,
// since a named range's match depends on the origin. data holds at least
// kFormulaDataCapacity bytes, as for TranslateFormula: the first
// kKeptFormulaData of them are read whatever dataLength says, for nothing
// past dataLength, and a kept stream is copied as a whole kept field. scratch
// is written only when the formula is translated.
uint16_t TranslateKeeping(KeptFormulas& kept, uint8_t* data, uint16_t dataLength,
                          uint8_t* scratch, const FormulaContext& context);
// TranslateKeeping for formula data that stands at source, inside the data
// buffer, no sooner than its start and with at least kKeptFormulaData bytes
// of the buffer from there: the result is written at data as
// TranslateKeeping writes it, and data then holds it alone.
uint16_t TranslateKeepingAt(KeptFormulas& kept, uint8_t* data, const uint8_t* source, uint16_t dataLength,
                            uint8_t* scratch, const FormulaContext& context);

}  // namespace vwks
