/*
 * Runs one conversion through a Session and returns the document model with its warnings. The
 * session calls a sink for each record, and the sink feeds a DocumentBuilder; if a renderer is
 * given, the builder's rows reach it through LossTee. Errors met inside the sink are stored and
 * thrown only after the session has returned. The session is opened, run and closed under the
 * conversion lock, while the model is finished and the loss warnings gathered after its release.
 */
#include "api/document_reader.h"

#include <memory>
#include <new>

#include "api/conversion_lock.h"
#include "api/loss_check.h"
#include "document/document_builder.h"
#include "document/text_units.h"
#include "vwks/error.h"

namespace vwks::api {
namespace {

// A path without a slash is returned whole, and one that ends in a slash gives an empty name.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Between the builder and a streaming renderer: each row goes to the loss
// check as well, and the losses join the document's anomalies before the
// renderer writes them.
class LossTee final : public doc::StreamRenderer {
public:
    LossTee(doc::StreamRenderer& inner, std::optional<LossCheck>& check, doc::Document& head)
        : inner_(inner), check_(check), head_(head) {}
    void BeginDocument(const doc::Document& doc) override { inner_.BeginDocument(doc); }
    void BeginTable(const doc::Document& doc, size_t index) override { inner_.BeginTable(doc, index); }
    void AddRow(const doc::Document& doc, size_t index, const doc::Row& row) override {
        if (check_) check_->AddRow(index, row, doc.originRow, doc.originCol);
        inner_.AddRow(doc, index, row);
    }
    void EndTable(const doc::Document& doc, size_t index) override { inner_.EndTable(doc, index); }
    void EndDocument(const doc::Document& doc) override {
        if (check_) {
            for (doc::Anomaly& a : check_->Anomalies()) head_.anomalies.push_back(std::move(a));
        }
        inner_.EndDocument(doc);
    }

private:
    doc::StreamRenderer& inner_;
    // A reference to the optional itself, because ReadDocument fills it only after the tee is
    // built. While it is empty, rows still pass to the renderer unchecked.
    std::optional<LossCheck>& check_;
    // The builder's own document, held as non-const because the renderer calls get it as const and
    // EndDocument has to add to it.
    doc::Document& head_;
};

}  // namespace

// Copies what the host needs; the range, the progress callback and the output bound stay with
// ReadDocument.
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

// Without a renderer the rows are read back from the finished tables for the loss check; with one
// they are checked as they stream. Without out, maxOutput bounds the builder's approximate size;
// with out, the sink's own state decides.
DocumentResult ReadDocument(Session& session, const ReadOptions& options, doc::StreamRenderer* renderer,
                            const doc::OutputSink* out) {
    if (options.columns != 32 && options.columns != 50 && options.columns != 64) {
        throw Error(EXIT_USAGE, "the column limit is 32, 50 or 64, not " + std::to_string(options.columns));
    }
    doc::BuildContext context;
    context.codePage = options.codePage;
    context.convertCharacter = &host::Conversion::ConvertCharacter;
    // Declared before tee and builder, so it is destroyed after them: the builder is given a plain
    // pointer to the tee, and the tee refers to this.
    std::optional<LossCheck> lossCheck;
    std::string lossCheckError;
    std::unique_ptr<LossTee> tee;
    doc::DocumentBuilder builder(context);
    if (renderer != nullptr) {
        tee = std::make_unique<LossTee>(*renderer, lossCheck, builder.Head());
        builder.SetRenderer(tee.get());
    }
    bool tooLarge = false;
    // Why the sink stopped the conversion, when it was not the bound.
    std::optional<Error> stopped;
    uint32_t records = 0;
    // Each record is seen where the filter wrote it; the builder copies what
    // it keeps before the sink returns.
    auto sink = [&](const host::RecordView& record) -> uint16_t {
        // Once stopped, further records are refused, so the first reason is the one kept.
        if (tooLarge || stopped) return host::HOST_OUTPUT_LIMIT;
        // The mask lets one record in 16384 through: the 16384th, the 32768th and so on. A
        // position that is not above 0 is reported as 0.
        if (options.progress && (++records & 0x3FFF) == 0) {
            const int64_t at = session.Host().Position();
            options.progress(at > 0 ? static_cast<uint64_t>(at) : 0, session.Host().InputSize());
        }
        // Nothing may be thrown through the filter: memory refused ends the
        // conversion with the host's status for it.
        try {
            builder.Add(record);
        } catch (const std::bad_alloc&) {
            stopped = Error(EXIT_NO_MEMORY, "out of memory");
            return host::HOST_OUT_OF_MEMORY;
        } catch (const Error& e) {
            // A renderer that cannot go on says why (a second page for one CSV file).
            stopped = e;
            return host::HOST_OUTPUT_LIMIT;
        } catch (const std::exception& e) {
            stopped = Error(EXIT_SEVERAL, std::string("internal error: ") + e.what());
            return host::HOST_OUT_OF_MEMORY;
        }
        // Tested after the record is added, so the model may pass the bound by what that one
        // record brought.
        if (out != nullptr ? out->Failed() : builder.ApproximateBytes() > options.maxOutput) {
            tooLarge = true;
            return host::HOST_OUTPUT_LIMIT;
        }
        return 0;
    };
    // A failed sink is its owner's to report; the error here only ends the work.
    auto sinkError = [&]() {
        if (out != nullptr && out->GetState() == doc::OutputSink::State::WriteFailed)
            return Error(EXIT_NOT_WRITABLE, out->Error());
        return Error(EXIT_TOO_LARGE, TooLargeMessage(out != nullptr ? out->Bound() : options.maxOutput));
    };
    {
        auto lock = LockConversions();
        // Closes the session while the lock is still held, then picks the error. The sink's stored
        // reason comes first, because the host's failure knows only the status the sink returned.
        auto failed = [&](const Failure& f) {
            session.Close();
            if (stopped) return *stopped;
            if (tooLarge) return sinkError();
            return Error(f.code, f.message);
        };
        if (auto f = session.Open(sink)) throw failed(*f);
        if (auto f = session.Select(options.range)) throw failed(*f);
        // Set before Run delivers records, so the tee has its check in time. An empty result does
        // not end the conversion; its reason becomes a warning at the end.
        lossCheck = LossCheck::ForSession(session, options.columns, lossCheckError);
        doc::Document& head = builder.Head();
        head.source = doc::ValidUtf8(BaseName(session.Path()));
        head.version = session.Version();
        head.formatId = session.FormatId();
        head.formulas = options.formulas;
        for (size_t i = 0; i < session.Ranges().size(); ++i) {
            const host::NamedRange& entry = session.Ranges()[i];
            // Entries without bounds are left out, yet d.index keeps the session's numbering: if
            // the second of three is empty, the indexes are 0 and 2.
            if (entry.ranges.empty()) continue;
            const host::RangeBounds& r = entry.ranges.front();
            doc::DocumentRange d;
            d.index = i;
            d.name = entry.utf8;
            d.range = {r.firstRow, r.firstCol, r.firstPage, r.lastRow, r.lastCol, r.LastPage()};
            d.converted = i == session.Selected();
            head.ranges.push_back(std::move(d));
        }
        builder.SetOrigin(session.OriginRow(), session.OriginCol(), session.OriginPage());
        // Begin runs outside the sink, so the sink's handlers do not cover it and the session has
        // to be closed here.
        try {
            builder.Begin();
        } catch (const std::bad_alloc&) {
            session.Close();
            throw Error(EXIT_NO_MEMORY, "out of memory");
        }
        if (auto f = session.Run()) throw failed(*f);
        session.Close();
    }

    DocumentResult result;
    doc::Document& document = result.document;
    document = builder.Finish();
    // The sink looks at out only after a record, so a failure that arises during Finish is caught
    // here.
    if (out != nullptr && out->Failed()) throw sinkError();
    // The code here that appends losses to anomalies leaves anomalyCount alone, so the count
    // speaks of unplaced records.
    if (document.anomalyCount != 0) {
        result.warnings.push_back(std::to_string(document.anomalyCount) +
                                  " record(s) of the conversion could not be placed (the first: record " +
                                  std::to_string(document.anomalies[0].record) + ", " +
                                  document.anomalies[0].reason + "); vwks dump shows them");
    }
    if (lossCheck) {
        // With a tee, the rows were checked and the losses appended during streaming; doing it
        // again would enter them twice.
        if (!tee) {
            for (size_t t = 0; t < document.tables.size(); ++t) {
                for (const doc::Row& row : document.tables[t].rows) {
                    lossCheck->AddRow(t, row, document.originRow, document.originCol);
                }
            }
            for (doc::Anomaly& a : lossCheck->Anomalies()) document.anomalies.push_back(std::move(a));
        }
        for (std::string& line : lossCheck->Warnings()) result.warnings.push_back(std::move(line));
    } else {
        result.warnings.push_back("the file could not be read again to check that no cell was lost: " +
                                  lossCheckError);
    }
    return result;
}

}  // namespace vwks::api
