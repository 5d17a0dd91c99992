#include "crypto/aesmodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "crypto/hex.h"

using cryptotest::Bytes;
using cryptotest::FromHex;
using cryptotest::ToHex;

namespace {

// NIST SP 800-38A, Appendix F: one key, IV and four-block plain text for every mode.
const char kKey[] = "2b7e151628aed2a6abf7158809cf4f3c";
const char kIv[] = "000102030405060708090a0b0c0d0e0f";
const char kPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

enum class Direction { Encrypt, Decrypt };

struct Pass {
    int result = AesOk;  // the first non-zero result, else 0
    std::vector<unsigned> updateLengths;
    unsigned finalLength = 0;
    Bytes out;
};

bool UsesForwardCipherOnly(int mode) {
    return mode == AesModeOfb || mode == AesModeCfb;
}

AesContext KeyedContext(Direction direction, int mode, int padding) {
    AesContext context;
    std::memset(&context, 0, sizeof context);
    const Bytes iv = FromHex(kIv);
    AesInitContext(mode, padding, iv.data(), &context);
    const Bytes key = FromHex(kKey);
    if (direction == Direction::Encrypt || UsesForwardCipherOnly(mode)) {
        EXPECT_EQ(AesOk, AesSetEncryptKey(key.data(), 16, &context));
    } else {
        EXPECT_EQ(AesOk, AesSetDecryptKey(key.data(), 16, &context));
    }
    return context;
}

// One pass over input, fed in the given pieces (the rest after them as one more piece).
Pass RunPass(Direction direction, int mode, int padding, const Bytes& input,
             const std::vector<unsigned>& pieces = {}) {
    AesContext context = KeyedContext(direction, mode, padding);
    const bool bEncrypt = direction == Direction::Encrypt;
    EXPECT_EQ(AesOk, bEncrypt ? AesEncryptReset(&context) : AesDecryptReset(&context));
    Pass pass;
    pass.out.resize(input.size() + 32);
    unsigned nOut = 0;
    std::size_t offset = 0;
    std::vector<unsigned> lengths = pieces;
    unsigned nInPieces = 0;
    for (unsigned length : pieces) {
        nInPieces += length;
    }
    lengths.push_back(static_cast<unsigned>(input.size()) - nInPieces);
    for (unsigned length : lengths) {
        unsigned nWritten = 0;
        const int result = bEncrypt ? AesEncryptUpdate(&context, input.data() + offset, length,
                                                       pass.out.data() + nOut, &nWritten)
                                    : AesDecryptUpdate(&context, input.data() + offset, length,
                                                       pass.out.data() + nOut, &nWritten);
        if (result != AesOk) {
            pass.result = result;
            return pass;
        }
        pass.updateLengths.push_back(nWritten);
        nOut += nWritten;
        offset += length;
    }
    const int result = bEncrypt
                           ? AesEncryptFinal(&context, pass.out.data() + nOut, &pass.finalLength)
                           : AesDecryptFinal(&context, pass.out.data() + nOut, &pass.finalLength);
    if (result != AesOk) {
        pass.result = result;
        pass.finalLength = 0;
    }
    pass.out.resize(nOut + pass.finalLength);
    return pass;
}

Bytes Repeat(unsigned char value, std::size_t count) {
    return Bytes(count, value);
}

Bytes Counting(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    return bytes;
}

TEST(AesModesTest, Sp80038AVectors) {
    const struct {
        const char* name;
        int mode;
        const char* cipher;
    } vectors[] = {
        {"F.1.1 ECB", AesModeEcb,
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
         "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4"},
        {"F.2.1 CBC", AesModeCbc,
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"F.3.13 CFB128", AesModeCfb,
         "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
         "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6"},
        {"F.4.1 OFB", AesModeOfb,
         "3b3fd92eb72dad20333449f8e83cfb4a7789508d16918f03f53c52dac54ed825"
         "9740051e9c5fecf64344f7a82260edcc304c6528f659c77866a510d9c1d6ae5e"},
    };
    for (const auto& vector : vectors) {
        SCOPED_TRACE(vector.name);
        const Pass encrypted =
            RunPass(Direction::Encrypt, vector.mode, AesPaddingNone, FromHex(kPlain));
        ASSERT_EQ(AesOk, encrypted.result);
        EXPECT_EQ(std::vector<unsigned>{64}, encrypted.updateLengths);
        EXPECT_EQ(0u, encrypted.finalLength);
        EXPECT_EQ(vector.cipher, ToHex(encrypted.out));

        const Pass decrypted =
            RunPass(Direction::Decrypt, vector.mode, AesPaddingNone, FromHex(vector.cipher));
        ASSERT_EQ(AesOk, decrypted.result);
        EXPECT_EQ(std::vector<unsigned>{48}, decrypted.updateLengths);
        EXPECT_EQ(16u, decrypted.finalLength);
        EXPECT_EQ(kPlain, ToHex(decrypted.out));
    }
}

TEST(AesModesTest, PiecesGiveTheSameBytesAsOneCall) {
    const Bytes plain = Counting(36);
    const std::vector<std::vector<unsigned>> splits = {
        {1, 15, 16}, {0, 0, 7}, {15, 1}, {16, 16}, {17}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {36}};
    for (int mode : {AesModeEcb, AesModeCbc, AesModeOfb, AesModeCfb}) {
        SCOPED_TRACE(mode);
        const Pass whole = RunPass(Direction::Encrypt, mode, AesPaddingPkcs7, plain);
        ASSERT_EQ(AesOk, whole.result);
        for (const auto& split : splits) {
            SCOPED_TRACE(::testing::PrintToString(split));
            const Pass encrypted = RunPass(Direction::Encrypt, mode, AesPaddingPkcs7, plain, split);
            ASSERT_EQ(AesOk, encrypted.result);
            EXPECT_EQ(whole.out, encrypted.out);
            const Pass decrypted =
                RunPass(Direction::Decrypt, mode, AesPaddingPkcs7, whole.out, split);
            ASSERT_EQ(AesOk, decrypted.result);
            EXPECT_EQ(plain, decrypted.out);
        }
    }
}

TEST(AesModesTest, Pkcs7CountsForEcbAndCbc) {
    const struct {
        std::size_t plainLength;
        unsigned encryptUpdate, encryptFinal, decryptUpdate, decryptFinal;
    } cases[] = {
        {0, 0, 16, 0, 0},                          // an empty text still gains one block of padding
        {15, 0, 16, 0, 15},  {16, 16, 16, 16, 0},  // a block-aligned text gains a whole block
        {20, 16, 16, 16, 4}, {33, 32, 16, 32, 1},
    };
    for (int mode : {AesModeEcb, AesModeCbc}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", " << c.plainLength);
            const Bytes plain = Counting(c.plainLength);
            const Pass encrypted = RunPass(Direction::Encrypt, mode, AesPaddingPkcs7, plain);
            ASSERT_EQ(AesOk, encrypted.result);
            EXPECT_EQ(std::vector<unsigned>{c.encryptUpdate}, encrypted.updateLengths);
            EXPECT_EQ(c.encryptFinal, encrypted.finalLength);
            const Pass decrypted =
                RunPass(Direction::Decrypt, mode, AesPaddingPkcs7, encrypted.out);
            ASSERT_EQ(AesOk, decrypted.result);
            EXPECT_EQ(std::vector<unsigned>{c.decryptUpdate}, decrypted.updateLengths);
            EXPECT_EQ(c.decryptFinal, decrypted.finalLength);
            EXPECT_EQ(plain, decrypted.out);
        }
    }
}

