// The command's own reading of the option values CLI11 takes as text, so
// that a value out of range is one clear line, never a wrapped number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

namespace vwks::tool {

// A byte count: digits with an optional K, M or G (1024-based, a trailing B
// allowed), from 1 to 2^62. None with the reason in error.
std::optional<uint64_t> ParseSize(const std::string& text, const std::string& option, std::string& error);

// Pages from 1: "2", "1,3", "2-4", "1,3-5"; each page from 1 to 65535 and
// each range in order.
std::optional<std::vector<std::pair<size_t, size_t>>> ParsePages(const std::string& text, std::string& error);

// A code page the conversion supports; the error lists them.
std::optional<uint16_t> ParseCodePage(const std::string& text, std::string& error);

// A whole number from least to most, checked on the option's text, so that
// "abc" or a number too wide is named with the range it must fall in.
CLI::Validator WholeNumber(uint64_t least, uint64_t most);

// One of the given whole numbers, checked on the option's text; the message
// lists them.
CLI::Validator OneOf(std::vector<uint64_t> choices);

// A CLI11 message as one line: no line ends, no trailing full stop repeated.
std::string OneLine(std::string message);

}  // namespace vwks::tool
