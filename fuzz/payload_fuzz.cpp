// Arbitrary text as a payload and as Base64, decoded and decrypted into texts of their own and
// in place; and whatever bytes are encrypted come back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "crypto/base64.h"
#include "crypto/payloadcipher.h"
#include "fuzz/fuzzsupport.h"

namespace {

// The tolerant decoder as its rules read, written for clarity rather than speed: the text up
// to its first NUL splits into runs at CR, LF, TAB and space; each run decodes in whole groups
// of four from its start; a byte is kept when the later of its two characters is valid, and an
// invalid character counts with all bits set.
std::string ModelBase64Decode(const std::string& strInput) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto valueOf = [](char c) -> std::uint32_t {
        const char* pFound = c == '\0' ? nullptr : std::strchr(kAlphabet, c);
        return pFound != nullptr ? static_cast<std::uint32_t>(pFound - kAlphabet) : 0xFFFFFFFFu;
    };
    const auto isSeparator = [](char c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; };
    const std::string strText(strInput.c_str());
    std::string strBytes;
    std::size_t i = 0;
    while (i < strText.size()) {
        if (isSeparator(strText[i])) {
            ++i;
            continue;
        }
        std::size_t nEnd = i;
        while (nEnd < strText.size() && !isSeparator(strText[nEnd])) {
            ++nEnd;
        }
        for (std::size_t g = i; nEnd - g >= 4; g += 4) {
            const std::uint32_t a = valueOf(strText[g]);
            const std::uint32_t b = valueOf(strText[g + 1]);
            const std::uint32_t c = valueOf(strText[g + 2]);
            const std::uint32_t d = valueOf(strText[g + 3]);
            if (b < 64) {
                strBytes.push_back(static_cast<char>(((a << 2) + (b >> 4)) & 0xFF));
            }
            if (c < 64) {
                strBytes.push_back(static_cast<char>(((b << 4) + (c >> 2)) & 0xFF));
            }
            if (d < 64) {
                strBytes.push_back(static_cast<char>(((c << 6) + d) & 0xFF));
            }
        }
        i = nEnd;
    }
    return strBytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string strInput(reinterpret_cast<const char*>(data), size);
    const std::size_t nText = std::strlen(strInput.c_str());

    // The decoder gives what its rules give, and no group of four more than three bytes.
    const std::string strBytes = Base64DecodeText(strInput);
    fuzzsupport::Require(strBytes == ModelBase64Decode(strInput));
    fuzzsupport::Require(strBytes.size() <= nText / 4 * 3);

    // The buffer-level decoder gives the same bytes, NUL-terminated.
    std::string strCopy(strInput.c_str());
    int nDecoded = -1;
    char* pDecoded = Base64Decode(&strCopy[0], &nDecoded);
    fuzzsupport::Require((pDecoded == nullptr) == (nText == 0));
    if (pDecoded != nullptr) {
        fuzzsupport::Require(std::string(pDecoded, static_cast<std::size_t>(nDecoded)) ==
                                 strBytes &&
                             pDecoded[nDecoded] == '\0');
        std::free(pDecoded);
    }

    // The load decodes in place of the characters and decrypts where the bytes lie: the same
    // bytes, and the same plain text or failure.
    std::string strInPlace = strInput;
    strInPlace.resize(Base64DecodeInto(strInPlace.data(), strInPlace.size(),
                                       reinterpret_cast<unsigned char*>(&strInPlace[0])));
    fuzzsupport::Require(strInPlace == strBytes);
    std::string strCopied;
    const int nCopied =
        DecryptPayload(strBytes.data(), static_cast<unsigned>(strBytes.size()), &strCopied);
    unsigned nPlain = 0;
    fuzzsupport::Require(DecryptPayloadInPlace(&strInPlace[0],
                                               static_cast<unsigned>(strInPlace.size()),
                                               &nPlain) == nCopied);
    fuzzsupport::Require(nCopied != 0 || strInPlace.substr(0, nPlain) == strCopied);

    // A payload decrypts to whole blocks less at least one byte of padding.
    const std::string strPlain = DecryptText(strInput);
    fuzzsupport::Require(strPlain.size() < strBytes.size() || strPlain.empty());

    // The encrypting direction and Base64's own round trip hold for any bytes.
    if (!strInput.empty()) {
        fuzzsupport::Require(DecryptText(EncryptText(strInput)) == strInput);
        fuzzsupport::Require(Base64DecodeText(Base64EncodeText(strInput)) == strInput);
    }
    return 0;
}
