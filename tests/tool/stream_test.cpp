// The streaming renderers and their output sinks: the text written while
// the records arrive is the text of the whole document, each row leaves
// memory once it is complete, and every sink keeps its bound and reports
// the first failed write.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "document/document_builder.h"
#include "document/stream_renderer.h"
#include "tool/record_makers.h"

namespace vwks::doc {
namespace {

namespace rec = test::rec;

// Without number, the value argument is dropped and the cell carries none. The text is cut to an
// int, so it matches only whole values: 7 gives "7", 2.5 would give "2".
rec::CellFields At(uint8_t column, double value = 0, bool number = false) {
    rec::CellFields s;
    s.column = column;
    if (number) {
        s.hasValue = true;
        s.value = value;
        s.numberText = std::to_string(static_cast<int>(value));
    }
    return s;
}

// Two pages: a header, fonts that arrive between rows, a page break, a
// record that cannot be placed, and a second table that never ends.
host::RecordStream TwoPages() {
    // The tests below count on these positions. Record 11, counted from zero, is the second row
    // record; the first table has rows of two, one and no cells, the second a single row of one
    // cell, which makes the four NDJSON lines.
    host::RecordStream s = {
        rec::HeaderFooter(false, true), rec::Text("Head"), rec::HeaderFooter(false, false),
        rec::Font("Courier", 500),      rec::Table({8, 12}, 3, u"First"),
        rec::Row(),                     rec::Cell(At(0)), rec::Text("a, \"b\""), rec::Cell(At(1, 7, true)), rec::Text("7"),
        rec::Font("Times bold", 600),   rec::Row(240, true), rec::Cell(At(0)), rec::Text("bold"),
        rec::Make(0xAB, 0, 3),          rec::Row(),
        rec::TableEnd(),                rec::Table({5}, 1, u"Second"),
        rec::Row(),                     rec::Cell(At(0, 2, true)), rec::Text("2"),
    };
    return s;
}

using Maker = std::unique_ptr<StreamRenderer> (*)(OutputSink&, const RenderOptions&);
using Whole = std::string (*)(const Document&, const RenderOptions&);

struct Format {
    const char* name;
    Maker make;
    Whole whole;
};

// The order matters: the NDJSON test takes its entry as kFormats[2].
const Format kFormats[] = {
    {"html", &MakeHtmlRenderer, &RenderHtml}, {"json", &MakeJsonRenderer, &RenderJson},
    {"ndjson", &MakeNdjsonRenderer, &RenderNdjson}, {"csv", &MakeCsvRenderer, &RenderCsv},
    {"text", &MakeTextRenderer, &RenderText},
};

// Streams the records through a renderer of the format; the document's head
// comes back for inspection.
std::string Stream(const host::RecordStream& records, const Format& f, const RenderOptions& options,
                   Document* head = nullptr) {
    // Locals are destroyed in reverse, so the builder goes before the renderer it points to, and
    // the renderer before its sink.
    StringSink sink;
    auto renderer = f.make(sink, options);
    DocumentBuilder builder(BuildContext{}, renderer.get());
    builder.Head().source = "two.wks";
    for (const host::Record& r : records) builder.Add(r);
    Document done = builder.Finish();
    // Closing waits for Finish, which ends a table still open, here the second, and so can still
    // produce text.
    EXPECT_TRUE(sink.Close());
    if (head) *head = std::move(done);
    return sink.Text();
}

TEST(Streaming, EveryFormatWritesWhatTheWholeDocumentGives) {
    Document whole = BuildDocument(TwoPages(), BuildContext{});
    whole.source = "two.wks";
    ASSERT_EQ(whole.tables.size(), 2u);
    RenderOptions secondOnly;
    secondOnly.pages.ranges = {{2, 2}};
    for (const RenderOptions& options : {RenderOptions{}, secondOnly}) {
        for (const Format& f : kFormats) {
            SCOPED_TRACE(f.name);
            Document head;
            const std::string streamed = Stream(TwoPages(), f, options, &head);
            EXPECT_EQ(streamed, f.whole(whole, options));
            // Two empty texts would also be equal.
            EXPECT_FALSE(streamed.empty());
            for (const Table& t : head.tables) EXPECT_TRUE(t.rows.empty()) << "rows are not kept";
            // Holds for the page 2 run too: choosing pages narrows the text, not the count of
            // anomalies.
            EXPECT_EQ(head.anomalyCount, whole.anomalyCount);
        }
    }
}

TEST(Streaming, ARowReachesTheRendererAsSoonAsItIsComplete) {
    // Logs each call as a short mark: D and . for the document's start and end, T with table index
    // and column count, R with row index and cell count, E for a table that met its end record, X
    // for one that did not.
    struct Log final : StreamRenderer {
        void BeginDocument(const Document&) override { events += "D"; }
        void BeginTable(const Document& doc, size_t t) override {
            events += "T" + std::to_string(t) + "(" + std::to_string(doc.tables[t].columns.size()) + ")";
        }
        void AddRow(const Document&, size_t, const Row& row) override {
            events += "R" + std::to_string(row.index) + ":" + std::to_string(row.cells.size());
        }
        void EndTable(const Document& doc, size_t t) override { events += doc.tables[t].ended ? "E" : "X"; }
        void EndDocument(const Document&) override { events += "."; }
        std::string events;
    } log;
    DocumentBuilder builder(BuildContext{}, &log);
    const host::RecordStream records = TwoPages();
    // The check runs before each Add, so the last one sees the log just before record 11. The text
    // at 9 and the font at 10 must not complete the row, since more cells could follow.
    for (size_t i = 0; i <= 11; ++i) {
        EXPECT_EQ(log.events.find('R'), std::string::npos) << "record " << i;
        builder.Add(records[i]);
    }
    EXPECT_EQ(log.events, "DT0(2)R0:2") << "the second row record completes the first row";
    for (size_t i = 12; i < records.size(); ++i) builder.Add(records[i]);
    const Document head = builder.Finish();
    // After R0:2, row 1 holds the bold cell and row 2 is reported though empty. Row numbers start
    // again at 0 in table 1. The unknown record leaves no mark.
    EXPECT_EQ(log.events, "DT0(2)R0:2R1:1R2:0ET1(1)R0:1X.");
    EXPECT_EQ(head.anomalyCount, 2u) << "the unknown record and the table that never ended";
}

TEST(Streaming, NdjsonIsOneObjectALinePerCell) {
    const std::string text = Stream(TwoPages(), kFormats[2], RenderOptions{});
    std::vector<nlohmann::json> lines;
    size_t start = 0;
    // Only text ended by a newline is taken, so an unended last line would be missing from the
    // count. A line that is not one complete JSON value makes parse throw, which fails the test.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(nlohmann::json::parse(text.substr(start, end - start)));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"page":1,"address":"B1","row":1,"column":2,"value":7,"iso":null,"text":"7",
        "formula":null,"format":"general","decimals":0,"style":0})"));
    EXPECT_EQ(lines[3]["page"], 2);
    EXPECT_EQ(lines[3]["address"], "A1");
    EXPECT_EQ(lines[0]["text"], "a, \"b\"");
}

