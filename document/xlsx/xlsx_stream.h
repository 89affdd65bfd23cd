// The XLSX workbook as a streaming renderer: each table and row goes into
// the workbook as it arrives (the writer's constant-memory mode keeps one
// row), and at the end of the document the finished file is copied into the
// renderer's sink.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/output_sink.h"
#include "document/render.h"
#include "document/stream_renderer.h"
#include "document/xlsx/render_xlsx.h"

namespace vwks::doc::xlsx {

class XlsxStreamRenderer : public StreamRenderer {
public:
    // What the workbook did not carry as the worksheet had it, one line
    // each; complete after EndDocument.
    virtual const std::vector<std::string>& Warnings() const = 0;
};

// options.path is ignored: the writer's file is a private temporary one (in
// options.tmpdir, else $TMPDIR, else /tmp). A failure to write it fails out.
std::unique_ptr<XlsxStreamRenderer> MakeXlsxRenderer(OutputSink& out, const RenderOptions& render,
                                                     const XlsxOptions& options);

}  // namespace vwks::doc::xlsx