TEST(AesModesTest, Pkcs7OfNothingIsTheBlockOfSixteenPadBytes) {
    const Pass padded = RunPass(Direction::Encrypt, AesModeEcb, AesPaddingPkcs7, Bytes());
    const Pass explicitBlock =
        RunPass(Direction::Encrypt, AesModeEcb, AesPaddingNone, Repeat(0x10, 16));
    ASSERT_EQ(AesOk, padded.result);
    EXPECT_EQ(explicitBlock.out, padded.out);
}

TEST(AesModesTest, DecryptionFailures) {
    // Last plain blocks produced with padding none, then decrypted with PKCS#7.
    const struct {
        const char* name;
        Bytes lastPlainBlock;
        int result;
        unsigned finalLength;
    } cases[] = {
        {"sixteen pad bytes", Repeat(0x10, 16), AesOk, 0},
        {"ends in 0x00", Repeat(0x00, 16), AesErrPadding, 0},
        {"ends in 0x11", Repeat(0x11, 16), AesErrPadding, 0},
        {"ends in 03 02", FromHex("01010101010101010101010101010302"), AesErrPadding, 0},
        {"ends in 02 02", FromHex("01010101010101010101010101010202"), AesOk, 14},
    };
    for (int mode : {AesModeEcb, AesModeCbc}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", " << c.name);
            Bytes plain = Counting(16);
            plain.insert(plain.end(), c.lastPlainBlock.begin(), c.lastPlainBlock.end());
            const Pass encrypted = RunPass(Direction::Encrypt, mode, AesPaddingNone, plain);
            ASSERT_EQ(AesOk, encrypted.result);
            const Pass decrypted =
                RunPass(Direction::Decrypt, mode, AesPaddingPkcs7, encrypted.out);
            EXPECT_EQ(c.result, decrypted.result);
            EXPECT_EQ(c.finalLength, decrypted.finalLength);
        }

        SCOPED_TRACE(mode);
        const Pass empty = RunPass(Direction::Decrypt, mode, AesPaddingPkcs7, Bytes());
        EXPECT_EQ(AesOk, empty.result);
        EXPECT_EQ(std::vector<unsigned>{0}, empty.updateLengths);
        EXPECT_EQ(0u, empty.finalLength);

        const Pass partial = RunPass(Direction::Decrypt, mode, AesPaddingPkcs7, Counting(20));
        EXPECT_EQ(std::vector<unsigned>{16}, partial.updateLengths);
        EXPECT_EQ(AesErrCipherLength, partial.result);

        const Pass unknownPadding = RunPass(Direction::Decrypt, mode, 3, Counting(32));
        EXPECT_EQ(AesErrParam, unknownPadding.result);
    }
}

