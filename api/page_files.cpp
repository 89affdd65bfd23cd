/*
 * Builds a distinct file name stem for each page by cleaning its name, then falling back to
 * numbers when the name is empty or taken.
 */
#include "api/page_files.h"

namespace vwks::api {
namespace {

constexpr size_t kLongestName = 64;  // bytes of the page's name in the file name

// Bytes from 0x80 up pass, so multi-byte UTF-8 characters survive.
bool Plain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
           c == '_' || c == '.' || c == '(' || c == ')' || c == '+' || c == ',' || c >= 0x80;
}

std::string SafeName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) out += Plain(c) ? static_cast<char>(c) : '_';
    if (out.size() > kLongestName) {
        // If byte 64 continues a character that starts at byte 63, the cut moves back to 63.
        size_t cut = kLongestName;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // a whole character
        out.resize(cut);
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    size_t start = 0;
    while (start < out.size() && (out[start] == ' ' || out[start] == '.' || out[start] == '-')) ++start;
    // A name such as "..." ends up empty here, which makes the caller use the page number.
    return out.substr(start);
}

}  // namespace

std::string PageFileStem(const std::string& inputStem, const std::string& pageName, size_t pageNumber,
                         std::set<std::string>& used) {
    const std::string number = std::to_string(pageNumber);
    const std::string name = SafeName(pageName);
    std::string stem = inputStem + "-" + (name.empty() ? number : name);
    if (!used.insert(stem).second) {
        stem = inputStem + "-" + number;
        // insert both tests and reserves a stem: if "sales-2" is taken, page 2 gets "sales-2-2",
        // then "sales-2-3".
        for (size_t k = 2; !used.insert(stem).second; ++k) stem = inputStem + "-" + number + "-" + std::to_string(k);
    }
    return stem;
}

}  // namespace vwks::api
