// The code-page cache behind the character service: one iconv descriptor per
// code page, and every code of a page converted once.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "host/byte_fields.h"
#include "host/reference_host.h"

namespace vwks::host {

namespace {

// One iconv descriptor per code page, opened on first use; a page that the
// C library does not know gives (iconv_t)-1 and converts only ASCII.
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

uint16_t ConvertThroughIconv(uint16_t codePage, uint16_t code) {
    char in[2];
    size_t inLength = 0;
    if (code > 0xFF) in[inLength++] = static_cast<char>(code >> 8);
    in[inLength++] = static_cast<char>(code & 0xFF);

    iconv_t cd = CodePageConverter(codePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return code < 0x80 ? code : Conversion::kReplacementCharacter;

    char out[8];
    char* inPointer = in;
    char* outPointer = out;
    size_t inLeft = inLength;
    size_t outLeft = sizeof out;
    const size_t result = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft);
    // Flush any shift state and make the descriptor ready for the next code.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t produced = sizeof out - outLeft;
    if (result == static_cast<size_t>(-1) || inLeft != 0 || produced != 2)
        return Conversion::kReplacementCharacter;
    return static_cast<uint16_t>(static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8);
}

// Every code of a code page converted once: iconv costs far more than the
// rest of a character's way through the filter.
class CharacterTables {
public:
    uint16_t Convert(uint16_t codePage, uint16_t code) {
        if (last_ == nullptr || lastCodePage_ != codePage) {
            std::unique_ptr<Table>& table = tables_[codePage];
            if (!table) table = std::make_unique<Table>();
            last_ = table.get();
            lastCodePage_ = codePage;
        }
        uint8_t& known = last_->known[code >> 3];
        const auto bit = static_cast<uint8_t>(1u << (code & 7));
        if ((known & bit) == 0) {
            last_->units[code] = ConvertThroughIconv(codePage, code);
            known = static_cast<uint8_t>(known | bit);
        }
        return last_->units[code];
    }

private:
    struct Table {
        uint16_t units[65536] = {};
        uint8_t known[65536 / 8] = {};
    };
    std::map<uint16_t, std::unique_ptr<Table>> tables_;
    Table* last_ = nullptr;
    uint16_t lastCodePage_ = 0;
};

}  // namespace

bool Conversion::StartsTwoByteCharacter(uint16_t codePage, uint8_t byte) {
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
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return incomplete;
}

// The code page is read from the format record at every call, as the filter
// sees it; single-byte codes come from the conversion's own table of it.
uint16_t Conversion::CharacterFor(uint16_t code) {
    const auto codePage = Load<uint16_t>(formatRecord_, VWKS_FMT_CODE_PAGE);
    if (code > 0xFF) return ConvertCharacter(codePage, code);
    if (!byteCharactersFilled_ || byteCharactersPage_ != codePage) {
        for (uint16_t b = 0; b <= 0xFF; ++b) byteCharacters_[b] = ConvertCharacter(codePage, b);
        byteCharactersPage_ = codePage;
        byteCharactersFilled_ = true;
    }
    return byteCharacters_[code];
}

uint16_t Conversion::ConvertCharacter(uint16_t codePage, uint16_t code) {
    static CharacterTables tables;
    return tables.Convert(codePage, code);
}

}  // namespace vwks::host
