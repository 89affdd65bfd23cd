// Renderers that write a document while its records arrive.
//
// A DocumentBuilder given a StreamRenderer (document_builder.h) calls it in
// this order, with the document as it stands at that moment:
//
//   BeginDocument                  once, when the builder's caller calls
//                                  Begin (else before the first table):
//                                  source, version, format id, code page,
//                                  origin and named ranges are set; page setup,
//                                  header, footer, fonts and line styles hold
//                                  what has arrived so far
//   BeginTable(index)              a table record arrived: doc.tables[index]
//                                  has its page name, columns (widths, hidden,
//                                  default formats), title rows, grid and
//                                  border lines, and no rows; the page setup,
//                                  header, footer, fonts and line styles are
//                                  those of the records before the table
//     AddRow(index, row)           a row is complete (the next row, the table
//                                  end or the next table came): its cells with
//                                  their texts, runs and decoded formulas
//   EndTable(index)                the table end record, or a table that
//                                  stopped without one (doc.tables[index].ended
//                                  tells which)
//   EndDocument                    after the last record: every font, line
//                                  style, the anomalies and the record count
//
// A row passed to AddRow exists only during that call; the builder then
// drops it, so memory holds one row, the table heads and the document's
// small tables (fonts, line styles, anomalies), never the sheet. Font
// indices of a cell are always below doc.fonts.size() at AddRow.
//
// A renderer writes to an OutputSink (output_sink.h) and never throws for a
// failed write: the sink keeps the failure, and the caller stops the
// conversion when sink.Failed(). It may throw std::bad_alloc; the caller
// turns that into its out-of-memory failure.
//
// Tables a renderer is not asked to write (RenderOptions::pages) still come
// through BeginTable/AddRow/EndTable; Selects(index) tells whether to write.
#pragma once

#include <cstddef>
#include <memory>

#include "document/document.h"
#include "document/output_sink.h"
#include "document/render.h"

namespace vwks::doc {

class StreamRenderer {
public:
    virtual ~StreamRenderer() = default;
    virtual void BeginDocument(const Document& doc) { (void)doc; }
    virtual void BeginTable(const Document& doc, size_t index) { (void)doc, (void)index; }
    virtual void AddRow(const Document& doc, size_t index, const Row& row) = 0;
    virtual void EndTable(const Document& doc, size_t index) { (void)doc, (void)index; }
    virtual void EndDocument(const Document& doc) { (void)doc; }
};

// The renderers of the formats the tool writes, each writing to out.
std::unique_ptr<StreamRenderer> MakeHtmlRenderer(OutputSink& out, const RenderOptions& options);
std::unique_ptr<StreamRenderer> MakeJsonRenderer(OutputSink& out, const RenderOptions& options);
std::unique_ptr<StreamRenderer> MakeNdjsonRenderer(OutputSink& out, const RenderOptions& options);
std::unique_ptr<StreamRenderer> MakeCsvRenderer(OutputSink& out, const RenderOptions& options);
std::unique_ptr<StreamRenderer> MakeTextRenderer(OutputSink& out, const RenderOptions& options);

// Plays a whole document to a renderer in the order above, as if its
// records were arriving.
void Replay(const Document& doc, StreamRenderer& renderer);

}  // namespace vwks::doc
