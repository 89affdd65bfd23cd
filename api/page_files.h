// Names of the files a worksheet's pages go to when each page has a file of
// its own (CSV with --out-dir): the input's name, then the page's name or
// its number.
#pragma once

#include <cstddef>
#include <set>
#include <string>

namespace vwks::api {

// "sales-Regions" for a page named "Regions", "sales-2" for page 2 without
// a name. A name is kept to letters, digits and a few marks, so that it is
// one plain file name: a slash, a control character, a leading dot or a
// character that shells or other systems treat specially becomes "_". A
// name met before (in used, which receives the result) falls back to the
// number.
std::string PageFileStem(const std::string& inputStem, const std::string& pageName, size_t pageNumber,
                         std::set<std::string>& used);

}  // namespace vwks::api
