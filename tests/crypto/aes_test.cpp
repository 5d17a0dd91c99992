#include "crypto/aes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "crypto/hex.h"
#include "support/testsupport.h"

using cryptotest::Bytes;
using cryptotest::FromHex;
using cryptotest::ToHex;

namespace {

struct BlockVector {
    const char* name;
    const char* key;
    const char* cipher;
};

// FIPS-197 Appendix C.1 to C.3: one plain text under 128-, 192- and 256-bit keys.
const char kFipsPlain[] = "00112233445566778899aabbccddeeff";
const BlockVector kFipsVectors[] = {
    {"C.1 AES-128", "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"C.2 AES-192", "000102030405060708090a0b0c0d0e0f1011121314151617",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"C.3 AES-256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "8ea2b7ca516745bfeafc49904b496089"},
};

AesContext ZeroContext() {
    AesContext context;
    std::memset(&context, 0, sizeof context);
    return context;
}

// Declared first so that it makes the process's first key setups: the tables are built once,
// however many threads set a key at the same time.
TEST(AesBlockTest, ConcurrentFirstKeySetupsAgree) {
    const Bytes key = FromHex(kFipsVectors[0].key);
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (std::string& result : results) {
        threads.emplace_back([&key, &result] {
            AesContext context = ZeroContext();
            AesSetEncryptKey(key.data(), 16, &context);
            Bytes block = FromHex(kFipsPlain);
            AesEncryptBlock(&context.keySchedule, block.data());
            result = ToHex(block);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::string& result : results) {
        EXPECT_EQ(kFipsVectors[0].cipher, result);
    }
}

TEST(AesBlockTest, FipsVectorsEncryptAndDecrypt) {
    for (const BlockVector& vector : kFipsVectors) {
        SCOPED_TRACE(vector.name);
        const Bytes key = FromHex(vector.key);
        Bytes block = FromHex(kFipsPlain);

        AesContext context = ZeroContext();
        ASSERT_EQ(AesOk, AesSetEncryptKey(key.data(), static_cast<unsigned>(key.size()), &context));
        EXPECT_EQ(static_cast<int>(key.size() / 4), context.keySchedule.nk);
        AesEncryptBlock(&context.keySchedule, block.data());
        EXPECT_EQ(vector.cipher, ToHex(block));

        ASSERT_EQ(AesOk, AesSetDecryptKey(key.data(), static_cast<unsigned>(key.size()), &context));
        AesDecryptBlock(&context.keySchedule, block.data());
        EXPECT_EQ(kFipsPlain, ToHex(block));
    }
}

// The last expanded word of each FIPS-197 Appendix A example, written as its bytes.
TEST(AesBlockTest, KeyExpansionMatchesFipsAppendixA) {
    const struct {
        const char* key;
        int lastRoundKeyWord;
        const char* word;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", 43, "b6630ca6"},
        {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", 51, "01002202"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 59, "706c631e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const Bytes key = FromHex(c.key);
        AesContext context = ZeroContext();
        ASSERT_EQ(AesOk, AesSetEncryptKey(key.data(), static_cast<unsigned>(key.size()), &context));
        unsigned char bytes[4];
        const std::uint32_t word = context.keySchedule.words[c.lastRoundKeyWord];
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<unsigned char>(word >> (8 * i));
        }
        EXPECT_EQ(c.word, ToHex(bytes, 4));
    }
}

// The 256-bit expansion runs seven whole steps: words 60 to 63 are written too, although the
// cipher uses only 60 round-key words.
TEST(AesBlockTest, Aes256ExpansionWritesAllSixtyFourWords) {
    const Bytes key = FromHex(kFipsVectors[2].key);
    AesContext context = ZeroContext();
    ASSERT_EQ(AesOk, AesSetEncryptKey(key.data(), 32, &context));
    const std::uint32_t* words = context.keySchedule.words;
    for (int i = 61; i < 64; ++i) {
        EXPECT_EQ(words[i - 8] ^ words[i - 1], words[i]) << "word " << i;
    }
    EXPECT_NE(0u, words[60] | words[61] | words[62] | words[63]);
}

TEST(AesBlockTest, DecryptionScheduleEndsWithTheKey) {
    const Bytes key = FromHex(kFipsVectors[0].key);
    AesContext context = ZeroContext();
    ASSERT_EQ(AesOk, AesSetDecryptKey(key.data(), 16, &context));
    unsigned char tail[16];
    for (int i = 0; i < 16; ++i) {
        tail[i] =
            static_cast<unsigned char>(context.keySchedule.words[40 + i / 4] >> (8 * (i % 4)));
    }
    EXPECT_EQ(0, std::memcmp(tail, key.data(), 16));
}

TEST(AesBlockTest, BadKeyLengthsLeaveTheContextAlone) {
    const Bytes key = FromHex(kFipsVectors[0].key);
    unsigned char longKey[128] = {};
    AesContext context = ZeroContext();
    ASSERT_EQ(AesOk, AesSetEncryptKey(key.data(), 16, &context));
    AesContext before = context;
    for (unsigned length : {0u, 1u, 15u, 17u, 20u, 23u, 25u, 31u, 33u, 64u, 128u}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(AesErrKeyLength, AesSetEncryptKey(longKey, length, &context));
        EXPECT_EQ(AesErrKeyLength, AesSetDecryptKey(longKey, length, &context));
        EXPECT_EQ(0, std::memcmp(&before, &context, sizeof context));
    }
    Bytes block = FromHex(kFipsPlain);
    AesEncryptBlock(&context.keySchedule, block.data());
    EXPECT_EQ(kFipsVectors[0].cipher, ToHex(block));
}

TEST(AesBlockTest, RoundTripsForEveryKeySizeAndRekeying) {
    unsigned char key[32];
    for (int i = 0; i < 32; ++i) {
        key[i] = static_cast<unsigned char>(0xA5 ^ (i * 37));
    }
    for (unsigned keyBytes : {16u, 24u, 32u}) {
        SCOPED_TRACE(keyBytes);
        AesContext enc = ZeroContext();
        AesContext dec = ZeroContext();
        // A schedule set over an earlier one equals a schedule set on a fresh context.
        ASSERT_EQ(AesOk, AesSetEncryptKey(key, 32, &enc));
        ASSERT_EQ(AesOk, AesSetEncryptKey(key, keyBytes, &enc));
        ASSERT_EQ(AesOk, AesSetDecryptKey(key, keyBytes, &dec));
        AesContext fresh = ZeroContext();
        ASSERT_EQ(AesOk, AesSetEncryptKey(key, keyBytes, &fresh));
        EXPECT_EQ(0, std::memcmp(&fresh.keySchedule.words, &enc.keySchedule.words,
                                 4 * (keyBytes / 4 + 7) * sizeof(std::uint32_t)));

        unsigned char block[16];
        for (int round = 0; round < 64; ++round) {
            for (int i = 0; i < 16; ++i) {
                block[i] = static_cast<unsigned char>(round * 16 + i);
            }
            unsigned char original[16];
            std::memcpy(original, block, 16);
            AesEncryptBlock(&enc.keySchedule, block);
            EXPECT_NE(0, std::memcmp(original, block, 16));
            AesDecryptBlock(&dec.keySchedule, block);
            EXPECT_EQ(0, std::memcmp(original, block, 16));
        }
    }
}

#ifndef NDEBUG
TEST(AesBlockTest, UnkeyedScheduleIsAssertedAndGivesNoPlainText) {
    testsupport::AssertionRecorder recorder;
    AesKeySchedule schedule;
    std::memset(&schedule, 0, sizeof schedule);
    Bytes block = FromHex(kFipsPlain);
    AesEncryptBlock(&schedule, block.data());
    EXPECT_EQ(std::string(32, '0'), ToHex(block));
    block = FromHex(kFipsPlain);
    AesDecryptBlock(&schedule, block.data());
    EXPECT_EQ(std::string(32, '0'), ToHex(block));
    ASSERT_EQ(2u, recorder.Assertions().size());
    EXPECT_EQ("false", recorder.Assertions()[0].expression);
}
#endif

}  // namespace
