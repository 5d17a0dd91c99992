#include "crypto/siphash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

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

// SipHash-2-4 as the paper writes it, one byte at a time: the oracle of the word loads.
std::uint64_t BytewiseSipHash24(const unsigned char key[16], const unsigned char* message,
                                std::size_t length) {
    const auto load = [](const unsigned char* bytes) {
        std::uint64_t value = 0;
        for (int i = 7; i >= 0; --i) {
            value = (value << 8) | bytes[i];
        }
        return value;
    };
    const auto rotl = [](std::uint64_t value, unsigned steps) {
        return (value << steps) | (value >> (64 - steps));
    };
    std::uint64_t v0 = load(key) ^ 0x736f6d6570736575ull;
    std::uint64_t v1 = load(key + 8) ^ 0x646f72616e646f6dull;
    std::uint64_t v2 = load(key) ^ 0x6c7967656e657261ull;
    std::uint64_t v3 = load(key + 8) ^ 0x7465646279746573ull;
    const auto round = [&] {
        v0 += v1;
        v1 = rotl(v1, 13) ^ v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16) ^ v2;
        v0 += v3;
        v3 = rotl(v3, 21) ^ v0;
        v2 += v1;
        v1 = rotl(v1, 17) ^ v2;
        v2 = rotl(v2, 32);
    };
    std::vector<unsigned char> padded(message, message + length);
    padded.resize(length / 8 * 8 + 8, 0);
    padded.back() = static_cast<unsigned char>(length);
    for (std::size_t offset = 0; offset < padded.size(); offset += 8) {
        const std::uint64_t word = load(padded.data() + offset);
        v3 ^= word;
        round();
        round();
        v0 ^= word;
    }
    v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i) {
        round();
    }
    return v0 ^ v1 ^ v2 ^ v3;
}

// Every length up to eight words, at every alignment, in a buffer of exactly that many bytes:
// the word loads read only the message (AddressSanitizer sees any byte past it) and give the
// byte-wise hash.
TEST(SipHashTest, WordLoadsGiveTheBytewiseHashAtEveryLengthAndAlignment) {
    unsigned char key[16];
    for (int i = 0; i < 16; ++i) {
        key[i] = static_cast<unsigned char>(0xF0 - 7 * i);
    }
    for (std::size_t length = 0; length <= 64; ++length) {
        for (std::size_t alignment = 0; alignment < 8; ++alignment) {
            std::vector<unsigned char> buffer(alignment + length);
            for (std::size_t i = 0; i < buffer.size(); ++i) {
                buffer[i] = static_cast<unsigned char>(i * 37 + length);
            }
            const unsigned char* message = buffer.data() + alignment;
            EXPECT_EQ(crypto::SipHash24(key, message, length),
                      BytewiseSipHash24(key, message, length))
                << "length " << length << ", alignment " << alignment;
        }
    }
}

}  // namespace
