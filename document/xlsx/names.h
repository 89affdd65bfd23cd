// Names a workbook accepts: worksheet names and defined names.
#pragma once

#include <set>
#include <string>

namespace vwks::doc::xlsx {

inline constexpr size_t MAX_SHEET_NAME = 31;  // characters

// Hands out worksheet names: a page's own name where the workbook takes it
// (1 to 31 characters, none of []:*?/\, not starting or ending with an
// apostrophe, not "History", unused so far, ignoring case), else "Page N".
class SheetNamer {
public:
    // page: the page's number from 1, for "Page N".
    std::string Name(const std::string& pageName, size_t page);

private:
    bool Taken(const std::string& name) const;
    std::set<std::string> used_;  // folded to lower case
};

// Whether the workbook takes the text as a worksheet name as it stands.
bool IsValidSheetName(const std::string& name);

// Hands out defined names: the name itself where the workbook takes it,
// else the name with each character it refuses replaced by "_" and, where
// it would read as a cell reference or begins with a digit, an "_" before
// it; "_" and a number make it unique.
class DefinedNamer {
public:
    std::string Name(const std::string& rangeName);

private:
    std::set<std::string> used_;  // folded to lower case
};

// Whether the workbook takes the text as a defined name as it stands.
bool IsValidDefinedName(const std::string& name);

// A worksheet name as a formula or a defined name refers to it: in
// apostrophes, an apostrophe inside doubled.
std::string QuotedSheetName(const std::string& name);

}  // namespace vwks::doc::xlsx
