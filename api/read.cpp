// Read, ReadBytes and Identify: a session per call, the document copied into
// a Book.
#include "vwks/read.h"

#include <new>

#include "api/book_document.h"
#include "api/conversion_lock.h"
#include "api/document_reader.h"
#include "document/document_builder.h"
#include "document/range_text.h"
#include "vwks/error.h"

namespace vwks {
namespace {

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
    api::Session session(std::vector<uint8_t>(bytes.begin(), bytes.end()), source, api::ToHostOptions(options));
    return ReadSession(session, options);
}

Identity Identify(const std::string& path, const ReadOptions& options) {
    Identity id;
    id.path = path;
    api::Session session(path, api::ToHostOptions(options));
    doc::BuildContext context;
    context.codePage = options.codePage;
    doc::DocumentBuilder pages(context);
    auto sink = [&](const host::Record& record) -> uint16_t {
        try {
            pages.Add(record);
        } catch (const std::bad_alloc&) {
            return host::HOST_OUT_OF_MEMORY;
        }
        return 0;
    };
    std::optional<api::Failure> failure;
    {
        auto lock = api::LockConversions();
        failure = session.Open(sink);
        if (!failure) failure = session.Select(std::nullopt);
        if (!failure) failure = session.Run();
        session.Close();
    }
    if (failure && failure->code == EXIT_NOT_READABLE) throw Error(failure->code, failure->message);
    if (!failure || failure->code != EXIT_NOT_WORKSHEET) {
        id.version = session.Version();
        id.formatId = session.FormatId();
    }
    if (failure) {
        id.code = failure->code;
        id.message = failure->message;
        id.isProtected = failure->code == EXIT_PROTECTED;
        id.damaged = failure->code == EXIT_DAMAGED;
        if (failure->code == EXIT_VERSION) id.version = session.Version() == 1 ? 2 : 1;
    }
    id.namedRanges = session.Ranges().size();
    if (!session.Ranges().empty() && !session.Ranges()[0].ranges.empty()) {
        const host::RangeBounds& r = session.Ranges()[0].ranges.front();
        id.extent = doc::CellsText(r.firstCol, r.firstRow, r.lastCol, r.lastRow);
    }
    try {
        doc::Document d = pages.Finish();
        for (const doc::Table& t : d.tables) {
            id.pages.push_back(t.pageName);
            for (const doc::Row& r : t.rows) id.cellRecords += r.cells.size();
        }
    } catch (const std::bad_alloc&) {
        throw Error(EXIT_NO_MEMORY, "out of memory");
    }
    return id;
}

}  // namespace vwks