TEST(AesModesTest, EncryptionFailures) {
    for (int mode : {AesModeEcb, AesModeCbc}) {
        SCOPED_TRACE(mode);
        const Pass partial = RunPass(Direction::Encrypt, mode, AesPaddingNone, Counting(20));
        EXPECT_EQ(std::vector<unsigned>{16}, partial.updateLengths);
        EXPECT_EQ(AesErrPartialBlock, partial.result);
        EXPECT_EQ(AesErrParam, RunPass(Direction::Encrypt, mode, 3, Counting(20)).result);
        EXPECT_EQ(AesErrParam, RunPass(Direction::Encrypt, mode, 3, Bytes()).result);
    }
}

TEST(AesModesTest, UnknownModeIsRejectedByEveryUpdateAndFinal) {
    AesContext context = KeyedContext(Direction::Encrypt, 5, AesPaddingPkcs7);
    const Bytes input = Counting(32);
    unsigned char out[64];
    unsigned nOut = 0;
    EXPECT_EQ(AesOk, AesEncryptReset(&context));
    EXPECT_EQ(AesOk, AesDecryptReset(&context));
    for (unsigned length : {0u, 5u, 32u}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(AesErrParam, AesEncryptUpdate(&context, input.data(), length, out, &nOut));
        EXPECT_EQ(AesErrParam, AesDecryptUpdate(&context, input.data(), length, out, &nOut));
    }
    EXPECT_EQ(AesErrParam, AesEncryptFinal(&context, out, &nOut));
    EXPECT_EQ(AesErrParam, AesDecryptFinal(&context, out, &nOut));
}

TEST(AesModesTest, SameInputAndOutputAddressIsRejectedOnceBlocksAreDue) {
    for (int mode : {AesModeEcb, AesModeCbc, AesModeOfb, AesModeCfb}) {
        for (Direction direction : {Direction::Encrypt, Direction::Decrypt}) {
            SCOPED_TRACE(::testing::Message()
                         << "mode " << mode << (direction == Direction::Encrypt ? " enc" : " dec"));
            AesContext context = KeyedContext(direction, mode, AesPaddingPkcs7);
            const bool bEncrypt = direction == Direction::Encrypt;
            EXPECT_EQ(AesOk, bEncrypt ? AesEncryptReset(&context) : AesDecryptReset(&context));
            auto update = bEncrypt ? AesEncryptUpdate : AesDecryptUpdate;
            Bytes buffer = Counting(32);
            unsigned nOut = 99;

            const AesContext before = context;
            EXPECT_EQ(AesErrParam, update(&context, buffer.data(), 32, buffer.data(), &nOut));
            EXPECT_EQ(0, std::memcmp(&before, &context, sizeof context));

            // Bytes that are only held back need no output area.
            EXPECT_EQ(AesOk, update(&context, buffer.data(), 10, buffer.data(), &nOut));
            EXPECT_EQ(0u, nOut);
            EXPECT_EQ(10u, context.pendingCount);
        }
    }
}

