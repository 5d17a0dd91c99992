#include "crypto/siphash.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The reference key 00 01 … 0f over the messages 00 01 … (length - 1), from the SipHash paper
// (its appendix: length 15) and the reference implementation's vectors.
TEST(SipHashTest, ReferenceVectors) {
    unsigned char key[16];
    unsigned char message[64];
    for (int i = 0; i < 16; ++i) {
        key[i] = static_cast<unsigned char>(i);
    }
    for (int i = 0; i < 64; ++i) {
        message[i] = static_cast<unsigned char>(i);
    }
    const struct {
        std::size_t length;
        std::uint64_t hash;
    } cases[] = {
        {0, 0x726fdb47dd0e0e31ull}, {1, 0x74f839c593dc67fdull},  {2, 0x0d6c8009d9a94f5aull},
        {3, 0x85676696d7fb7e2dull}, {15, 0xa129ca6149be45e5ull},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(crypto::SipHash24(key, message, c.length), c.hash) << "length " << c.length;
    }
}

}  // namespace
