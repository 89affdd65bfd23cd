// The vwks library as a program uses it: a Book read from a path or from
// bytes, its cells found by address, each failure as its exit class, and
// what Identify tells of a file.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "support/worksheet_builder.h"
#include "tool/program.h"
#include "vwks/vwks.h"

namespace vwks::test {
namespace {

// The two samples are found through VWKS_SOURCE_DIR rather than the working directory, so the
// tests can start from anywhere. Several tests below hold literal cell texts, counts and ranges of
// the version-1 sample, so an edit to that file means an edit here too.
const std::string kSampleV1 = std::string(VWKS_SOURCE_DIR) + "/examples/sample-v1.wks";
const std::string kSampleV2 = std::string(VWKS_SOURCE_DIR) + "/examples/sample-v2.wks";

// Cells are given as {column, row} from zero, so this is Item in A1, -5 in B1 and 2.5 in B2, with
// TOTAL over B1:B2. They are added column by column, the format's order. The ConvertFile test
// relies on the first row reading Item,-5.
Bytes Small() {
    Worksheet ws(1);
    ws.DefaultCellFormat(0x71);
    ws.Bof().ActiveRange({0, 0}, {1, 2}).NamedRange("TOTAL", {1, 0}, {1, 1});
    ws.Label({0, 0}, "Item").Number({1, 0}, -5).Number({1, 1}, 2.5).Eof();
    return ws.Build();
}

TEST(Library, ReadsTheSampleIntoPagesRowsAndCells) {
    const Book book = Read(kSampleV1);
    EXPECT_EQ(book.version, 1);
    EXPECT_EQ(book.formatId, 836);
    ASSERT_EQ(book.pages.size(), 1u);
    const Page& page = book.pages[0];
    ASSERT_EQ(page.columns.size(), 6u);
    EXPECT_EQ(page.columns[5].letter, "F");

    struct Case {
        const char* address;
        std::optional<double> value;
        const char* text;
        std::optional<std::string> iso;
        FormatKind format;
    };
    // Dates are day serials: 36525 is 2000-01-01, and 44999.5 is noon on 2023-03-15, whose half
    // day shows in neither the text nor the ISO date. A time is a fraction of a day, so 0.75 is
    // 18:00. The lower-case b3 checks that the case of an address does not matter.
    const Case cases[] = {
        {"A3", std::nullopt, "Paper", std::nullopt, FormatKind::General},
        {"b3", 12.5, "12.50", std::nullopt, FormatKind::Fixed},
        {"E3", 36525, "1-Jan-00", "2000-01-01", FormatKind::Date},
        {"E4", 44999.5, "03/15/23", "2023-03-15", FormatKind::Date},
        {"E5", 0.75, "6:00:00 pm", "18:00:00", FormatKind::Time},
    };
    for (const Case& c : cases) {
        const vwks::Cell* cell = page.FindCell(c.address);
        ASSERT_NE(cell, nullptr) << c.address;
        EXPECT_EQ(cell->value, c.value) << c.address;
        EXPECT_EQ(cell->text, c.text) << c.address;
        EXPECT_EQ(cell->iso, c.iso) << c.address;
        EXPECT_EQ(cell->format, c.format) << c.address;
        // Rows count from 1, as in the address. The sum reads a single digit after a single
        // letter: for E5 it is 3 + ('5' - '3') = 5. A case such as A10 would need another way to
        // get its row.
        EXPECT_EQ(cell->row, 3u + (c.address[1] - '3'));
    }
    const vwks::Cell* total = page.FindCell("D7");
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->formula.has_value());
    // A well-formed address with no cell gives null, while one without a column letter throws.
    EXPECT_EQ(page.FindCell("Z99"), nullptr);
    EXPECT_THROW(page.FindCell("12"), Error);

    // An assertion that stops the test, since entry 1 is indexed next.
    ASSERT_GE(book.namedRanges.size(), 2u);
    EXPECT_EQ(book.namedRanges[1].name, "COSTS");
    EXPECT_EQ(book.namedRanges[1].a1, "B3:B5");
    EXPECT_TRUE(book.namedRanges[0].converted);
}

TEST(Library, BytesAndPathGiveTheSameBookAndTheSameOutput) {
    for (const std::string& path : {kSampleV1, kSampleV2}) {
        const Book fromPath = Read(path);
        std::ifstream in(path, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Bytes carry no name, so the path's last part is passed along for the two books to agree.
        // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
        // path.
        const Book fromBytes = ReadBytes(bytes, {}, path.substr(path.find_last_of('/') + 1));
        for (OutputFormat format : {OutputFormat::Json, OutputFormat::Html, OutputFormat::Csv, OutputFormat::Text}) {
            std::ostringstream a, b, c;
            WriteOptions options;
            options.format = format;
            options.today = "1-Jan-27";
            if (format == OutputFormat::Csv && path == kSampleV2) options.page = 1;  // a CSV holds one page
            Write(fromPath, options, a);
            Write(fromBytes, options, b);
            // Convert starts again from the path, so this compares the one-call route with a
            // separate Read and Write.
            Convert(path, {}, options, c);
            EXPECT_EQ(a.str(), b.str()) << path << " " << FormatName(format);
            EXPECT_EQ(a.str(), c.str()) << path << " " << FormatName(format);
        }
    }
}

TEST(Library, ThreadsReadingAtOnceEachGetTheirOwnBook) {
    // The filter serves one conversion per process: the library's lock makes
    // the threads take turns, and every book is the one a lone read gives.
    const std::string paths[] = {kSampleV1, kSampleV2};
    // Filled by lone reads before any thread starts, as the measure for the threaded ones.
    std::string expected[2];
    WriteOptions json;
    json.format = OutputFormat::Json;
    for (size_t i = 0; i < 2; ++i) {
        std::ostringstream out;
        Write(Read(paths[i]), json, out);
        expected[i] = out.str();
    }
    // Sized before the threads start and never resized, so each thread can write its own element
    // without a lock. Even indexes read the version-1 sample and odd ones version 2, eight threads
    // each.
    std::vector<std::string> got(16);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t) {
        // The index is captured by value because the loop goes on changing it; the rest is by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            std::ostringstream out;
            Write(Read(paths[t % 2]), json, out);
            got[t] = out.str();
        });
    }
    // Joining comes before the comparison, so every result is complete when read. A std::thread
    // destroyed while still joinable would also end the process.
    for (std::thread& t : threads) t.join();
    for (size_t t = 0; t < got.size(); ++t) EXPECT_EQ(got[t], expected[t % 2]) << t;
}

