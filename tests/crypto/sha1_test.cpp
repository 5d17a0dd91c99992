#include "crypto/sha1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crypto/hex.h"
#include "support/testsupport.h"

using cryptotest::ToHex;

namespace {

std::string DigestOf(const std::string& message) {
    unsigned char digest[20];
    Sha1Digest(message.data(), static_cast<int>(message.size()), digest);
    return ToHex(digest, sizeof digest);
}

TEST(Sha1Test, KnownDigests) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        // FIPS 180 examples.
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        // Lengths around the padding boundary; 56 to 63 remaining bytes need another block.
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b"},
        {std::string(120, 'a'), "f34c1488385346a55709ba056ddd08280dd4c6d6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(c.digest, DigestOf(c.message));
    }
}

TEST(Sha1Test, ReadsTheDataAtAnyAlignment) {
    const std::string padded = "x" + std::string(100, 'a');
    unsigned char digest[20];
    Sha1Digest(padded.data() + 1, 65, digest);
    EXPECT_EQ("11655326c708d70319be2610e8a57d9a5b959d3b", ToHex(digest, sizeof digest));
}

#ifndef NDEBUG
TEST(Sha1Test, NegativeLengthIsAssertedAndGivesNoDigest) {
    testsupport::AssertionRecorder recorder;
    unsigned char digest[20];
    std::memset(digest, 0xAA, sizeof digest);
    Sha1Digest("abc", -1, digest);
    EXPECT_EQ(std::string(40, '0'), ToHex(digest, sizeof digest));
    ASSERT_EQ(1u, recorder.Assertions().size());
    EXPECT_EQ("false", recorder.Assertions()[0].expression);
}
#endif

}  // namespace
