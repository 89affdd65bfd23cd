// The code-page cache behind the character service: every code of a page
// converted once.
#include <cstdint>
#include <map>
#include <memory>

#include "host/byte_fields.h"
#include "host/iconv_character.h"
#include "host/reference_host.h"
#ifdef VWKS_BUILT_IN_CODE_PAGES
#include "host/code_pages/code_page_table.h"
#endif

namespace vwks::host {

namespace {

// One code as a host character: through iconv, or where the C library's
// iconv lacks pages (WebAssembly) from tables made from it beforehand.
uint16_t ConvertOneCode(uint16_t codePage, uint16_t code) {
#ifdef VWKS_BUILT_IN_CODE_PAGES
    return TableCharacter(codePage, code);
#else
    return IconvCharacter(codePage, code);
#endif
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
            last_->units[code] = ConvertOneCode(codePage, code);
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
    return IconvStartsTwoByte(codePage, byte);
}

// The code page is read from the format record at every call, as the filter
// sees it; single-byte codes come from the conversion's own table of it.
uint16_t Conversion::CharacterFor(uint16_t code) {
    const auto codePage = Load<uint16_t>(formatRecord_, VWKS_FMT_CODE_PAGE);
    if (code > 0xFF) return ConvertCharacter(codePage, code);
    if (byteCharactersKey_ != (codePage | kByteCharactersFilled)) {
        for (uint16_t b = 0; b <= 0xFF; ++b) byteCharacters_[b] = ConvertCharacter(codePage, b);
        byteCharactersKey_ = codePage | kByteCharactersFilled;
    }
    return byteCharacters_[code];
}

uint16_t Conversion::ConvertCharacter(uint16_t codePage, uint16_t code) {
    static CharacterTables tables;
    return tables.Convert(codePage, code);
}

}  // namespace vwks::host
