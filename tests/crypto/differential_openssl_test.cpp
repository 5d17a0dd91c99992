// Differential tests: every piece of the crypto code against OpenSSL on random keys, IVs,
// lengths and update splits.
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crypto/aes.h"
#include "crypto/aesengine.h"
#include "crypto/aesenginerun.h"
#include "crypto/aesmodes.h"
#include "crypto/base64.h"
#include "crypto/md5.h"
#include "crypto/payloadcipher.h"
#include "crypto/sha1.h"
#include "crypto/siphash.h"

namespace {

using Bytes = std::vector<unsigned char>;

class Random {
public:
    unsigned Below(unsigned bound) {
        return std::uniform_int_distribution<unsigned>(0, bound - 1)(m_engine);
    }
    Bytes Fill(std::size_t count) {
        Bytes bytes(count);
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(Below(256));
        }
        return bytes;
    }
    // Ascending split points within [0, size].
    std::vector<std::size_t> Splits(std::size_t size) {
        std::vector<std::size_t> splits;
        std::size_t offset = 0;
        while (offset < size && Below(4) != 0) {
            offset += Below(static_cast<unsigned>(size - offset) + 1);
            splits.push_back(offset);
        }
        return splits;
    }

private:
    std::mt19937 m_engine{20261222};
};

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

const EVP_CIPHER* OpenSslCipher(int mode, std::size_t keyBytes) {
    switch (mode) {
        case AesModeEcb:
            return keyBytes == 16   ? EVP_aes_128_ecb()
                   : keyBytes == 24 ? EVP_aes_192_ecb()
                                    : EVP_aes_256_ecb();
        case AesModeCbc:
            return keyBytes == 16   ? EVP_aes_128_cbc()
                   : keyBytes == 24 ? EVP_aes_192_cbc()
                                    : EVP_aes_256_cbc();
        case AesModeOfb:
            return keyBytes == 16   ? EVP_aes_128_ofb()
                   : keyBytes == 24 ? EVP_aes_192_ofb()
                                    : EVP_aes_256_ofb();
        default:
            return keyBytes == 16   ? EVP_aes_128_cfb128()
                   : keyBytes == 24 ? EVP_aes_192_cfb128()
                                    : EVP_aes_256_cfb128();
    }
}

Bytes OpenSslEncrypt(int mode, bool bPkcs7, const Bytes& key, const Bytes& iv, const Bytes& plain) {
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> context(EVP_CIPHER_CTX_new());
    EXPECT_EQ(1, EVP_EncryptInit_ex(context.get(), OpenSslCipher(mode, key.size()), nullptr,
                                    key.data(), iv.data()));
    EVP_CIPHER_CTX_set_padding(context.get(), bPkcs7 ? 1 : 0);
    Bytes cipher(plain.size() + 16);
    int nUpdate = 0;
    int nFinal = 0;
    EXPECT_EQ(1, EVP_EncryptUpdate(context.get(), cipher.data(), &nUpdate, plain.data(),
                                   static_cast<int>(plain.size())));
    EXPECT_EQ(1, EVP_EncryptFinal_ex(context.get(), cipher.data() + nUpdate, &nFinal));
    cipher.resize(static_cast<std::size_t>(nUpdate + nFinal));
    return cipher;
}

// One pass of ours, fed at the split points; sets *result to the first non-zero result.
Bytes OurPass(bool bEncrypt, int mode, int padding, const Bytes& key, const Bytes& iv,
              const Bytes& input, const std::vector<std::size_t>& splits, int* result) {
    AesContext context;
    std::memset(&context, 0, sizeof context);
    AesInitContext(mode, padding, iv.data(), &context);
    const unsigned nKey = static_cast<unsigned>(key.size());
    const bool bForwardKey = bEncrypt || mode == AesModeOfb || mode == AesModeCfb;
    *result = bForwardKey ? AesSetEncryptKey(key.data(), nKey, &context)
                          : AesSetDecryptKey(key.data(), nKey, &context);
    bEncrypt ? AesEncryptReset(&context) : AesDecryptReset(&context);
    Bytes out(input.size() + 16);
    unsigned nOut = 0;
    std::size_t offset = 0;
    std::vector<std::size_t> ends = splits;
    ends.push_back(input.size());
    for (std::size_t end : ends) {
        unsigned nWritten = 0;
        const unsigned nIn = static_cast<unsigned>(end - offset);
        const int updateResult = bEncrypt ? AesEncryptUpdate(&context, input.data() + offset, nIn,
                                                             out.data() + nOut, &nWritten)
                                          : AesDecryptUpdate(&context, input.data() + offset, nIn,
                                                             out.data() + nOut, &nWritten);
        if (*result == AesOk) {
            *result = updateResult;
        }
        nOut += nWritten;
        offset = end;
    }
    unsigned nFinal = 0;
    const int finalResult = bEncrypt ? AesEncryptFinal(&context, out.data() + nOut, &nFinal)
                                     : AesDecryptFinal(&context, out.data() + nOut, &nFinal);
    if (*result == AesOk) {
        *result = finalResult;
    }
    out.resize(nOut + nFinal);
    return out;
}

