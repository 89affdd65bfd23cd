#include "document/xlsx/names.h"

#include <cctype>
#include <cstring>

#include "document/text_units.h"

namespace vwks::doc::xlsx {
namespace {

constexpr size_t MAX_DEFINED_NAME = 255;

// A name as the workbook compares names: without case, for the letters a
// page name can hold beyond ASCII as well (the Latin-1 and Greek capitals
// of the worksheet's code pages), so that "KÖLN" after "Köln" is taken.
std::string Folded(const std::string& s) {
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) {
            out[i] = static_cast<char>(std::tolower(c));
            continue;
        }
        if (i + 1 >= out.size()) break;
        const unsigned char next = static_cast<unsigned char>(out[i + 1]);
        const unsigned cp = ((c & 0x1Fu) << 6) | (next & 0x3Fu);
        const bool latin = c == 0xC3 && cp >= 0xC0 && cp <= 0xDE && cp != 0xD7;
        const bool greek = c == 0xCE && cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2;
        if (latin || greek) {
            // The small letter lies 0x20 further on; for Greek past U+039F
            // that crosses into the next lead byte.
            const unsigned small = cp + 0x20;
            out[i] = static_cast<char>(0xC0 | (small >> 6));
            out[i + 1] = static_cast<char>(0x80 | (small & 0x3F));
        }
        ++i;
    }
    return out;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "A1", "XFD1048576" and "R1C1"-style texts name cells, and "R" and "C"
// alone a row or column: none of them may be a defined name.
bool ReadsAsReference(const std::string& name) {
    const std::string f = Folded(name);
    if (f == "r" || f == "c") return true;
    size_t i = 0;
    while (i < f.size() && IsAsciiLetter(f[i])) ++i;
    size_t letters = i;
    size_t digits = 0;
    while (i < f.size() && IsDigit(f[i])) ++i, ++digits;
    if (i == f.size() && letters >= 1 && letters <= 3 && digits >= 1) return true;
    // R1C1, R, C, R2, C3 and the like.
    i = 0;
    if (i < f.size() && f[i] == 'r') {
        ++i;
        while (i < f.size() && IsDigit(f[i])) ++i;
    }
    if (i < f.size() && f[i] == 'c') {
        ++i;
        while (i < f.size() && IsDigit(f[i])) ++i;
    }
    return i == f.size() && i > 0;
}

bool DefinedNameCharacter(unsigned char c, bool first) {
    if (c >= 0x80) return true;  // any letter beyond ASCII: taken as it is
    if (IsAsciiLetter(static_cast<char>(c)) || c == '_' || c == '\\') return true;
    if (first) return false;
    return IsDigit(static_cast<char>(c)) || c == '.';
}

}  // namespace

bool IsValidSheetName(const std::string& name) {
    const size_t length = Utf8Length(name);
    if (length == 0 || length > MAX_SHEET_NAME) return false;
    if (name.front() == '\'' || name.back() == '\'') return false;
    for (char c : name) {
        if (std::strchr("[]:*?/\\", c) != nullptr && c != '\0') return false;
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    return Folded(name) != "history";
}

std::string SheetNamer::Name(const std::string& pageName, size_t page) {
    std::string name = pageName;
    if (!IsValidSheetName(name) || Taken(name)) {
        name = "Page " + std::to_string(page);
        // A page named "Page 2" before page 2 came: count on until free.
        for (size_t n = 2; Taken(name); ++n) name = "Page " + std::to_string(page) + " (" + std::to_string(n) + ")";
    }
    used_.insert(Folded(name));
    return name;
}

bool SheetNamer::Taken(const std::string& name) const { return used_.count(Folded(name)) != 0; }

bool IsValidDefinedName(const std::string& name) {
    if (name.empty() || name.size() > MAX_DEFINED_NAME) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (!DefinedNameCharacter(static_cast<unsigned char>(name[i]), i == 0)) return false;
    }
    return !ReadsAsReference(name);
}

std::string DefinedNamer::Name(const std::string& rangeName) {
    std::string name;
    for (size_t i = 0; i < rangeName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(rangeName[i]);
        name += DefinedNameCharacter(c, false) ? static_cast<char>(c) : '_';
    }
    if (name.empty() || !DefinedNameCharacter(static_cast<unsigned char>(name[0]), true) || ReadsAsReference(name))
        name.insert(name.begin(), '_');
    if (name.size() > MAX_DEFINED_NAME - 8) name.resize(MAX_DEFINED_NAME - 8);
    std::string unique = name;
    for (size_t n = 2; used_.count(Folded(unique)) != 0; ++n) unique = name + "_" + std::to_string(n);
    used_.insert(Folded(unique));
    return unique;
}

std::string QuotedSheetName(const std::string& name) {
    std::string out = "'";
    for (char c : name) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

}  // namespace vwks::doc::xlsx
