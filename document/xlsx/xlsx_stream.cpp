#include "document/xlsx/xlsx_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vwks::doc::xlsx {
namespace {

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
        writer_.reset();
        if (!path_.empty()) unlink(path_.c_str());
    }

    const std::vector<std::string>& Warnings() const override { return warnings_; }

    void BeginDocument(const Document& doc) override {
        if (writer_) writer_->Begin(doc);
    }
    void BeginTable(const Document& doc, size_t index) override {
        selected_ = render_.pages.Selects(index);
        if (writer_ && selected_) writer_->BeginTable(doc, index);
    }
    void AddRow(const Document& doc, size_t, const Row& row) override {
        if (writer_ && selected_) writer_->AddRow(doc, row);
    }
    void EndTable(const Document& doc, size_t) override {
        if (writer_ && selected_) writer_->EndTable(doc);
        selected_ = false;
    }
    void EndDocument(const Document& doc) override {
        if (!writer_) return;
        XlsxReport report = writer_->Finish(doc);
        writer_.reset();
        warnings_ = std::move(report.warnings);
        if (report.error) return out_.Fail(*report.error);
        CopyFile();
    }

private:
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
};

}  // namespace

std::unique_ptr<XlsxStreamRenderer> MakeXlsxRenderer(OutputSink& out, const RenderOptions& render,
                                                     const XlsxOptions& options) {
    return std::make_unique<Renderer>(out, render, options);
}

}  // namespace vwks::doc::xlsx