TEST(OutputSink, KeepsItsBoundAndTheFirstFailure) {
    struct Case {
        const char* name;
        uint64_t bound;
        std::vector<size_t> writes;
        OutputSink::State state;
        uint64_t taken;
    };
    // A bound of 0 means no limit. In the third case 3 bytes are taken and 8 more would make 11,
    // over 10, so none of the 8 go in. The last byte would fit, but a sink that has failed takes
    // nothing more.
    const Case cases[] = {
        {"exactly the bound", 10, {4, 6}, OutputSink::State::Closed, 10},
        {"one byte past", 10, {4, 6, 1}, OutputSink::State::TooLarge, 10},
        {"a write larger than the bound is refused whole", 10, {3, 8, 1}, OutputSink::State::TooLarge, 3},
        {"past the buffer, no bound", 0, {100000, 70000}, OutputSink::State::Closed, 170000},
        {"past the buffer and the bound", 150000, {100000, 70000}, OutputSink::State::TooLarge, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringSink sink(c.bound);
        for (size_t n : c.writes) sink.Write(std::string(n, 'x'));
        sink.Close();
        EXPECT_EQ(sink.GetState(), c.state);
        EXPECT_EQ(sink.Taken(), c.taken);
        if (c.state == OutputSink::State::Closed) {
            EXPECT_EQ(sink.Text().size(), c.taken);
        }
    }
}

TEST(OutputSink, EveryRefusedWriteFlushOrCloseIsAFailure) {
    // This device opens normally and refuses each write for lack of space.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    {
        FdSink small(full, false);
        small.Write("fits in the buffer");
        EXPECT_FALSE(small.Flush()) << "the flush meets the full device";
        EXPECT_EQ(small.GetState(), OutputSink::State::WriteFailed);
        EXPECT_EQ(small.Error(), "No space left on device");
        small.Write("more");
        EXPECT_EQ(small.Error(), "No space left on device") << "the first cause stays";
    }
    {
        FdSink large(full, true);
        large.Write(std::string(200000, 'x'));
        EXPECT_TRUE(large.Failed()) << "a write past the buffer goes out at once";
        EXPECT_FALSE(large.Close());
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[1]);
    // The number is already closed, and nothing is opened before the sink uses it, so it cannot
    // name another file.
    FdSink closed(fds[1], false);
    closed.Write("x");
    EXPECT_FALSE(closed.Close());
    EXPECT_EQ(closed.Error(), "Bad file descriptor");
    close(fds[0]);
}

TEST(Spool, GivesBackWhatWasWrittenInOrder) {
    Spool spool;
    ASSERT_FALSE(spool.Failed());
    std::string expected;
    // The pieces differ, so a lost, repeated or swapped one changes the text; together they come
    // to 108,890 bytes.
    for (int i = 0; i < 20000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        spool.Sink().Write(piece);
        expected += piece;
    }
    StringSink out;
    ASSERT_TRUE(spool.CopyTo(out));
    out.Close();
    EXPECT_EQ(out.Text(), expected);
    spool.Clear();
    spool.Sink().Write("again");
    char back[5];
    ASSERT_TRUE(spool.Rewind());
    ASSERT_TRUE(spool.Read(back, 5));
    EXPECT_EQ(std::string(back, 5), "again");
    // A false Read means either the end or an error; Failed tells them apart.
    EXPECT_FALSE(spool.Read(back, 1));
    EXPECT_FALSE(spool.Failed()) << "the end is not an error";
}

}  // namespace
}  // namespace vwks::doc
