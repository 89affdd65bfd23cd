// One plain file name a page, from the input's name and the page's.
#include <gtest/gtest.h>

#include "api/page_files.h"

namespace vwks::api {
namespace {

TEST(PageFiles, NamesFromThePageNameOrNumber) {
    std::set<std::string> used;
    struct Case {
        std::string name;
        size_t number;
        std::string stem;
    };
    const Case cases[] = {
        {"Regions", 1, "sales-Regions"},
        {"", 2, "sales-2"},
        {"Regions", 3, "sales-3"},  // a name met before
        {"../../etc/passwd", 4, "sales-_.._etc_passwd"},
        {"a/b\\c:d*e?f\"g<h>i|j", 5, "sales-a_b_c_d_e_f_g_h_i_j"},
        {"line\nbreak\x1B", 6, "sales-line_break_"},
        {"...", 7, "sales-7"},
        {" Q1 totals. ", 8, "sales-Q1 totals"},
        {"Caf\xC3\xA9", 9, "sales-Caf\xC3\xA9"},
        {std::string(70, 'x') + "\xC3\xA9", 10, "sales-" + std::string(64, 'x')},
        {"", 2, "sales-2-2"},
    };
    for (const Case& c : cases) EXPECT_EQ(PageFileStem("sales", c.name, c.number, used), c.stem) << c.name;
}

}  // namespace
}  // namespace vwks::api
