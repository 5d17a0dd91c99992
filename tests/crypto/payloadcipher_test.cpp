#include "crypto/payloadcipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/base64.h"

namespace {

using namespace std::string_literals;

// Made with an independent AES-128-CBC implementation under the documented default key
// "k7Pz-Wq2!mRb8+Lx" and IV "Hd4$nV9e~Tj3Qy6&", which existing configuration files rely on.
const char kSettings[] = R"({"Domain":"https://www.example.com","ProductId":{"English":101}})";
const char kSettingsPayload[] =
    "qS5y/FMNBv8/0r1P2nRM0NuF+Aj/TdRfWAfkotXTMrvKFWYCKOsoE7pKFWJ5demJ9wQ4s6z47riUG99hVPGd+U8MHk4t"
    "2TYEDKu3FcrpEqs=";
const char kEmptyPayload[] = "MxGCMtjdPJv6vyUJ15ynjg==";
// The same kind of document under a key that differs in its last byte.
const char kWrongKeyPayload[] = "WWErflYQKzflRBZWeuONaZJ84orQ3jZbCzhjMVG2fzeSwLjeV0ALj6QFREieb8/p";

std::string BreakIntoLines(const std::string& text, std::size_t width) {
    std::string lines;
    for (std::size_t offset = 0; offset < text.size(); offset += width) {
        lines += text.substr(offset, width) + "\r\n";
    }
    return lines;
}

TEST(PayloadCipherTest, DecryptsPayloadsUnderTheDefaultSettings) {
    EXPECT_EQ(kSettings, DecryptText(kSettingsPayload));
    EXPECT_EQ(kSettingsPayload, EncryptText(kSettings));
    EXPECT_EQ(kEmptyPayload, EncryptText(""));
}

TEST(PayloadCipherTest, RoundTripsTextsOfEveryShape) {
    std::string source;
    for (int i = 0; i < 1000; ++i) {
        source += static_cast<char>(i * 31 + 7);  // zero bytes and high bytes included
    }
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 1000u}) {
        SCOPED_TRACE(length);
        const std::string plain = source.substr(0, length);
        const std::string payload = EncryptText(plain);
        EXPECT_EQ((length / 16 + 1) * 16, Base64DecodeText(payload).size());
        EXPECT_EQ(plain, DecryptText(payload));
    }
}

TEST(PayloadCipherTest, EmptyTextEncryptsToOneBlock) {
    const std::string payload = EncryptText("");
    EXPECT_EQ(24u, payload.size());
    EXPECT_EQ("==", payload.substr(22));
    EXPECT_EQ("", DecryptText(payload));
}

TEST(PayloadCipherTest, PayloadBrokenIntoLinesDecrypts) {
    const std::string plain(300, 'x');
    EXPECT_EQ(plain, DecryptText(BreakIntoLines(EncryptText(plain), 76)));
}

TEST(PayloadCipherTest, ZeroBytesInThePlainTextAreKept) {
    const std::string plain = "\0\0{}\0"s;
    const std::string decrypted = DecryptText(EncryptText(plain));
    EXPECT_EQ(5u, decrypted.size());
    EXPECT_EQ(plain, decrypted);
}

TEST(PayloadCipherTest, DamagedPayloadsGiveAnEmptyText) {
    std::string brokenPadding = kSettingsPayload;
    brokenPadding[brokenPadding.size() - 2] =
        brokenPadding[brokenPadding.size() - 2] == 'q' ? 'r' : 'q';
    const std::string payload = kSettingsPayload;
    const struct {
        const char* name;
        std::string payload;
    } cases[] = {
        {"empty", ""},
        {"separators only", " \r\n\t"},
        {"decodes to 20 bytes", Base64EncodeText(std::string(20, 'a'))},
        {"last character changed", brokenPadding},
        {"last group dropped", payload.substr(0, payload.size() - 4)},
        {"last block dropped", Base64EncodeText(Base64DecodeText(payload).substr(0, 48))},
        {"wrong key", kWrongKeyPayload},
        {"not Base64", "{\"Domain\": \"https://www.example.com\"}"},
        {"binary garbage", "\x01\xff\x80\x7f garbage \xc3\xa9"},
        {"NUL before the payload", "\0"s + kSettingsPayload},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ("", DecryptText(c.payload));
    }
}

TEST(PayloadCipherTest, PayloadLayerReportsFailureAndLeavesTheResultAlone) {
    const std::string cipher = Base64DecodeText(kSettingsPayload);
    std::string out = "kept";
    EXPECT_EQ(-1, DecryptPayload(cipher.data(), 20, &out));
    EXPECT_EQ(-1, DecryptPayload(cipher.data(), static_cast<unsigned>(cipher.size() - 16), &out));
    EXPECT_EQ(-1, EncryptPayload("abc", -1, &out));
    EXPECT_EQ("kept", out);

    EXPECT_EQ(0, DecryptPayload(cipher.data(), static_cast<unsigned>(cipher.size()), &out));
    EXPECT_EQ(kSettings, out);
    EXPECT_EQ(0, EncryptPayload(kSettings, static_cast<int>(sizeof kSettings - 1), &out));
    EXPECT_EQ(cipher, out);
    EXPECT_EQ(0, DecryptPayload(nullptr, 0, &out));
    EXPECT_EQ("", out);
}

// Decryption in place gives what decryption into a new text gives, for the independent
// implementation's payloads and for cipher texts of every plain length over seven blocks, and
// fails alike on cut, padded-out and damaged ones.
TEST(PayloadCipherTest, InPlaceDecryptionGivesWhatTheCopyGives) {
    std::vector<std::string> ciphers = {Base64DecodeText(kSettingsPayload),
                                        Base64DecodeText(kEmptyPayload),
                                        Base64DecodeText(kWrongKeyPayload), ""};
    for (std::size_t length = 0; length <= 112; ++length) {
        std::string plain;
        for (std::size_t i = 0; i < length; ++i) {
            plain += static_cast<char>(i * 53 + length);
        }
        std::string cipher;
        ASSERT_EQ(0, EncryptPayload(plain.data(), static_cast<int>(length), &cipher));
        ciphers.push_back(cipher);
        ciphers.push_back(cipher.substr(0, cipher.size() - 1 - length % 16));
        ciphers.push_back(cipher + cipher.substr(0, 1 + length % 16));
        std::string damaged = cipher;
        damaged[(length * 7) % damaged.size()] ^= '\x5A';
        ciphers.push_back(damaged);
    }
    for (const std::string& cipher : ciphers) {
        SCOPED_TRACE(cipher.size());
        std::string copied;
        const int copyResult =
            DecryptPayload(cipher.data(), static_cast<unsigned>(cipher.size()), &copied);
        std::string data = cipher;
        unsigned nPlain = 99;
        EXPECT_EQ(copyResult,
                  DecryptPayloadInPlace(&data[0], static_cast<unsigned>(data.size()), &nPlain));
        EXPECT_EQ(copyResult == 0 ? copied : "", data.substr(0, nPlain));
    }
    std::string settings = Base64DecodeText(kSettingsPayload);
    unsigned nPlain = 0;
    ASSERT_EQ(0,
              DecryptPayloadInPlace(&settings[0], static_cast<unsigned>(settings.size()), &nPlain));
    EXPECT_EQ(kSettings, settings.substr(0, nPlain));
}

}  // namespace
