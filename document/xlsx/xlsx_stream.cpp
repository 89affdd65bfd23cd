#include "document/xlsx/xlsx_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace vwks::doc::xlsx {
namespace {

// The workbook is written on a thread of its own while the conversion goes
// on: each table and row goes over a short queue with the document as it
// stood (the document holds no rows while it streams, so a copy of it is
// small and is made only when its fonts or line styles grew). The writer
// thread reads only those copies; the end of the document joins it.
class Renderer final : public XlsxStreamRenderer {
public:
    Renderer(OutputSink& out, const RenderOptions& render, XlsxOptions options) : out_(out), render_(render) {
        std::string dir = options.tmpdir;
        if (dir.empty()) {
            const char* env = std::getenv("TMPDIR");
            dir = env != nullptr && *env != '\0' ? env : "/tmp";
        }
        std::string pattern = dir + "/vwks-xlsx-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            out_.Fail(std::string("no temporary file for the workbook: ") + std::strerror(errno));
            return;
        }
        close(fd);
        path_.assign(name.data());
        options.path = path_;
        writer_ = std::make_unique<XlsxWriter>(options);
    }

    ~Renderer() override {
        Stop();
        writer_.reset();
        if (!path_.empty()) unlink(path_.c_str());
    }

    const std::vector<std::string>& Warnings() const override { return warnings_; }

    void BeginDocument(const Document& doc) override {
        if (!writer_) return;
        writer_->Begin(doc);
        thread_ = std::thread([this] { Work(); });
    }
    void BeginTable(const Document& doc, size_t index) override {
        selected_ = render_.pages.Selects(index);
        if (!selected_) return;
        Message m;
        m.kind = Message::Table;
        m.doc = Snapshot(doc, true);
        m.table = index;
        Push(std::move(m));
    }
    void AddRow(const Document& doc, size_t, const Row& row) override {
        if (!selected_) return;
        Message m;
        m.kind = Message::Row;
        m.doc = Snapshot(doc, false);
        m.row = row;
        Push(std::move(m));
    }
    void EndTable(const Document&, size_t) override { selected_ = false; }
    void EndDocument(const Document& doc) override {
        if (!writer_) return;
        Stop();
        if (!failure_.empty()) {
            writer_.reset();
            return out_.Fail(failure_);
        }
        XlsxReport report = writer_->Finish(doc);
        writer_.reset();
        warnings_ = std::move(report.warnings);
        if (report.error) return out_.Fail(*report.error);
        CopyFile();
    }

private:
    struct Message {
        enum Kind { Table, Row } kind = Row;
        std::shared_ptr<const Document> doc;
        size_t table = 0;
        doc::Row row;
    };
    static constexpr size_t QUEUE_ROWS = 64;

    // The document as it stands, copied when its fonts or line styles have
    // grown since the last copy (or at a new table).
    std::shared_ptr<const Document> Snapshot(const Document& doc, bool table) {
        if (table || !snapshot_ || doc.fonts.size() != snapshot_->fonts.size() ||
            doc.lineStyles.size() != snapshot_->lineStyles.size()) {
            auto copy = std::make_shared<Document>();
            copy->source = doc.source;
            copy->originRow = doc.originRow;
            copy->originCol = doc.originCol;
            copy->originPage = doc.originPage;
            copy->fonts = doc.fonts;
            copy->lineStyles = doc.lineStyles;
            copy->ranges = doc.ranges;
            copy->tables.reserve(doc.tables.size());
            for (const Table& t : doc.tables) {
                // The head alone: a whole document played back holds its rows.
                Table head;
                head.pageName = t.pageName;
                head.declaredRows = t.declaredRows;
                head.titleRows = t.titleRows;
                head.columns = t.columns;
                head.gridLine = t.gridLine;
                head.borderLine = t.borderLine;
                head.font = t.font;
                head.ended = t.ended;
                copy->tables.push_back(std::move(head));
            }
            snapshot_ = std::move(copy);
        }
        return snapshot_;
    }

    void Push(Message&& m) {
        if (!writer_) return;
        if (!thread_.joinable()) return Write(m);  // no BeginDocument came: write here
        std::unique_lock<std::mutex> lock(mutex_);
        roomy_.wait(lock, [this] { return queue_.size() < QUEUE_ROWS; });
        queue_.push_back(std::move(m));
        ready_.notify_one();
    }

    void Write(const Message& m) {
        if (!failure_.empty()) return;
        try {
            if (m.kind == Message::Table) writer_->BeginTable(*m.doc, m.table);
            else writer_->AddRow(*m.doc, m.row);
        } catch (const std::exception& e) {
            failure_ = std::string("the workbook writer failed: ") + e.what();
        }
    }

    // Ends the writer thread once the queue is written.
    void Stop() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ending_ = true;
        }
        ready_.notify_one();
        thread_.join();
    }

    void Work() {
        for (;;) {
            Message m;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return !queue_.empty() || ending_; });
                if (queue_.empty()) return;
                m = std::move(queue_.front());
                queue_.pop_front();
            }
            roomy_.notify_one();
            Write(m);  // after a failure only drains, so the producer never waits on it
        }
    }

    // The finished workbook into the sink, a block at a time.
    void CopyFile() {
        const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return out_.Fail(std::string("cannot read the workbook back: ") + std::strerror(errno));
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out_.Fail(std::string("cannot read the workbook back: ") + std::strerror(errno));
                break;
            }
            if (n == 0 || out_.Failed()) break;
            out_.Write(std::string_view(buffer, static_cast<size_t>(n)));
        }
        close(fd);
    }

    OutputSink& out_;
    RenderOptions render_;
    std::string path_;
    std::unique_ptr<XlsxWriter> writer_;
    bool selected_ = false;
    std::vector<std::string> warnings_;
    std::shared_ptr<const Document> snapshot_;

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ready_, roomy_;
    std::deque<Message> queue_;
    bool ending_ = false;
    std::string failure_;  // written by the writer thread, read after it ended
};

}  // namespace

std::unique_ptr<XlsxStreamRenderer> MakeXlsxRenderer(OutputSink& out, const RenderOptions& render,
                                                     const XlsxOptions& options) {
    return std::make_unique<Renderer>(out, render, options);
}

}  // namespace vwks::doc::xlsx
