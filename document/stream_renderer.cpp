/*
 * Renders a finished document to one string through the streaming renderers. Each Render function
 * passes its maker to RenderWhole, which builds that renderer over a string sink. Replay then
 * feeds it the document, and the text is taken once the sink is closed.
 */
#include "document/stream_renderer.h"

namespace vwks::doc {
namespace {

using Maker = std::unique_ptr<StreamRenderer> (*)(OutputSink&, const RenderOptions&);

std::string RenderWhole(const Document& doc, const RenderOptions& options, Maker make) {
    StringSink sink;
    {
        // The inner block destroys the renderer before the sink closes, so its destructor still
        // finds an open sink.
        std::unique_ptr<StreamRenderer> renderer = make(sink, options);
        Replay(doc, *renderer);
    }
    sink.Close();
    return std::move(sink.Text());
}

}  // namespace

void Replay(const Document& doc, StreamRenderer& renderer) {
    renderer.BeginDocument(doc);
    for (size_t t = 0; t < doc.tables.size(); ++t) {
        // The table already holds its rows here, unlike while records arrive, so a renderer must
        // write rows from AddRow only.
        renderer.BeginTable(doc, t);
        for (const Row& row : doc.tables[t].rows) renderer.AddRow(doc, t, row);
        renderer.EndTable(doc, t);
    }
    renderer.EndDocument(doc);
}

std::string RenderHtml(const Document& doc, const RenderOptions& options) {
    return RenderWhole(doc, options, &MakeHtmlRenderer);
}
std::string RenderJson(const Document& doc, const RenderOptions& options) {
    return RenderWhole(doc, options, &MakeJsonRenderer);
}
std::string RenderNdjson(const Document& doc, const RenderOptions& options) {
    return RenderWhole(doc, options, &MakeNdjsonRenderer);
}
std::string RenderCsv(const Document& doc, const RenderOptions& options) {
    return RenderWhole(doc, options, &MakeCsvRenderer);
}
std::string RenderText(const Document& doc, const RenderOptions& options) {
    return RenderWhole(doc, options, &MakeTextRenderer);
}

}  // namespace vwks::doc
