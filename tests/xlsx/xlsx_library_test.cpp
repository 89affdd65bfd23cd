// The workbook through the library: a Book written as XLSX (the whole
// document played back) gives the same file as the conversion that writes
// while the records arrive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tool/program.h"
#include "vwks/vwks.h"

namespace vwks::test {
namespace {

TEST(XlsxLibrary, ABookWritesTheWorkbookTheStreamedConversionWrites) {
    setenv("SOURCE_DATE_EPOCH", "1798675200", 1);
    ScratchDir dir;
    for (const char* sample : {"sample-v1.wks", "sample-v2.wks"}) {
        const std::string input = std::string(VWKS_SOURCE_DIR) + "/examples/" + sample;
        const std::string streamed = dir.Path() + "/" + sample + ".xlsx";
        const std::vector<std::string> warnings = ConvertFile(input, streamed);
        std::ifstream in(streamed, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

        std::ostringstream written;
        WriteOptions options;
        options.format = OutputFormat::Xlsx;
        Write(Read(input), options, written);
        EXPECT_EQ(written.str().substr(0, 2), "PK") << sample;
        EXPECT_TRUE(written.str() == file) << sample << ": " << written.str().size() << " bytes, " << file.size();
        if (std::string(sample) == "sample-v1.wks") {
            bool kept = false;
            for (const std::string& w : warnings) kept = kept || w.find("4 formulas were kept as values") != std::string::npos;
            EXPECT_TRUE(kept);
        }
    }
    unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
}  // namespace vwks::test
