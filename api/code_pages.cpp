#include "api/code_pages.h"

#include <iconv.h>

#ifdef VWKS_BUILT_IN_CODE_PAGES
#include "host/code_pages/code_page_table.h"
#endif

namespace vwks::api {
namespace {

// The pages a worksheet of either version can name: the DOS pages, the
// East Asian double-byte pages and the Windows pages.
constexpr uint16_t kCandidates[] = {
    437, 737, 775, 850, 852, 855, 857, 858, 860, 861, 862, 863, 864, 865, 866, 869, 874,
    932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258,
};

// Whether the character conversion knows the page: the tables built in
// from the build machine's iconv where there are some (WebAssembly), else
// the C library's iconv.
bool ConversionKnows(uint16_t page) {
#ifdef VWKS_BUILT_IN_CODE_PAGES
    const host::CodePageTables& tables = host::BuiltInCodePages();
    for (size_t i = 0; i < tables.pageCount; ++i)
        if (tables.pages[i].codePage == page) return true;
    return false;
#else
    iconv_t cd = iconv_open("UTF-16LE", ("CP" + std::to_string(page)).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
#endif
}

}  // namespace

const std::vector<uint16_t>& SupportedCodePages() {
    static const std::vector<uint16_t> pages = [] {
        std::vector<uint16_t> known;
        for (uint16_t page : kCandidates)
            if (ConversionKnows(page)) known.push_back(page);
        return known;
    }();
    return pages;
}

bool IsSupportedCodePage(uint64_t codePage) {
    for (uint16_t page : SupportedCodePages()) {
        if (page == codePage) return true;
    }
    return false;
}

std::string SupportedCodePageList() {
    std::string list;
    for (uint16_t page : SupportedCodePages()) {
        if (!list.empty()) list += ", ";
        list += std::to_string(page);
    }
    return list;
}

}  // namespace vwks::api
