// Arbitrary text as a payload and as Base64; and whatever bytes are encrypted come back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "crypto/base64.h"
#include "crypto/payloadcipher.h"
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string strInput(reinterpret_cast<const char*>(data), size);
    const std::size_t nText = std::strlen(strInput.c_str());

    // Every group of four characters gives at most three bytes.
    const std::string strBytes = Base64DecodeText(strInput);
    fuzzsupport::Require(strBytes.size() <= nText / 4 * 3);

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
