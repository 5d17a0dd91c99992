// Every Base64 engine against OpenSSL where the two decoders agree: whole texts of valid
// groups, padding only at their end, in one line or in lines as OpenSSL's encoders write them.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crypto/base64.h"
#include "crypto/base64engine.h"

namespace {

using crypto::Base64Engine;

std::string EvpEncode(const std::string& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int nText = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(nText));
    return text;
}

// The text in lines of 64 characters, each ended by a line feed, as OpenSSL's streaming
// encoder writes it.
std::string EvpEncodeLines(const std::string& bytes) {
    std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> context(EVP_ENCODE_CTX_new(),
                                                                            EVP_ENCODE_CTX_free);
    std::string text(bytes.size() / 48 * 65 + 200, '\0');
    auto* pText = reinterpret_cast<unsigned char*>(&text[0]);
    EVP_EncodeInit(context.get());
    int nText = 0;
    const int result = EVP_EncodeUpdate(context.get(), pText, &nText,
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    EXPECT_TRUE(result == 1 || bytes.empty());  // nothing to encode counts as a failure
    int nFinal = 0;
    EVP_EncodeFinal(context.get(), pText + nText, &nFinal);
    text.resize(static_cast<std::size_t>(nText + nFinal));
    return text;
}

// EVP_DecodeBlock keeps the zero bytes that padding stands for: they are taken off again.
std::string EvpDecode(const std::string& text) {
    std::string bytes(text.size() / 4 * 3 + 1, '\0');
    const int nBytes = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&bytes[0]),
                                       reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    EXPECT_GE(nBytes, 0);
    std::size_t nPadding = 0;
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) {
        ++nPadding;
    }
    bytes.resize(static_cast<std::size_t>(nBytes) - nPadding);
    return bytes;
}

TEST(Base64EngineOpenSslTest, EveryEngineDecodesAsEvpDecodeBlock) {
    std::mt19937 random(20261226);
    auto below = [&random](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    std::vector<std::string> samples;
    for (std::size_t length = 0; length < 400; ++length) {
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i) {
            bytes += static_cast<char>(below(256));
        }
        samples.push_back(bytes);
    }
    samples.emplace_back(70000, '\xff');
    for (const Base64Engine engine :
         {Base64Engine::Portable, Base64Engine::Ssse3, Base64Engine::Avx2}) {
        if (!crypto::UseBase64Engine(engine)) {
            continue;
        }
        SCOPED_TRACE(static_cast<int>(engine));
        for (const std::string& bytes : samples) {
            const std::string text = EvpEncode(bytes);
            ASSERT_EQ(bytes, EvpDecode(text));
            ASSERT_EQ(bytes, Base64DecodeText(text)) << text;
            std::string inPlace = EvpEncodeLines(bytes);
            inPlace.resize(Base64DecodeInto(inPlace.data(), inPlace.size(),
                                            reinterpret_cast<unsigned char*>(&inPlace[0])));
            ASSERT_EQ(bytes, inPlace) << EvpEncodeLines(bytes);
        }
    }
    crypto::ForcePortableBase64(false);
}

}  // namespace
