/*
 * Turns one code of a code page into one UTF-16 unit by way of iconv, and tests whether a byte
 * begins a two-byte character. The public functions take their descriptor from a single
 * function-local cache, so a page is opened once and its descriptor is reused until the program
 * ends. A descriptor keeps state between calls, so each conversion ends with a reset before the
 * next one may use it.
 */
#include "host/iconv_character.h"

#include <iconv.h>

#include <cerrno>

#include <map>
#include <string>

namespace vwks::host {
namespace {

// One iconv descriptor per code page, opened on first use; a page that the
// C library does not know gives (iconv_t)-1.
class Converters {
public:
    ~Converters() {
        for (auto& [codePage, cd] : converters_)
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
    iconv_t For(uint16_t codePage) {
        auto found = converters_.find(codePage);
        if (found != converters_.end()) return found->second;
        const std::string name = "CP" + std::to_string(codePage);
        iconv_t cd = iconv_open("UTF-16LE", name.c_str());
        // A failed open is stored too, so an unknown page costs one iconv_open and not one per
        // character.
        converters_.emplace(codePage, cd);
        return cd;
    }

private:
    std::map<uint16_t, iconv_t> converters_;
};

iconv_t CodePageConverter(uint16_t codePage) {
    static Converters converters;
    return converters.For(codePage);
}

}  // namespace

bool IconvKnowsCodePage(uint16_t codePage) {
    return CodePageConverter(codePage) != reinterpret_cast<iconv_t>(-1);
}

uint16_t IconvCharacter(uint16_t codePage, uint16_t code) {
    char in[2];
    size_t inLength = 0;
    // The lead byte goes first: 0x8140 becomes the bytes 81 40, while 0x41 stays one byte.
    if (code > 0xFF) in[inLength++] = static_cast<char>(code >> 8);
    in[inLength++] = static_cast<char>(code & 0xFF);

    iconv_t cd = CodePageConverter(codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) return code < 0x80 ? code : REPLACEMENT_CHARACTER;

    char out[8];
    char* inPointer = in;
    char* outPointer = out;
    size_t inLeft = inLength;
    size_t outLeft = sizeof out;
    const size_t result = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft);
    // Flush any shift state and make the descriptor ready for the next code.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t produced = sizeof out - outLeft;
    // A character outside the basic plane produces 4 bytes and is refused, since the result holds
    // one unit.
    if (result == static_cast<size_t>(-1) || inLeft != 0 || produced != 2)
        return REPLACEMENT_CHARACTER;
    // UTF-16LE puts the low byte first: 42 30 gives 0x3042.
    return static_cast<uint16_t>(static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8);
}

bool IconvStartsTwoByte(uint16_t codePage, uint8_t byte) {
    iconv_t cd = CodePageConverter(codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* inPointer = in;
    char* outPointer = out;
    size_t inLeft = sizeof in;
    size_t outLeft = sizeof out;
    const size_t result = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft);
    // An incomplete sequence: the decoder waits for the next byte.
    const bool incomplete = result == static_cast<size_t>(-1) && errno == EINVAL;
    // The reset comes after errno was read, since this call may change errno.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return incomplete;
}

}  // namespace vwks::host