// A pass of a mode with a random key of each size, IV and text of up to maxLength bytes (whole
// blocks where the mode pads nothing), and what OpenSSL makes of it.
struct AesCase {
    int mode;
    int padding;
    Bytes key;
    Bytes iv;
    Bytes plain;
    Bytes expected;

    std::string Describe() const {
        return "mode " + std::to_string(mode) + ", key " + std::to_string(key.size()) + ", pkcs7 " +
               std::to_string(padding == AesPaddingPkcs7) + ", length " +
               std::to_string(plain.size());
    }
};

AesCase RandomAesCase(Random* random, int mode, unsigned maxLength) {
    const std::size_t keyBytes = 16 + 8 * random->Below(3);
    const bool bBlockMode = mode == AesModeEcb || mode == AesModeCbc;
    const bool bPkcs7 = bBlockMode && random->Below(2) == 1;
    std::size_t length = random->Below(maxLength);
    if (bBlockMode && !bPkcs7) {
        length -= length % 16;
    }
    AesCase c = {mode,
                 bPkcs7 ? AesPaddingPkcs7 : AesPaddingNone,
                 random->Fill(keyBytes),
                 random->Fill(16),
                 random->Fill(length),
                 {}};
    c.expected = OpenSslEncrypt(mode, bPkcs7, c.key, c.iv, c.plain);
    return c;
}

TEST(CryptoOpenSslTest, AesModesMatchEvp) {
    Random random;
    const int modes[] = {AesModeEcb, AesModeCbc, AesModeOfb, AesModeCfb};
    for (int round = 0; round < 400; ++round) {
        const AesCase c = RandomAesCase(&random, modes[random.Below(4)], 200);
        SCOPED_TRACE(c.Describe());
        const auto& [mode, padding, key, iv, plain, expected] = c;
        int result = AesOk;
        const Bytes cipher =
            OurPass(true, mode, padding, key, iv, plain, random.Splits(plain.size()), &result);
        ASSERT_EQ(AesOk, result);
        EXPECT_EQ(expected, cipher);

        const Bytes decrypted = OurPass(false, mode, padding, key, iv, expected,
                                        random.Splits(expected.size()), &result);
        ASSERT_EQ(AesOk, result);
        EXPECT_EQ(plain, decrypted);
    }
}

// Both of our engines against EVP in one run, with runs long enough for every grouping of
// parallel blocks; where the processor has no AES instructions both runs are portable.
TEST(CryptoOpenSslTest, AesEnginesMatchEvpAndEachOther) {
    Random random;
    const int modes[] = {AesModeEcb, AesModeCbc, AesModeOfb, AesModeCfb};
    for (int round = 0; round < 300; ++round) {
        const AesCase c = RandomAesCase(&random, modes[round % 4], 3000);
        SCOPED_TRACE(c.Describe());
        const auto& [mode, padding, key, iv, plain, expected] = c;
        const std::vector<std::size_t> plainSplits = random.Splits(plain.size());
        const std::vector<std::size_t> cipherSplits = random.Splits(expected.size());
        for (bool bPortable : {false, true}) {
            SCOPED_TRACE(bPortable ? "portable" : "default");
            cryptotest::ScopedAesEngine engine(bPortable);
            int result = AesOk;
            EXPECT_EQ(expected, OurPass(true, mode, padding, key, iv, plain, plainSplits, &result));
            EXPECT_EQ(AesOk, result);
            EXPECT_EQ(plain,
                      OurPass(false, mode, padding, key, iv, expected, cipherSplits, &result));
            EXPECT_EQ(AesOk, result);
        }
    }
}

TEST(CryptoOpenSslTest, DigestsMatchEvp) {
    Random random;
    for (int round = 0; round < 300; ++round) {
        const std::size_t length = round < 10 ? random.Below(100000) : random.Below(300);
        const Bytes message = random.Fill(length);
        SCOPED_TRACE(length);
        unsigned char expected[EVP_MAX_MD_SIZE];
        unsigned nExpected = 0;

        ASSERT_EQ(1, EVP_Digest(message.data(), length, expected, &nExpected, EVP_md5(), nullptr));
        MD5 md5;
        std::size_t offset = 0;
        std::vector<std::size_t> ends = random.Splits(length);
        ends.push_back(length);
        for (std::size_t end : ends) {
            md5.Update(reinterpret_cast<const char*>(message.data()) + offset,
                       static_cast<unsigned>(end - offset));
            offset = end;
        }
        unsigned char md5Digest[16];
        md5.Final(reinterpret_cast<char*>(md5Digest));
        EXPECT_EQ(0, std::memcmp(expected, md5Digest, 16));

        ASSERT_EQ(1, EVP_Digest(message.data(), length, expected, &nExpected, EVP_sha1(), nullptr));
        unsigned char sha1Digest[20];
        Sha1Digest(message.data(), static_cast<int>(length), sha1Digest);
        EXPECT_EQ(0, std::memcmp(expected, sha1Digest, 20));
    }
}

