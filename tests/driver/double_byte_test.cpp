// The lead-byte rule of the double-byte code pages, against the host's own
// decoders where it has them, and the assembly of one character from a byte
// buffer.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "driver/double_byte.h"
#include "host/reference_host.h"

namespace vwks {
namespace {

// What the platform's decoder of a page makes of one byte on its own.
enum class Alone { Character, NeedsSecondByte, Refused };

Alone DecodeAlone(const char* page, uint8_t byte) {
    iconv_t cd = iconv_open("UTF-16LE", page);
    if (cd == reinterpret_cast<iconv_t>(-1)) return Alone::Refused;
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* inPointer = in;
    char* outPointer = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    const size_t result = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft);
    const int error = errno;
    iconv_close(cd);
    if (result != static_cast<size_t>(-1)) return Alone::Character;
    return error == EINVAL ? Alone::NeedsSecondByte : Alone::Refused;
}

// The pages the host decodes: a byte after which the decoder needs a second
// byte is a lead byte, and a byte it reads alone is not; the host's own
// pairing test says the same. Bytes the decoder refuses either way are the
// pages' user-defined rows, checked by the next test.
TEST(DoubleByte, LeadBytesAreThoseTheHostsDecoderPairs) {
    const std::pair<uint16_t, const char*> pages[] = {
        {932, "CP932"}, {936, "CP936"}, {949, "CP949"}, {950, "CP950"}};
    for (const auto& [codePage, name] : pages) {
        int leads = 0;
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<uint8_t>(b);
            const Alone alone = DecodeAlone(name, byte);
            EXPECT_EQ(host::Conversion::StartsTwoByteCharacter(codePage, byte),
                      alone == Alone::NeedsSecondByte)
                << "code page " << codePage << " byte 0x" << std::hex << b;
            if (alone == Alone::Refused) continue;
            leads += alone == Alone::NeedsSecondByte ? 1 : 0;
            EXPECT_EQ(IsLeadByte(codePage, byte), alone == Alone::NeedsSecondByte)
                << "code page " << codePage << " byte 0x" << std::hex << b;
        }
        // The decoder is there: a page it did not know would pair nothing.
        EXPECT_GE(leads, 60) << "code page " << codePage;
    }
}

// Bytes the decoder refuses alone and paired: the user-defined rows start a
// pair, so that their trail byte is not read as a character of its own;
// bytes outside every row stay single.
TEST(DoubleByte, UserDefinedRowsStartAPair) {
    struct RowCase {
        uint16_t codePage;
        uint8_t byte;
        bool lead;
    };
    const RowCase cases[] = {
        {932, 0x80, false}, {932, 0xA0, false}, {932, 0xFD, false}, {932, 0xFF, false},
        {936, 0xFF, true},
        {949, 0x80, false}, {949, 0xC9, true}, {949, 0xFE, true}, {949, 0xFF, false},
        {950, 0x80, false}, {950, 0x81, true}, {950, 0xA0, true}, {950, 0xFA, true},
        {950, 0xFE, true}, {950, 0xFF, false},
    };
    for (const RowCase& c : cases)
        EXPECT_EQ(IsLeadByte(c.codePage, c.byte), c.lead)
            << "code page " << c.codePage << " byte 0x" << std::hex << int{c.byte};
}

// Pages the host's decoder does not know keep their own ranges; any other
// page has no lead bytes.
TEST(DoubleByte, LeadBytesOfThePagesWithoutADecoder) {
    struct LeadCase {
        uint16_t codePage;
        std::vector<std::pair<uint8_t, uint8_t>> leadRanges;  // inclusive
    };
    const LeadCase cases[] = {
        {934, {{0xA1, 0xFE}}},
        {938, {{0x81, 0xFE}}},
        {437, {}},
        {850, {}},
        {1252, {}},
        {0, {}},
        {0xFFFF, {}},
    };
    for (const LeadCase& c : cases) {
        EXPECT_EQ(HasLeadBytes(c.codePage), !c.leadRanges.empty()) << "code page " << c.codePage;
        for (int b = 0; b < 256; ++b) {
            bool lead = false;
            for (const auto& [first, last] : c.leadRanges) lead |= b >= first && b <= last;
            EXPECT_EQ(IsLeadByte(c.codePage, static_cast<uint8_t>(b)), lead)
                << "code page " << c.codePage << " byte 0x" << std::hex << b;
        }
    }
}

TEST(DoubleByte, AssemblyPacksThePairLeadHigh) {
    const uint8_t text[] = {0x82, 0xA0, 0xA0, 0xFD, 0x41};
    uint32_t at = 0;
    EXPECT_EQ(AssembleCharacter(932, text, sizeof text, at), 0x82A0);
    EXPECT_EQ(at, 2u);
    EXPECT_EQ(AssembleCharacter(932, text, sizeof text, at), 0xA0);
    EXPECT_EQ(AssembleCharacter(932, text, sizeof text, at), 0xFD);
    EXPECT_EQ(AssembleCharacter(932, text, sizeof text, at), 0x41);
    EXPECT_EQ(at, 5u);
    EXPECT_EQ(AssembleCharacter(932, text, sizeof text, at), 0) << "past the end";
    EXPECT_EQ(at, 5u);

    // An unlisted page: every byte is a character.
    at = 0;
    EXPECT_EQ(AssembleCharacter(1252, text, sizeof text, at), 0x82);
    EXPECT_EQ(AssembleCharacter(1252, text, sizeof text, at), 0xA0);

    // The trail byte is taken whatever its value, even 0.
    const uint8_t zeroTrail[] = {0xB0, 0x00, 0x41};
    at = 0;
    EXPECT_EQ(AssembleCharacter(936, zeroTrail, sizeof zeroTrail, at), 0xB000);
    EXPECT_EQ(at, 2u);

    // A lead byte at the end of the buffer never reads past it.
    const uint8_t lastLead[] = {0x41, 0xA1};
    at = 1;
    EXPECT_EQ(AssembleCharacter(950, lastLead, sizeof lastLead, at), 0xA100);
    EXPECT_EQ(at, 2u);
}

}  // namespace
}  // namespace vwks
