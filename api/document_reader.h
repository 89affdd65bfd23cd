// One worksheet through a session into the document model: open, choose the
// range, convert from the range's origin, close. Failures throw vwks::Error.
#pragma once

#include <string>
#include <vector>

#include "api/session.h"
#include "document/document.h"
#include "document/output_sink.h"
#include "document/stream_renderer.h"
#include "vwks/options.h"

namespace vwks::api {

struct DocumentResult {
    doc::Document document;
    std::vector<std::string> warnings;  // in the command's words, one line each
};

HostOptions ToHostOptions(const ReadOptions& options);

// Runs the whole conversion of the session under the conversion lock.
// Without a renderer the whole document is kept, bounded by maxOutput. With
// one, each table and each completed row goes to it as the records arrive
// and none is kept (the result holds the document's heads); the conversion
// stops as soon as out, the sink the renderer writes to, has failed.
DocumentResult ReadDocument(Session& session, const ReadOptions& options, doc::StreamRenderer* renderer = nullptr,
                            const doc::OutputSink* out = nullptr);

// The message of a document or output past the bound.
std::string TooLargeMessage(uint64_t limit);

}  // namespace vwks::api
