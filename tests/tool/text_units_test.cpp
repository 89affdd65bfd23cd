// Bytes that should be UTF-8 come out valid, each bad piece one U+FFFD.
#include <gtest/gtest.h>

#include "document/text_units.h"

namespace vwks::doc {
namespace {

TEST(ValidUtf8, EachInvalidPieceBecomesOneReplacement) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain.wks", "plain.wks"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x8A", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x8A"},
        {"q\xE9.wks", "q" + R + ".wks"},             // Latin-1 byte
        {"\x80\xBF", R + R},                         // stray continuation bytes
        {"\xC0\xAF", R + R},                         // overlong
        {"\xE0\x80\xAF", R + R + R},                 // overlong, three bytes
        {"\xED\xA0\x80", R + R + R},                 // surrogate
        {"\xF4\x90\x80\x80", R + R + R + R},         // past U+10FFFF
        {"\xE2\x82", R},                             // cut at the end
        {"\xE2\x82x", R + "x"},                      // cut before another character
        {"\xF0\x9F\x93", R},
        {"a\x1B[31mb", "a" + R + "[31mb"},           // a control character
        {"tab\there", "tab\there"},
    };
    for (const Case& c : cases) EXPECT_EQ(ValidUtf8(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vwks::doc
