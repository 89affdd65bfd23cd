// The document as an XLSX workbook (libxlsxwriter, constant-memory mode):
// one worksheet per table, written row by row as the rows come.
//
//   XlsxWriter w(options);
//   w.Begin(doc);                      // settings known before the tables
//   w.BeginTable(doc, 0);              // then each table ...
//   for (const Row& r : rows) w.AddRow(doc, r);   // ... its rows in order
//   w.EndTable(doc);
//   XlsxReport report = w.Finish(doc);
//
// The document passed to each call is the same one, growing as the record
// stream arrives; a call reads only what stands before it in the stream.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"

namespace vwks::doc::xlsx {

struct XlsxOptions {
    std::string path;                // the file to write
    std::string tmpdir;              // the writer's temporary files; empty: the system's
    std::optional<int64_t> created;  // the conversion time (seconds since 1970); none: now
    std::string generator = "vwks";  // named in the document's comments
};

struct XlsxReport {
    std::optional<std::string> error;   // the file could not be written
    std::vector<std::string> warnings;  // one line each: what the workbook does not carry as it was
    size_t formulasLive = 0;
    size_t formulasKept = 0;            // formulas written as their values
};

class XlsxWriter {
public:
    explicit XlsxWriter(const XlsxOptions& options);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // The named ranges of the document are read here: the defined names are
    // fixed before any formula refers to them.
    void Begin(const Document& doc);
    // doc.tables[index] has its columns; its rows follow through AddRow.
    void BeginTable(const Document& doc, size_t index);
    void AddRow(const Document& doc, const Row& row);
    void EndTable(const Document& doc);
    // Page setup, defined names and properties, then the file is written.
    XlsxReport Finish(const Document& doc);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The whole document at once.
XlsxReport RenderXlsx(const Document& doc, const XlsxOptions& options);

// Host units (1200 to the inch) to a column width in the workbook's
// characters, so that the column prints as wide: the width is kept in
// pixels of 96 to the inch, 7 a character and 5 of padding.
double ColumnWidthOf(uint16_t units);
// Host units to points (72 to the inch).
double PointsOf(uint16_t units);

// A header or footer in the workbook's code: "&L...&C...&R...", with the
// page-number field as &P and the date field as &D.
std::string HeaderFooterCode(const HeaderFooter& hf);

}  // namespace vwks::doc::xlsx
