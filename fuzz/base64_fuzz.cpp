// Any text decoded by every Base64 engine this processor can run: each gives the portable
// engine's bytes, in place and into a buffer of its own, and Base64Decode splits the text
// alike. The buffers are exactly as large as the decoders ask, so the sanitizers see any read
// or write beyond them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "crypto/base64.h"
#include "crypto/base64engine.h"
#include "fuzz/fuzzsupport.h"

namespace {

struct Decodings {
    std::string text;     // Base64DecodeText
    std::string inPlace;  // Base64DecodeInto over the text's own characters
    std::string into;     // Base64DecodeInto into a buffer of its own
    std::string buffer;   // Base64Decode
    std::string split;    // the text Base64Decode leaves
    bool operator==(const Decodings& other) const {
        return text == other.text && inPlace == other.inPlace && into == other.into &&
               buffer == other.buffer && split == other.split;
    }
};

Decodings DecodeEveryWay(const std::string& strInput) {
    Decodings decodings;
    decodings.text = Base64DecodeText(strInput);
    if (!strInput.empty()) {
        std::vector<unsigned char> chars(strInput.begin(), strInput.end());
        const std::size_t nBytes = Base64DecodeInto(reinterpret_cast<const char*>(chars.data()),
                                                    chars.size(), chars.data());
        decodings.inPlace.assign(reinterpret_cast<const char*>(chars.data()), nBytes);
    }
    std::vector<unsigned char> room(strInput.size() / 4 * 3 + 1);
    decodings.into.assign(reinterpret_cast<const char*>(room.data()),
                          Base64DecodeInto(strInput.data(), strInput.size(), room.data()));
    std::string strSplit(strInput.c_str());
    int nDecoded = -1;
    if (char* pDecoded = Base64Decode(&strSplit[0], &nDecoded)) {
        decodings.buffer.assign(pDecoded, static_cast<std::size_t>(nDecoded));
        std::free(pDecoded);
    }
    decodings.split = strSplit;
    return decodings;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string strInput(reinterpret_cast<const char*>(data), size);
    fuzzsupport::Require(crypto::UseBase64Engine(crypto::Base64Engine::Portable));
    const Decodings expected = DecodeEveryWay(strInput);
    // Every way of the portable engine gives the same bytes.
    fuzzsupport::Require(expected.inPlace == expected.text && expected.into == expected.text &&
                         expected.buffer == expected.text);
    for (const crypto::Base64Engine engine :
         {crypto::Base64Engine::Ssse3, crypto::Base64Engine::Avx2}) {
        if (crypto::UseBase64Engine(engine)) {
            fuzzsupport::Require(DecodeEveryWay(strInput) == expected);
        }
    }
    return 0;
}
