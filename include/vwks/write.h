// Writing a Book in one of the command's output formats.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vwks/book.h"
#include "vwks/export.h"
#include "vwks/options.h"

namespace vwks {

enum class OutputFormat { Html, Json, Ndjson, Csv, Text, Xlsx };

// Every format, in the order the command lists them.
VWKS_API std::vector<OutputFormat> OutputFormats();
// "html", "json", "ndjson", "csv", "text", "xlsx"; none for another name.
VWKS_API std::optional<OutputFormat> FormatByName(std::string_view name);
// The format an output file's extension names (.html .htm .json .ndjson
// .jsonl .csv .txt .xlsx).
VWKS_API std::optional<OutputFormat> FormatByExtension(std::string_view path);
VWKS_API const char* FormatName(OutputFormat format);
// The extension an output file of the format gets ("txt" for text).
VWKS_API const char* FormatExtension(OutputFormat format);

struct WriteOptions {
    OutputFormat format = OutputFormat::Text;
    std::optional<size_t> page;      // the one page to write, from 1
    // The pages to write, from 1, as ranges (first, last); with page, both
    // count. None: every page. CSV holds one page: a CSV of a worksheet
    // with several pages needs one of them chosen (EXIT_USAGE otherwise).
    std::vector<std::pair<size_t, size_t>> pages;
    bool csvGuard = true;            // CSV: an apostrophe before texts a spreadsheet would run
    bool csvShown = false;           // CSV: the display texts, not the values as data
    char csvDelimiter = ',';         // CSV: the field separator
    bool csvBom = false;             // CSV: a UTF-8 byte order mark first
    bool skipHidden = false;         // CSV: leave out hidden columns (kept with their values otherwise)
    std::string today;               // what a date field shows; empty: today (SOURCE_DATE_EPOCH)
    uint64_t maxOutput = DEFAULT_MAX_OUTPUT;
};

// Writes the book to out. Throws vwks::Error: EXIT_NO_SUCH_RANGE for a page
// that does not exist, EXIT_TOO_LARGE past maxOutput, EXIT_NOT_WRITABLE when
// the stream fails.
VWKS_API void Write(const Book& book, const WriteOptions& options, std::ostream& out);

// Reads input and writes it to out, without a Book in between; returns the
// warnings of the reading and the writing (what an XLSX workbook does not
// carry as the worksheet had it). Throws vwks::Error.
VWKS_API std::vector<std::string> Convert(const std::string& input, const ReadOptions& read,
                                          const WriteOptions& write, std::ostream& out);

// Reads input and writes it to the file output whole: the text goes to a
// temporary file beside it, renamed over output only once complete, so a
// failure leaves an earlier file as it was. An output that is the input
// itself is refused (EXIT_USAGE). No format in options: from output's
// extension. Returns the warnings of the reading.
VWKS_API std::vector<std::string> ConvertFile(const std::string& input, const std::string& output,
                                              const ReadOptions& read = {},
                                              std::optional<WriteOptions> write = std::nullopt);

// Reads input and writes it into the folder output_dir, as `vwks convert
// --out-dir` does: one file named stem.EXT; a CSV of a range over several
// pages of a version-2 worksheet, whose pages each need a file, one file a
// page, stem-NAME.csv after the page's name, or stem-N.csv after its number. Every file appears whole or
// not at all, and only once all are complete. Returns the warnings; files
// receives the paths written, in page order.
VWKS_API std::vector<std::string> ConvertToFolder(const std::string& input, const std::string& outputDir,
                                                  const std::string& stem, const ReadOptions& read,
                                                  const WriteOptions& write, std::vector<std::string>& files);

// Today's date as a worksheet shows it ("31-Dec-26"); SOURCE_DATE_EPOCH,
// when set, stands for now.
VWKS_API std::string TodayText();

// "vwks 0.1.0".
VWKS_API std::string Generator();

}  // namespace vwks