// The in-place pass gives what a reset, an update and a final into another buffer give: for
// ECB and CBC, with and without padding, over cipher texts of every length up to five blocks
// (well-padded ones and arbitrary bytes), a context used before included. A text of no whole
// number of blocks stays as it was.
TEST(AesModesTest, InPlaceDecryptionIsTheStreamingPass) {
    for (int mode : {AesModeEcb, AesModeCbc}) {
        for (int padding : {int{AesPaddingNone}, int{AesPaddingPkcs7}, 3}) {
            std::vector<Bytes> ciphers;
            for (std::size_t length = 0; length <= 80; ++length) {
                ciphers.push_back(Counting(length));
                ciphers.push_back(
                    RunPass(Direction::Encrypt, mode, AesPaddingPkcs7, Counting(length)).out);
            }
            AesContext context = KeyedContext(Direction::Decrypt, mode, padding);
            for (const Bytes& cipher : ciphers) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << ", padding " << padding
                                                  << ", " << cipher.size() << " bytes");
                const Pass streamed = RunPass(Direction::Decrypt, mode, padding, cipher);
                Bytes data = cipher;
                unsigned nPlain = 99;
                const int result = AesDecryptInPlace(&context, data.data(),
                                                     static_cast<unsigned>(data.size()), &nPlain);
                EXPECT_EQ(streamed.result, result);
                if (result == AesOk) {
                    EXPECT_EQ(streamed.out.size(), nPlain);
                    EXPECT_EQ(streamed.out, Bytes(data.begin(), data.begin() + nPlain));
                } else {
                    EXPECT_EQ(0u, nPlain);
                }
                if (result == AesErrCipherLength) {
                    EXPECT_EQ(cipher, data);
                }
            }
        }
    }
    for (int mode : {AesModeOfb, AesModeCfb}) {
        AesContext context = KeyedContext(Direction::Decrypt, mode, AesPaddingNone);
        Bytes data = Counting(32);
        unsigned nPlain = 99;
        EXPECT_EQ(AesErrParam, AesDecryptInPlace(&context, data.data(), 32, &nPlain)) << mode;
        EXPECT_EQ(0u, nPlain);
        EXPECT_EQ(Counting(32), data);
    }
}

TEST(AesModesTest, StreamModesKeepTheLengthWhateverThePadding) {
    const Bytes plain = Counting(20);
    for (int mode : {AesModeOfb, AesModeCfb}) {
        for (int padding : {int{AesPaddingNone}, int{AesPaddingPkcs7}, 3}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", padding " << padding);
            const Pass encrypted = RunPass(Direction::Encrypt, mode, padding, plain);
            ASSERT_EQ(AesOk, encrypted.result);
            EXPECT_EQ(20u, encrypted.out.size());
            const Pass decrypted = RunPass(Direction::Decrypt, mode, padding, encrypted.out);
            ASSERT_EQ(AesOk, decrypted.result);
            EXPECT_EQ(plain, decrypted.out);
        }
    }
}

TEST(AesModesTest, PadAndUnpadBlock) {
    unsigned char block[16];
    std::memset(block, 0xEE, sizeof block);
    EXPECT_EQ(0u, AesPadBlock(block, 0, 16, AesPaddingNone));
    EXPECT_EQ(static_cast<unsigned>(AesErrPartialBlock), AesPadBlock(block, 5, 16, AesPaddingNone));
    EXPECT_EQ(static_cast<unsigned>(AesErrParam), AesPadBlock(block, 5, 16, 3));
    EXPECT_EQ(11u, AesPadBlock(block, 5, 16, AesPaddingPkcs7));
    EXPECT_EQ("eeeeeeeeee0b0b0b0b0b0b0b0b0b0b0b", ToHex(block, 16));
    EXPECT_EQ(16u, AesPadBlock(block, 0, 16, AesPaddingPkcs7));
    EXPECT_EQ(ToHex(Repeat(0x10, 16)), ToHex(block, 16));

    const struct {
        const char* block;
        int padding;
        unsigned result;
    } unpadCases[] = {
        {"000102030405060708090a0b0c0d0e01", AesPaddingPkcs7, 1},
        {"10101010101010101010101010101010", AesPaddingPkcs7, 16},
        {"00000000000000000000000000000000", AesPaddingPkcs7, AesErrPadding},
        {"11111111111111111111111111111111", AesPaddingPkcs7, AesErrPadding},
        {"0f101010101010101010101010101010", AesPaddingPkcs7, AesErrPadding},
        {"00000000000000000000000000000000", AesPaddingNone, 0},
        {"10101010101010101010101010101010", 3, AesErrParam},
    };
    for (const auto& c : unpadCases) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(c.result, AesUnpadBlock(FromHex(c.block).data(), 16, c.padding));
    }
}

}  // namespace