// OpenSSL's SIPHASH MAC with an 8-byte output is SipHash-2-4; its bytes are the little-endian
// number ours returns.
TEST(CryptoOpenSslTest, SipHashMatchesEvpMac) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
    ASSERT_NE(nullptr, mac);
    Random random;
    for (int round = 0; round < 300; ++round) {
        const std::size_t length = random.Below(200);
        const Bytes key = random.Fill(16);
        const Bytes message = random.Fill(length);
        SCOPED_TRACE(length);
        EVP_MAC_CTX* context = EVP_MAC_CTX_new(mac);
        ASSERT_NE(nullptr, context);
        std::size_t nSize = 8;
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &nSize),
                                     OSSL_PARAM_construct_end()};
        unsigned char expected[8];
        std::size_t nExpected = 0;
        const bool isDone = EVP_MAC_init(context, key.data(), key.size(), params) == 1 &&
                            EVP_MAC_update(context, message.data(), length) == 1 &&
                            EVP_MAC_final(context, expected, &nExpected, sizeof expected) == 1;
        EVP_MAC_CTX_free(context);
        ASSERT_TRUE(isDone);
        ASSERT_EQ(8u, nExpected);
        std::uint64_t expectedHash = 0;
        for (int i = 7; i >= 0; --i) {
            expectedHash = (expectedHash << 8) | expected[i];
        }
        EXPECT_EQ(expectedHash, crypto::SipHash24(key.data(), message.data(), length));
    }
    EVP_MAC_free(mac);
}

// Beyond 2^29 bytes the bit count no longer fits 32 bits.
TEST(CryptoOpenSslTest, Sha1OfAMessageBeyond512MiB) {
    const std::size_t length = (std::size_t{1} << 29) + 3;
    // calloc hands out untouched zero pages, so the message costs little memory.
    const std::unique_ptr<unsigned char, decltype(&std::free)> message(
        static_cast<unsigned char*>(std::calloc(length, 1)), &std::free);
    ASSERT_NE(nullptr, message);
    unsigned char expected[EVP_MAX_MD_SIZE];
    unsigned nExpected = 0;
    ASSERT_EQ(1, EVP_Digest(message.get(), length, expected, &nExpected, EVP_sha1(), nullptr));
    unsigned char digest[20];
    Sha1Digest(message.get(), static_cast<int>(length), digest);
    EXPECT_EQ(0, std::memcmp(expected, digest, 20));
}

TEST(CryptoOpenSslTest, Base64MatchesEvpEncodeBlock) {
    Random random;
    for (int round = 0; round < 300; ++round) {
        const Bytes bytes = random.Fill(random.Below(300));
        std::string expected(4 * ((bytes.size() + 2) / 3) + 1, '\0');
        const int nExpected = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&expected[0]),
                                              bytes.data(), static_cast<int>(bytes.size()));
        expected.resize(static_cast<std::size_t>(nExpected));
        const std::string plain(bytes.begin(), bytes.end());
        EXPECT_EQ(expected, Base64EncodeText(plain));
        EXPECT_EQ(plain, Base64DecodeText(expected));
    }
}

// The documented default payload settings, which configuration files written elsewhere use.
TEST(CryptoOpenSslTest, PayloadsMatchEvpUnderTheDefaultSettings) {
    const std::string strKey = "k7Pz-Wq2!mRb8+Lx";
    const std::string strIv = "Hd4$nV9e~Tj3Qy6&";
    const Bytes key(strKey.begin(), strKey.end());
    const Bytes iv(strIv.begin(), strIv.end());
    Random random;
    for (int round = 0; round < 100; ++round) {
        const Bytes plain = random.Fill(random.Below(500));
        const Bytes cipher = OpenSslEncrypt(AesModeCbc, true, key, iv, plain);
        const std::string payload = Base64EncodeText(std::string(cipher.begin(), cipher.end()));
        EXPECT_EQ(std::string(plain.begin(), plain.end()), DecryptText(payload));
        EXPECT_EQ(payload, EncryptText(std::string(plain.begin(), plain.end())));
    }
}

}  // namespace
