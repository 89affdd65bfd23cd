// Turns the record stream of a conversion into a Document.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/document.h"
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

// The same, one record at a time, for a host that hands records over as the
// filter writes them instead of keeping the stream.
class DocumentBuilder {
public:
    explicit DocumentBuilder(const BuildContext& context);
    ~DocumentBuilder();
    DocumentBuilder(const DocumentBuilder&) = delete;
    DocumentBuilder& operator=(const DocumentBuilder&) = delete;

    // The origin may be set once the host knows the range it marked, before
    // the first cell arrives.
    void SetOrigin(uint16_t row, uint16_t column, uint16_t page);
    void Add(const host::Record& record);
    // A rough count of the bytes the document holds so far.
    uint64_t ApproximateBytes() const;
    Document Finish();

private:
    class Impl;
    BuildContext context_;
    Document doc_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vwks::doc
