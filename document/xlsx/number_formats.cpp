#include "document/xlsx/number_formats.h"

#include <array>

namespace vwks::doc::xlsx {
namespace {

// Format word bits the number formats read.
constexpr uint16_t WORD_DECIMALS = 0x000F;
constexpr uint16_t WORD_GROUPING = 0x0010;
constexpr uint16_t WORD_PARENS = 0x0040;
constexpr uint16_t WORD_CLASS = 0x0F00;
constexpr uint16_t WORD_CLASS_DATE = 0x0800;
constexpr uint16_t WORD_CLASS_PERCENT = 0x0300;
constexpr uint16_t WORD_CURRENCY = 0x2000;

struct TemplateRow {
    DateTemplate which;
    uint16_t recordWord;  // the word as the cell record carries it
    char separator;       // the character the text shows ...
    int separators;       // ... this many times
    const char* code;     // the workbook's format code
};

// One row a template, in template order. Templates 7 and 8 show the hour of
// the 24-hour clock followed by "am" or "pm" all the same; a format code
// cannot have both, so their code picks the marker by the value, which
// holds only for a time without a day (see NumberFormatFor).
constexpr std::array<TemplateRow, 9> kTemplates = {{
    {DateTemplate::DayMonthYear, 0x0804, '-', 2, "d-mmm-yy"},
    {DateTemplate::DayMonth, 0x080B, '-', 1, "d-mmm"},
    {DateTemplate::MonthYear, 0x0804, '-', 1, "mmm-yy"},
    {DateTemplate::Time12Seconds, 0x0806, ':', 2, "h:mm:ss am/pm"},
    {DateTemplate::Time12, 0x0806, ':', 1, "h:mm am/pm"},
    {DateTemplate::MonthDayYear, 0x0802, '/', 2, "mm/dd/yy"},
    {DateTemplate::MonthDay, 0x080A, '/', 1, "mm/dd"},
    {DateTemplate::Time24Seconds, 0x080C, ':', 2, "[<0.5]h:mm:ss \"am\";h:mm:ss \"pm\""},
    {DateTemplate::Time24, 0x080C, ':', 1, "[<0.5]h:mm \"am\";h:mm \"pm\""},
}};

// The nearest codes of templates 7 and 8 for a value with a day: the hour
// without the marker.
constexpr const char* kTime24SecondsPlain = "h:mm:ss";
constexpr const char* kTime24Plain = "h:mm";

int Count(const std::string& text, char c) {
    int n = 0;
    for (char x : text) n += x == c;
    return n;
}

// The digits of a fixed or scientific format: "0" and d decimals, with the
// thousands grouping when asked.
std::string Digits(unsigned decimals, bool grouping) {
    std::string s = grouping ? "#,##0" : "0";
    if (decimals > 0) {
        s += '.';
        s.append(decimals, '0');
    }
    return s;
}

// The format of the numeric classes: the currency sign leads, then the sign
// or the opening parenthesis, then the digits, the percent sign and the
// closing parenthesis, as the worksheet writes them ("$(1,234.50)").
std::string NumericCode(uint16_t word, FormatKind kind) {
    const unsigned decimals = word & WORD_DECIMALS;
    std::string body = Digits(decimals, (word & WORD_GROUPING) != 0);
    if (kind == FormatKind::Scientific) body += "E+00";
    if ((word & WORD_CLASS) == WORD_CLASS_PERCENT) body += "%";
    const std::string sign = (word & WORD_CURRENCY) ? "$" : "";
    if (word & WORD_PARENS) return sign + body + ";" + sign + "(" + body + ")";
    if (sign.empty()) return body;
    return sign + body + ";" + sign + "-" + body;
}

}  // namespace

bool IsTimeTemplate(DateTemplate t) {
    return t == DateTemplate::Time12Seconds || t == DateTemplate::Time12 || t == DateTemplate::Time24Seconds ||
           t == DateTemplate::Time24;
}

std::optional<DateTemplate> FindDateTemplate(uint16_t word, const std::string& text) {
    if ((word & WORD_CLASS) != WORD_CLASS_DATE) return std::nullopt;
    const uint16_t recordWord = word & 0x0F0F;
    std::optional<DateTemplate> first;
    for (const TemplateRow& row : kTemplates) {
        // A full word (bits 12-15 kept) names its template at once.
        if (word == (recordWord | static_cast<uint16_t>(static_cast<unsigned>(row.which) << 12)) &&
            (word & 0xF000) != 0)
            return row.which;
        if (row.recordWord != recordWord) continue;
        if (!first) first = row.which;
        if (Count(text, row.separator) == row.separators) return row.which;
    }
    return first;
}

bool IsBarText(const std::string& text) {
    if (text.empty()) return false;
    const char c = text[0];
    if (c != '+' && c != '-' && c != '.' && c != '*') return false;
    for (char x : text) {
        if (x != c) return false;
    }
    return true;
}

NumberFormat NumberFormatFor(const Cell& cell) {
    const DisplayFormat& f = cell.format;
    NumberFormat out;
    if (cell.hidden) {
        out.code = ";;;";  // shows nothing, as the worksheet does
        return out;
    }
    if (auto t = FindDateTemplate(f.word, cell.text)) {
        const TemplateRow& row = kTemplates[static_cast<size_t>(*t)];
        out.code = row.code;
        const bool time24 = *t == DateTemplate::Time24Seconds || *t == DateTemplate::Time24;
        if (time24 && !(cell.value && *cell.value >= 0 && *cell.value < 1)) {
            out.code = *t == DateTemplate::Time24Seconds ? kTime24SecondsPlain : kTime24Plain;
            out.exact = false;
            out.nearestWhy = "a 24-hour time with am or pm";
        }
        return out;
    }
    switch (f.kind) {
        case FormatKind::General:
            out.code = "General";
            if (IsBarText(cell.text)) {
                out.exact = false;
                out.nearestWhy = "the bar format";
            }
            return out;
        case FormatKind::Fixed:
        case FormatKind::Scientific:
        case FormatKind::Currency:
        case FormatKind::Percent:
        case FormatKind::Comma: out.code = NumericCode(f.word, f.kind); return out;
        case FormatKind::Blank:
            // Trailing zeros shown as spaces: "?" keeps their place, but the
            // decimal point stays where the worksheet blanks it too.
            out.code = "0." + std::string(f.decimals, '?');
            out.exact = false;
            out.nearestWhy = "trailing zeros shown as spaces";
            return out;
        case FormatKind::Text:
            out.code = "General";
            out.exact = false;
            out.nearestWhy = "the text format";
            return out;
        case FormatKind::Bar:
            out.code = "General";
            out.exact = false;
            out.nearestWhy = "the bar format";
            return out;
        case FormatKind::Date:
        case FormatKind::Time: break;
    }
    out.code = "General";
    out.exact = false;
    out.nearestWhy = "an unknown date or time format";
    return out;
}

}  // namespace vwks::doc::xlsx
