// One worksheet through a session into the document model: open, choose the
// range, convert from the range's origin, close. Failures throw vwks::Error.
#pragma once

#include <string>
#include <vector>

#include "api/session.h"
#include "document/document.h"
#include "vwks/options.h"

namespace vwks::api {

struct DocumentResult {
    doc::Document document;
    std::vector<std::string> warnings;  // in the command's words, one line each
};

HostOptions ToHostOptions(const ReadOptions& options);

// Runs the whole conversion of the session under the conversion lock.
DocumentResult ReadDocument(Session& session, const ReadOptions& options);

// The message of a document or output past the bound.
std::string TooLargeMessage(uint64_t limit);

}  // namespace vwks::api
