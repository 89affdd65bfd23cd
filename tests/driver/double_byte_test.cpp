// The lead-byte rule of the double-byte code pages, against the host's own
// decoders where it has them, and the assembly of one character from a byte
// buffer.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "driver/double_byte.h"
#include "host/reference_host.h"

namespace vwks {
namespace {

// The pages the host decodes: a byte is a lead byte exactly when the host's
// decoder of the page needs a second byte after it.
TEST(DoubleByte, LeadBytesAreThoseTheHostsDecoderPairs) {
    for (uint16_t codePage : {uint16_t{932}, uint16_t{936}, uint16_t{949}, uint16_t{950}}) {
        int leads = 0;
        for (int b = 0; b < 256; ++b) {
            const auto byte = static_cast<uint8_t>(b);
            const bool pairs = host::Conversion::StartsTwoByteCharacter(codePage, byte);
            leads += pairs ? 1 : 0;
            EXPECT_EQ(IsLeadByte(codePage, byte), pairs)
                << "code page " << codePage << " byte 0x" << std::hex << b;
        }
        // The decoder is there: a page it did not know would pair nothing.
        EXPECT_GE(leads, 60) << "code page " << codePage;
    }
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