TEST(Library, EachFailureIsItsExitClassWithTheCommandsMessage) {
    Worksheet protectedSheet(1);
    protectedSheet.Bof().ActiveRange({0, 0}, {1, 1}).Password().Number({0, 0}, 1).Eof();
    Worksheet truncated(1);
    truncated.Bof().ActiveRange({0, 0}, {1, 1}).Number({0, 0}, 1).Eof();
    truncated.Truncate(5);
    ReadOptions v2;
    v2.formatId = 838;
    ReadOptions noRange;
    noRange.range = "NOPE";
    ReadOptions badColumns;
    badColumns.columns = 33;
    // The message is only a part to be found in what the error says, so a short one such as
    // "damaged" allows for more text around it.
    struct Case {
        Bytes bytes;
        ReadOptions options;
        ExitCode code;
        const char* message;
    };
    const Case cases[] = {
        {Bytes{'j', 'u', 'n', 'k', 0, 1, 2, 3}, {}, EXIT_NOT_WORKSHEET, "not a worksheet of either version"},
        {Small(), v2, EXIT_VERSION, "a version-1 worksheet, but format id 838 is for version 2"},
        {protectedSheet.Build(), {}, EXIT_PROTECTED, "the worksheet is password-protected"},
        {truncated.Build(), {}, EXIT_DAMAGED, "damaged"},
        {Small(), noRange, EXIT_NO_SUCH_RANGE, "no named range \"NOPE\""},
        {Small(), badColumns, EXIT_USAGE, "the column limit is 32, 50 or 64"},
    };
    for (const Case& c : cases) {
        try {
            ReadBytes(c.bytes, c.options);
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << c.message << ": no failure";
        } catch (const Error& e) {
            EXPECT_EQ(e.Code(), c.code) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    try {
        Read("/nonexistent/file.wks");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.Code(), EXIT_NOT_READABLE);
        // Compared whole, unlike the messages above, so the text must not include the path. Its
        // second half is the system's wording for a missing file.
        EXPECT_STREQ(e.what(), "cannot read: No such file or directory");
    }
}

TEST(Library, ConvertFileWritesByExtensionAndNeverOverTheInput) {
    ScratchDir dir;
    const std::string input = dir / "in.wks";
    const Bytes small = Small();
    WriteFile(input, std::string(small.begin(), small.end()));
    ConvertFile(input, dir / "out.csv");
    // Nine characters are the seven of Item,-5 and the CR LF that ends the row.
    EXPECT_EQ(ReadFile(dir / "out.csv").substr(0, 9), "Item,-5\r\n");
    // Both outputs must be refused as usage errors: the first is the input itself, the second has
    // an extension that names no format.
    for (const std::string& output : {input, dir / "out.xyz"}) {
        try {
            ConvertFile(input, output);
            ADD_FAILURE() << output;
        } catch (const Error& e) {
            EXPECT_EQ(e.Code(), EXIT_USAGE) << e.what();
        }
    }
    // Read back after the refusals, because one that came only after the output was opened for
    // writing would already have emptied the input.
    EXPECT_EQ(ReadFile(input), std::string(small.begin(), small.end()));
}

TEST(Library, IdentifyTellsWhatAFileIsWithoutFailing) {
    Worksheet protectedSheet(2);
    protectedSheet.Bof().ActiveRange({0, 0}, {1, 1}).Password().Number({0, 0}, 1).Eof();
    ScratchDir dir;
    // The lambda keeps one Bytes object for both iterators. Calling Build twice in the
    // constructor's arguments would pair iterators of two different vectors.
    WriteFile(dir / "p.wks", [&] { Bytes b = protectedSheet.Build(); return std::string(b.begin(), b.end()); }());
    WriteFile(dir / "junk.wks", "not a worksheet at all");

    const Identity sample = Identify(kSampleV1);
    EXPECT_EQ(sample.version, 1);
    EXPECT_EQ(sample.code, EXIT_OK);
    EXPECT_EQ(sample.pages.size(), 1u);
    EXPECT_EQ(sample.extent, "A1:F12");
    EXPECT_EQ(sample.namedRanges, 2u);  // COSTS and COUNTS; the active and print ranges are not counted
    EXPECT_EQ(sample.cellRecords, 44u);

    // The failure a read would throw is held in code instead, and the version is still told.
    const Identity locked = Identify(dir / "p.wks");
    EXPECT_EQ(locked.version, 2);
    EXPECT_TRUE(locked.isProtected);
    EXPECT_EQ(locked.code, EXIT_PROTECTED);

    const Identity junk = Identify(dir / "junk.wks");
    EXPECT_FALSE(junk.version.has_value());
    EXPECT_EQ(junk.code, EXIT_NOT_WORKSHEET);

    // A file that cannot be opened is the exception: there is nothing to identify, so it throws.
    EXPECT_THROW(Identify(dir / "missing.wks"), Error);
}

}  // namespace
}  // namespace vwks::test
