// JSON written straight into a string, for the renderers that stream: no
// tree of values is built. Texts that are not valid UTF-8 (a file name, say)
// get U+FFFD for each bad byte, as the whole-tree writer does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vwks::doc {

// A quoted, escaped JSON string.
void AppendJsonString(std::string& out, std::string_view text);
// A number in its shortest form that reads back to the same double; NaN and
// the infinities as the strings "NaN", "Infinity" and "-Infinity".
void AppendJsonNumber(std::string& out, double value);
void AppendJsonInteger(std::string& out, int64_t value);
inline void AppendJsonBool(std::string& out, bool value) { out += value ? "true" : "false"; }

// "key": with the separator before it when first is false (first is then
// cleared), for objects written key by key.
inline void AppendJsonKey(std::string& out, std::string_view key, bool& first) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key;
    out += "\":";
}

}  // namespace vwks::doc
