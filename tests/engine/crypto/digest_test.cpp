// Digests through the engine's helpers: the MD5 (RFC 1321) and SHA-256 (FIPS 180-2) test vectors.
#include "engine/crypto/Digest.h"

#include <gtest/gtest.h>

#include <string>

// Every text is hashed twice, in one call and in small pieces, and both ways must give the same
// uppercase hex: how the input is cut up must not matter.
TEST(Md5, MatchesTheStandardVectorsOneShotAndStreamed) {
    struct Case {
        const char* Text;
        const char* Hex;
    };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(engine::Md5::HexOf(std::string_view(c.Text)), c.Hex);
        engine::Md5 streamed;
        const std::string text = c.Text;
        // Seven does not divide MD5's 64-byte block, so the 80-digit text has a piece running from
        // byte 63 to 69 across the block edge; it goes in as eleven pieces of 7 and one of 3. For
        // the empty text the loop never runs, and the digest is finished without an Update.
        for (std::size_t i = 0; i < text.size(); i += 7) {
            streamed.Update(text.data() + i, std::min<std::size_t>(7, text.size() - i));
        }
        EXPECT_EQ(streamed.FinalHex(), c.Hex);
        EXPECT_EQ(streamed.FinalHex(), "");  // a finished digest cannot be read twice
    }
}

TEST(Sha256, MatchesTheStandardVectors) {
    // FIPS 180-2 examples.
    EXPECT_EQ(engine::Sha256::HexOf(""),
              "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
    EXPECT_EQ(engine::Sha256::HexOf("abc"),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    // These 56 bytes, with one padding byte and the 8-byte length, come to 65, so the padding
    // spills into a second block.
    EXPECT_EQ(engine::Sha256::HexOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1");
}
