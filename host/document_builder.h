// Turns the record stream of a conversion into a Document.
#pragma once

#include <cstdint>
#include <vector>

#include "host/document.h"
#include "host/record_stream.h"

namespace vwks::doc {

struct BuildContext {
    // First row, column and page of the range the host marked: the sheet
    // place of table row 0, column 0 and of the first table.
    uint16_t originRow = 0, originCol = 0, originPage = 0;
    uint16_t codePage = 437;
    // Converts a code-page character to a host character (formula string
    // constants); null takes bytes as Latin-1.
    uint16_t (*convertCharacter)(uint16_t codePage, uint16_t code) = nullptr;
};

// Builds the document from every record in order. Records that the model
// cannot place are kept in Document::anomalies with the reason.
Document BuildDocument(const host::RecordStream& records, const BuildContext& context);

}  // namespace vwks::doc
