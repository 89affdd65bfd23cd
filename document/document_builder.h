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

class StreamRenderer;

// The same, one record at a time, for a host that hands records over as the
// filter writes them instead of keeping the stream.
//
// Without a renderer the builder keeps every table, row and cell, and Finish
// gives the whole document. With one, it hands each table and each
// completed row to the renderer (stream_renderer.h) and keeps none of the
// rows: Finish then gives the document's heads only (tables without rows).
class DocumentBuilder {
public:
    explicit DocumentBuilder(const BuildContext& context, StreamRenderer* renderer = nullptr);
    ~DocumentBuilder();
    DocumentBuilder(const DocumentBuilder&) = delete;
    DocumentBuilder& operator=(const DocumentBuilder&) = delete;

    // Sets the renderer before the first record (null: keep the whole
    // document).
    void SetRenderer(StreamRenderer* renderer);
    // The origin may be set once the host knows the range it marked, before
    // the first cell arrives.
    void SetOrigin(uint16_t row, uint16_t column, uint16_t page);
    // The document so far, for its caller to fill in what the records do
    // not carry (source, version, format id, named ranges) before Begin.
    Document& Head() { return doc_; }
    // Calls the renderer's BeginDocument; the first table, or Finish, calls
    // it when the caller has not. Records before it place their page setup,
    // fonts and styles in the document as usual.
    void Begin();
    void Add(const host::Record& record);
    // A record seen in place during its sink call: the builder copies what
    // it keeps and holds nothing of the view once this returns.
    void Add(const host::RecordView& view);
    // Tables and rows so far (rows handed to a renderer included).
    size_t TableCount() const { return doc_.tables.size(); }
    // A rough count of the bytes the document holds so far.
    uint64_t ApproximateBytes() const;
    // Closes what is open; with a renderer, calls its last EndTable and its
    // EndDocument.
    Document Finish();

private:
    class Impl;
    BuildContext context_;
    Document doc_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vwks::doc
