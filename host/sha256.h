// SHA-256 of a byte string, for the hash that lets a page's own style sheet
// pass its Content-Security-Policy.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vwks::doc {

std::array<uint8_t, 32> Sha256(std::string_view data);
std::string Base64(const uint8_t* data, size_t size);

}  // namespace vwks::doc
