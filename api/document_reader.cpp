#include "api/document_reader.h"

#include <new>

#include "api/conversion_lock.h"
#include "api/loss_check.h"
#include "document/document_builder.h"
#include "document/text_units.h"
#include "vwks/error.h"

namespace vwks::api {
namespace {

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

HostOptions ToHostOptions(const ReadOptions& o) {
    HostOptions host;
    host.formatId = o.formatId;
    host.codePage = o.codePage;
    host.columns = o.columns;
    host.formulas = o.formulas;
    host.filterPath = o.filterPath;
    host.failAllocation = o.failAllocation;
    return host;
}

std::string TooLargeMessage(uint64_t limit) {
    return "the output would be larger than --max-output (" + std::to_string(limit) + " bytes)";
}

DocumentResult ReadDocument(Session& session, const ReadOptions& options) {
    if (options.columns != 32 && options.columns != 50 && options.columns != 64) {
        throw Error(EXIT_USAGE, "the column limit is 32, 50 or 64, not " + std::to_string(options.columns));
    }
    doc::BuildContext context;
    context.codePage = options.codePage;
    context.convertCharacter = &host::Conversion::ConvertCharacter;
    doc::DocumentBuilder builder(context);
    bool tooLarge = false;
    auto sink = [&](const host::Record& record) -> uint16_t {
        if (tooLarge) return host::HOST_OUTPUT_LIMIT;
        // Nothing may be thrown through the filter: memory refused ends the
        // conversion with the host's status for it.
        try {
            builder.Add(record);
        } catch (const std::bad_alloc&) {
            return host::HOST_OUT_OF_MEMORY;
        }
        if (builder.ApproximateBytes() > options.maxOutput) {
            tooLarge = true;
            return host::HOST_OUTPUT_LIMIT;
        }
        return 0;
    };
    std::optional<LossCheck> lossCheck;
    std::string lossCheckError;
    {
        auto lock = LockConversions();
        auto failed = [&](const Failure& f) {
            session.Close();
            if (tooLarge) return Error(EXIT_TOO_LARGE, TooLargeMessage(options.maxOutput));
            return Error(f.code, f.message);
        };
        if (auto f = session.Open(sink)) throw failed(*f);
        if (auto f = session.Select(options.range)) throw failed(*f);
        lossCheck = LossCheck::ForSession(session, options.columns, lossCheckError);
        builder.SetOrigin(session.OriginRow(), session.OriginCol(), session.OriginPage());
        if (auto f = session.Run()) throw failed(*f);
        session.Close();
    }

    DocumentResult result;
    doc::Document& document = result.document;
    document = builder.Finish();
    document.source = doc::ValidUtf8(BaseName(session.Path()));
    document.version = session.Version();
    document.formatId = session.FormatId();
    document.formulas = options.formulas;
    for (size_t i = 0; i < session.Ranges().size(); ++i) {
        const host::NamedRange& entry = session.Ranges()[i];
        if (entry.ranges.empty()) continue;
        const host::RangeBounds& r = entry.ranges.front();
        doc::DocumentRange d;
        d.index = i;
        d.name = entry.utf8;
        d.range = {r.firstRow, r.firstCol, r.firstPage, r.lastRow, r.lastCol, r.LastPage()};
        d.converted = i == session.Selected();
        document.ranges.push_back(std::move(d));
    }
    if (!document.anomalies.empty()) {
        result.warnings.push_back(std::to_string(document.anomalies.size()) +
                                  " record(s) of the conversion could not be placed (the first: record " +
                                  std::to_string(document.anomalies[0].record) + ", " +
                                  document.anomalies[0].reason + "); vwks dump shows them");
    }
    if (lossCheck) {
        for (size_t t = 0; t < document.tables.size(); ++t) {
            for (const doc::Row& row : document.tables[t].rows) {
                lossCheck->AddRow(t, row, document.originRow, document.originCol);
            }
        }
        for (std::string& line : lossCheck->Warnings()) result.warnings.push_back(std::move(line));
        for (doc::Anomaly& a : lossCheck->Anomalies()) document.anomalies.push_back(std::move(a));
    } else {
        result.warnings.push_back("the file could not be read again to check that no cell was lost: " +
                                  lossCheckError);
    }
    return result;
}

}  // namespace vwks::api
