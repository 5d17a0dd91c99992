// The payload step: Base64 to cipher text in place, and the plain settings or the reason there
// are none, in place and into a text of its own.
#include "public/payloaddecrypt.h"

#include <gtest/gtest.h>

#include <string>

#include "crypto/base64.h"
#include "crypto/payloadcipher.h"
#include "public/insituparse.h"

namespace {

// Plain text long enough for two cipher blocks, so that damage can reach the padding.
const char kPlain[] = R"({"Domain": "linkhost", "ProdutctIds": 1001})";

std::string Decoded(std::string text) {
    text.resize(DecodePayloadInPlace(&text[0], text.size()));
    return text;
}

std::string CipherOf(const std::string& plain) {
    return Decoded(EncryptText(plain));
}

TEST(PayloadDecrypt, CipherIsTheBase64DecodedInPlace) {
    EXPECT_EQ(Decoded(Base64EncodeText("cipher")), "cipher");
    EXPECT_EQ(Decoded(""), "");
    const std::string strPayload = EncryptText(kPlain);
    EXPECT_EQ(Decoded(strPayload), Base64DecodeText(strPayload));
}

TEST(PayloadDecrypt, StopsSayWhyNoSettingsCameOut) {
    const std::string strCipher = CipherOf(kPlain);
    ASSERT_EQ(strCipher.size() % crypto::kPayloadBlockSize, 0u);
    ASSERT_GE(strCipher.size(), 2 * crypto::kPayloadBlockSize);
    // The last byte of the next-to-last block turns the padding's last byte into 0xEF or more.
    std::string strBadPadding = strCipher;
    strBadPadding[strCipher.size() - crypto::kPayloadBlockSize - 1] ^= '\xFF';
    struct StopCase {
        const char* name;
        std::string cipher;
        LoadStop stop;
    };
    const StopCase cases[] = {
        {"whole blocks under the build's key", strCipher, LoadStop::Stored},
        {"no cipher text", "", LoadStop::Stored},
        {"one byte short of whole blocks", strCipher.substr(0, strCipher.size() - 1),
         LoadStop::NotWholeBlocks},
        {"one byte past whole blocks", strCipher + "x", LoadStop::NotWholeBlocks},
        {"damaged padding", strBadPadding, LoadStop::BadPadding},
    };
    for (const StopCase& stopCase : cases) {
        const std::string strExpected = stopCase.cipher.empty() ? "" : kPlain;
        std::string strPlain = "untouched";
        const LoadStop stop = DecryptPayloadCipher(stopCase.cipher, &strPlain);
        EXPECT_EQ(stop, stopCase.stop) << stopCase.name;
        EXPECT_EQ(strPlain, stop == LoadStop::Stored ? strExpected : "untouched") << stopCase.name;

        std::string strData = stopCase.cipher;
        std::size_t nPlain = 99;
        EXPECT_EQ(DecryptPayloadCipherInPlace(&strData[0], strData.size(), &nPlain), stopCase.stop)
            << stopCase.name;
        EXPECT_EQ(strData.substr(0, nPlain), stop == LoadStop::Stored ? strExpected : "")
            << stopCase.name;
    }
}

TEST(PayloadDecrypt, PlainTextKeepsRoomForTheParseSlack) {
    std::string strPlain;
    ASSERT_EQ(DecryptPayloadCipher(CipherOf(kPlain), &strPlain), LoadStop::Stored);
    EXPECT_GE(strPlain.capacity(), strPlain.size() + kParseSlack);
}

}  // namespace
