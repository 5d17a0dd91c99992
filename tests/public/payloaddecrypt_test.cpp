// The payload step: Base64 to cipher text, and the plain settings or the reason there are none.
#include "public/payloaddecrypt.h"

#include <gtest/gtest.h>

#include <string>

#include "crypto/base64.h"
#include "crypto/payloadcipher.h"
#include "public/insituparse.h"

namespace {

// Plain text long enough for two cipher blocks, so that damage can reach the padding.
const char kPlain[] = R"({"Domain": "linkhost", "ProdutctIds": 1001})";

std::string CipherOf(const std::string& plain) {
    return PayloadCipher(EncryptText(plain));
}

TEST(PayloadDecrypt, CipherIsTheBase64Decoded) {
    EXPECT_EQ(PayloadCipher(Base64EncodeText("cipher")), "cipher");
    EXPECT_EQ(PayloadCipher(""), "");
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
        {"one byte short of whole blocks", strCipher.substr(0, strCipher.size() - 1),
         LoadStop::NotWholeBlocks},
        {"one byte past whole blocks", strCipher + "x", LoadStop::NotWholeBlocks},
        {"damaged padding", strBadPadding, LoadStop::BadPadding},
    };
    for (const StopCase& stopCase : cases) {
        std::string strPlain = "untouched";
        const LoadStop stop = DecryptPayloadCipher(stopCase.cipher, &strPlain);
        EXPECT_EQ(stop, stopCase.stop) << stopCase.name;
        EXPECT_EQ(strPlain, stop == LoadStop::Stored ? std::string(kPlain) : "untouched")
            << stopCase.name;
    }
}

TEST(PayloadDecrypt, PlainTextKeepsRoomForTheParseSlack) {
    std::string strPlain;
    ASSERT_EQ(DecryptPayloadCipher(CipherOf(kPlain), &strPlain), LoadStop::Stored);
    EXPECT_GE(strPlain.capacity(), strPlain.size() + kParseSlack);
}

}  // namespace
