/*
 * Turns the text of command-line options into checked numbers and words the message when a value
 * is refused. Every number goes through one strict digit reader, so a sign, a space or an empty
 * text is refused the same way everywhere. The parsing functions return the value, or nothing with
 * the reason in error, which stays untouched on success. The validator builders only check the
 * text and leave it unchanged.
 */
#include "tool/arguments.h"

#include <algorithm>

#include "api/code_pages.h"

namespace vwks::tool {
namespace {

// Digits only, at most 19 of them, as a number.
std::optional<uint64_t> Digits(const std::string& text) {
    // Nineteen digits reach at most 9999999999999999999, below 2^64, so the sum in the loop cannot
    // overflow.
    if (text.empty() || text.size() > 19) return std::nullopt;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return n;
}

}  // namespace

std::optional<uint64_t> ParseSize(const std::string& text, const std::string& option, std::string& error) {
    std::string digits = text;
    unsigned shift = 0;
    // The B goes first so that the unit letter is last: "4KB" becomes "4K", then 4 with a shift of
    // 10, which gives 4096.
    if (!digits.empty() && (digits.back() == 'B' || digits.back() == 'b')) digits.pop_back();
    if (!digits.empty()) {
        switch (digits.back()) {
            case 'K': case 'k': shift = 10; break;
            case 'M': case 'm': shift = 20; break;
            case 'G': case 'g': shift = 30; break;
            default: break;
        }
        if (shift != 0) digits.pop_back();
    }
    constexpr uint64_t kMost = uint64_t{1} << 62;
    const std::optional<uint64_t> n = Digits(digits);
    // The limit is shifted down instead of the number up, so the test itself cannot overflow: with
    // G the number may be at most 2^32.
    if (!n || *n == 0 || *n > (kMost >> shift)) {
        error = option + ": " + text + " is not a size from 1 byte to 4 EiB (a whole number, K, M or G after it)";
        return std::nullopt;
    }
    return *n << shift;
}

std::optional<std::vector<std::pair<size_t, size_t>>> ParsePages(const std::string& text, std::string& error) {
    std::vector<std::pair<size_t, size_t>> ranges;
    auto bad = [&]() -> std::optional<std::vector<std::pair<size_t, size_t>>> {
        error = "--page: " + text + " is not a list of pages from 1 to 65535 (\"2\", \"1,3\", \"2-4\")";
        return std::nullopt;
    };
    size_t start = 0;
    // The end of the text counts as a start too, so an empty text or a trailing comma, as in "1,",
    // yields an empty piece that is refused.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string piece = text.substr(start, comma - start);
        const size_t dash = piece.find('-');
        const std::optional<uint64_t> first = Digits(piece.substr(0, dash));
        const std::optional<uint64_t> last = dash == std::string::npos ? first : Digits(piece.substr(dash + 1));
        // With first at least 1, last at most 65535 and the two in order, both ends are in range.
        if (!first || !last || *first < 1 || *last > 65535 || *first > *last) return bad();
        // Ranges keep the order given; overlaps and repeats are not merged.
        ranges.emplace_back(static_cast<size_t>(*first), static_cast<size_t>(*last));
        start = comma + 1;
    }
    return ranges;
}

std::optional<uint16_t> ParseCodePage(const std::string& text, std::string& error) {
    const std::optional<uint64_t> n = Digits(text);
    if (!n || !api::IsSupportedCodePage(*n)) {
        error = "--codepage: " + text + " is not a supported code page; supported: " + api::SupportedCodePageList();
        return std::nullopt;
    }
    return static_cast<uint16_t>(*n);
}

CLI::Validator WholeNumber(uint64_t least, uint64_t most) {
    const std::string range = "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
    return CLI::Validator(
        [least, most, range](std::string& text) -> std::string {
            const std::optional<uint64_t> n = Digits(text);
            // An empty string tells CLI11 that the value is accepted.
            if (n && *n >= least && *n <= most) return {};
            return text + " is not " + range;
        },
        range);
}

CLI::Validator OneOf(std::vector<uint64_t> choices) {
    std::string list;
    for (size_t i = 0; i < choices.size(); ++i) {
        // Choices 1, 2 and 3 read "1, 2 or 3".
        list += i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ";
        list += std::to_string(choices[i]);
    }
    return CLI::Validator(
        [choices, list](std::string& text) -> std::string {
            const std::optional<uint64_t> n = Digits(text);
            if (n && std::find(choices.begin(), choices.end(), *n) != choices.end()) return {};
            return text + " is not one of " + list;
        },
        "{" + list + "}");
}

std::string OneLine(std::string message) {
    for (char& c : message) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    while (!message.empty() && message.back() == ' ') message.pop_back();
    return message;
}

}  // namespace vwks::tool
