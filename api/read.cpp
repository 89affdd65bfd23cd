// Read, ReadBytes and Identify: a session per call, the document copied into
// a Book.
#include "vwks/read.h"

#include <new>

#include "api/book_document.h"
#include "api/conversion_lock.h"
#include "api/document_reader.h"
#include "api/verdict_code.h"
#include "document/document_builder.h"
#include "document/identify.h"
#include "document/range_text.h"
#include "vwks/error.h"

namespace vwks {
namespace {

// The shared end of Read and ReadBytes. Running out of memory while converting or building the
// Book becomes an Error with its own exit code; an Error from ReadDocument passes through
// unchanged.
Book ReadSession(api::Session& session, const ReadOptions& options) {
    try {
        api::DocumentResult result = api::ReadDocument(session, options);
        return api::MakeBook(std::move(result.document), std::move(result.warnings));
    } catch (const std::bad_alloc&) {
        throw Error(EXIT_NO_MEMORY, "out of memory");
    }
}

}  // namespace

Book Read(const std::string& path, const ReadOptions& options) {
    api::Session session(path, api::ToHostOptions(options));
    return ReadSession(session, options);
}

Book ReadBytes(std::span<const uint8_t> bytes, const ReadOptions& options, const std::string& source) {
    // The session gets its own copy of the bytes, so it does not depend on the caller's span.
    api::Session session(std::vector<uint8_t>(bytes.begin(), bytes.end()), source, api::ToHostOptions(options));
    return ReadSession(session, options);
}

// Looks at the file without a Session, so the settings a conversion would take from the host
// options are filled in by hand here.
Identity Identify(const std::string& path, const ReadOptions& options) {
    const api::HostOptions host = api::ToHostOptions(options);
    doc::IdentifyOptions look;
    look.settings.codePage = host.codePage;
    look.settings.optionWord = api::OptionWord(host);
    look.settings.filterPath = host.filterPath.empty() ? api::FindFilter() : host.filterPath;
    look.formatId = host.formatId;
    // The path is settled first, so the filter pinned is the same one IdentifyFile is given.
    api::PinFilter(look.settings.filterPath);
    doc::Identity found;
    try {
        // The lock lives only inside the try block: it is released before the verdict is examined
        // and the result copied.
        auto lock = api::LockConversions();
        found = doc::IdentifyFile(path, look);
    } catch (const std::bad_alloc&) {
        throw Error(EXIT_NO_MEMORY, "out of memory");
    }
    // Only an unreadable file throws. Other verdicts, damaged files included, come back as a code
    // and message in the Identity.
    if (found.verdict == doc::Verdict::NotReadable) throw Error(EXIT_NOT_READABLE, found.message);

    Identity id;
    id.path = path;
    id.bytes = found.bytes;
    // Version 0 means none was found, so version and formatId keep their initial values.
    if (found.version != 0) {
        id.version = found.version;
        id.formatId = found.formatId;
    }
    id.isProtected = found.isProtected;
    id.damaged = found.damaged;
    id.hostStatus = found.hostStatus;
    id.code = api::ExitCodeOfVerdict(found.verdict);
    id.message = found.message;
    for (const doc::PageInfo& p : found.pages) id.pages.push_back(p.name);
    id.extent = found.extent;
    id.namedRanges = found.namedRanges;
    id.printRange = found.printRange;
    id.cellRecords = static_cast<size_t>(found.cellRecords);
    return id;
}

}  // namespace vwks
