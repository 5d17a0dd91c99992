// MD5 and SHA-1 of any message against OpenSSL's. MD5 is fed the message whole and in random
// pieces (empty ones included), and the same object then digests a second message, as its
// reset after Final promises.
#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "crypto/md5.h"
#include "crypto/sha1.h"
#include "fuzz/fuzzsupport.h"

namespace {

using fuzzsupport::Require;

std::string OpenSslDigest(const EVP_MD* md, const std::string& strMessage) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    Require(EVP_Digest(strMessage.data(), strMessage.size(), digest, &nDigest, md, nullptr) == 1);
    return std::string(reinterpret_cast<const char*>(digest), nDigest);
}

// The message in pieces of the given sizes, repeated as needed; a size of 0 is an empty
// update followed by one byte. No sizes: one update with everything.
std::string Md5Digest(MD5& md5, const std::string& strMessage,
                      const std::vector<std::size_t>& pieces) {
    if (pieces.empty()) {
        md5.Update(strMessage.data(), static_cast<unsigned>(strMessage.size()));
    }
    std::size_t nDone = 0;
    for (std::size_t i = 0; !pieces.empty() && nDone < strMessage.size(); ++i) {
        std::size_t nPiece = pieces[i % pieces.size()];
        if (nPiece == 0) {
            md5.Update(strMessage.data() + nDone, 0);
            nPiece = 1;
        }
        nPiece = std::min(nPiece, strMessage.size() - nDone);
        md5.Update(strMessage.data() + nDone, static_cast<unsigned>(nPiece));
        nDone += nPiece;
    }
    char digest[16];
    md5.Final(digest);
    return std::string(digest, sizeof digest);
}

std::string Sha1(const std::string& strMessage) {
    unsigned char digest[20];
    Sha1Digest(strMessage.data(), static_cast<int>(strMessage.size()), digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::SilenceAssertions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    // Pieces up to a few blocks long, so that they straddle the 64-byte block boundaries.
    std::vector<std::size_t> pieces(provider.ConsumeIntegralInRange<std::size_t>(1, 8));
    for (std::size_t& nPiece : pieces) {
        nPiece = provider.ConsumeIntegralInRange<std::size_t>(0, 200);
    }
    const std::size_t nSplit = provider.ConsumeIntegral<std::uint16_t>();
    const std::string strMessage = provider.ConsumeRemainingBytesAsString();
    const std::string strSecond = strMessage.substr(0, std::min(nSplit, strMessage.size()));

    const std::string strMd5 = OpenSslDigest(EVP_md5(), strMessage);
    MD5 md5;
    Require(Md5Digest(md5, strMessage, {}) == strMd5);
    Require(Md5Digest(md5, strMessage, pieces) == strMd5);
    Require(Md5Digest(md5, strSecond, pieces) == OpenSslDigest(EVP_md5(), strSecond));

    Require(Sha1(strMessage) == OpenSslDigest(EVP_sha1(), strMessage));
    Require(Sha1(strSecond) == OpenSslDigest(EVP_sha1(), strSecond));
    // A negative length is no message.
    unsigned char digest[20];
    Sha1Digest(strMessage.data(), -1, digest);
    Require(
        std::all_of(std::begin(digest), std::end(digest), [](unsigned char b) { return b == 0; }));
    return 0;
}
