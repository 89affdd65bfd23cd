// The code-page tables built into the WebAssembly host hold every page the
// command supports and give every code of each what iconv gives it, so the
// page converts what the command does.
#include <gtest/gtest.h>

#include "api/code_pages.h"
#include "host/code_pages/code_page_table.h"
#include "host/iconv_character.h"

namespace vwks::host {
namespace {

TEST(CodePageTables, EveryCodeOfEveryPageIsWhatIconvGives) {
    const CodePageTables& tables = BuiltInCodePages();
    std::vector<uint16_t> pages;
    for (size_t i = 0; i < tables.pageCount; ++i) pages.push_back(tables.pages[i].codePage);
    EXPECT_EQ(pages, api::SupportedCodePages());
    // The pages the command offers for the worksheets' own systems, single-
    // and double-byte, are among them.
    constexpr uint16_t kWanted[] = {437, 850, 866, 1252, 932, 936, 949, 950};
    for (uint16_t wanted : kWanted) {
        bool found = false;
        for (size_t i = 0; i < tables.pageCount; ++i) found = found || tables.pages[i].codePage == wanted;
        EXPECT_TRUE(found) << "page " << wanted;
    }
    uint16_t previous = 0;
    for (size_t i = 0; i < tables.pageCount; ++i) {
        const uint16_t page = tables.pages[i].codePage;
        EXPECT_LT(previous, page) << "pages out of order";
        previous = page;
        size_t differ = 0;
        for (uint32_t code = 0; code < 65536; ++code) {
            const auto c = static_cast<uint16_t>(code);
            if (TableCharacter(page, c) != IconvCharacter(page, c) && differ++ < 3)
                ADD_FAILURE() << "page " << page << " code " << code;
        }
        EXPECT_EQ(differ, 0u) << "page " << page;
    }
}

TEST(CodePageTables, AnUnknownPageConvertsOnlyAscii) {
    constexpr uint16_t kPages[] = {0, 2, 65535};
    constexpr uint16_t kCodes[] = {0x00, 0x41, 0x7F, 0x80, 0xFF, 0x8140};
    for (uint16_t page : kPages) {
        if (IconvKnowsCodePage(page)) continue;
        for (uint16_t code : kCodes) {
            EXPECT_EQ(TableCharacter(page, code), IconvCharacter(page, code)) << page << " " << code;
            EXPECT_EQ(TableCharacter(page, code), code < 0x80 ? code : REPLACEMENT_CHARACTER);
        }
    }
}

}  // namespace
}  // namespace vwks::host
