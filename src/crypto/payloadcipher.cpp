#include "crypto/payloadcipher.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "crypto/aes.h"
#include "crypto/aesmodes.h"
#include "crypto/base64.h"
#include "velmora/payloadsettings.h"

namespace crypto {
namespace {

constexpr unsigned kPayloadKeyBytes = 16;
constexpr unsigned kPayloadIvBytes = 16;
// The room a decrypted text keeps behind it.
constexpr unsigned kPlainTextRoom = 16;

// A setting's text copied into a zeroed buffer: a shorter text is completed with zero bytes and
// bytes beyond the buffer are not used.
template <std::size_t kTextSize>
void CopySetting(const char (&szSetting)[kTextSize], unsigned char* pBuffer, unsigned nBytes) {
    const std::size_t nText = std::strlen(szSetting);
    std::memcpy(pBuffer, szSetting, nText < nBytes ? nText : nBytes);
}

// A zeroed context for CBC with PKCS#7 padding under the payload key and IV, with the key
// schedule of the direction; a result code.
int SetUpPayloadContext(bool bEncrypt, AesContext* context) {
    unsigned char key[32] = {};
    unsigned char iv[kPayloadIvBytes] = {};
    CopySetting(kPayloadKey, key, kPayloadKeyBytes);
    CopySetting(kPayloadIv, iv, kPayloadIvBytes);
    std::memset(context, 0, sizeof *context);
    AesInitContext(AesModeCbc, AesPaddingPkcs7, iv, context);
    return bEncrypt ? AesSetEncryptKey(key, kPayloadKeyBytes, context)
                    : AesSetDecryptKey(key, kPayloadKeyBytes, context);
}

// One CBC pass with PKCS#7 padding over nLength bytes under the payload key and IV, in a
// zero-filled working buffer of nBufferSize bytes and nRoom more that becomes the result, which
// thus keeps that room behind it. On success *out holds exactly the produced bytes; on failure
// it is untouched.
int RunPayloadPass(bool bEncrypt, const unsigned char* pData, unsigned nLength,
                   std::uint64_t nBufferSize, unsigned nRoom, std::string* out) {
    std::string strBuffer;
    const std::uint64_t nSize = nBufferSize + nRoom;
    if (nSize > strBuffer.max_size()) {
        return -1;
    }
    try {
        strBuffer.assign(static_cast<std::size_t>(nSize), '\0');
    } catch (const std::bad_alloc&) {
        return -1;  // the working buffer cannot be obtained
    }
    auto* pBuffer = reinterpret_cast<unsigned char*>(&strBuffer[0]);
    AesContext context;
    int result = SetUpPayloadContext(bEncrypt, &context);
    unsigned nUpdate = 0;
    unsigned nFinal = 0;
    if (bEncrypt) {
        if (result == AesOk) {
            result = AesEncryptReset(&context);
        }
        if (result == AesOk) {
            result = AesEncryptUpdate(&context, pData, nLength, pBuffer, &nUpdate);
        }
        if (result == AesOk) {
            result = AesEncryptFinal(&context, pBuffer + nUpdate, &nFinal);
        }
    } else {
        if (result == AesOk) {
            result = AesDecryptReset(&context);
        }
        if (result == AesOk) {
            result = AesDecryptUpdate(&context, pData, nLength, pBuffer, &nUpdate);
        }
        if (result == AesOk) {
            result = AesDecryptFinal(&context, pBuffer + nUpdate, &nFinal);
        }
    }
    if (result != AesOk) {
        return -1;
    }
    strBuffer.resize(std::size_t{nUpdate} + nFinal);
    out->swap(strBuffer);
    return 0;
}

}  // namespace
}  // namespace crypto

using crypto::kPayloadBlockSize;
using crypto::kPlainTextRoom;
using crypto::RunPayloadPass;
using crypto::SetUpPayloadContext;

std::string DecryptText(std::string payload) {
    // A Base64 text holds no NUL; anything behind one is not part of the payload.
    const std::string strCipher = Base64DecodeText(payload.data(), payload.size());
    std::string strPlain;
    DecryptPayload(strCipher.data(), static_cast<unsigned>(strCipher.size()), &strPlain);
    return strPlain;
}

std::string EncryptText(std::string plain) {
    std::string strCipher;
    if (plain.size() > static_cast<std::size_t>(INT32_MAX)) {
        return std::string();
    }
    EncryptPayload(plain.data(), static_cast<int>(plain.size()), &strCipher);
    return Base64EncodeText(strCipher);
}

int DecryptPayload(const char* data, unsigned length, std::string* out) {
    return RunPayloadPass(false, reinterpret_cast<const unsigned char*>(data), length,
                          std::uint64_t{length} + 2, kPlainTextRoom, out);
}

int DecryptPayloadInPlace(char* data, unsigned length, unsigned* plainLength) {
    *plainLength = 0;
    AesContext context;
    if (SetUpPayloadContext(false, &context) != AesOk ||
        AesDecryptInPlace(&context, reinterpret_cast<unsigned char*>(data), length, plainLength) !=
            AesOk) {
        return -1;
    }
    return 0;
}

int EncryptPayload(const char* data, int length, std::string* out) {
    if (length < 0) {
        return -1;
    }
    const auto nLength = static_cast<unsigned>(length);
    return RunPayloadPass(true, reinterpret_cast<const unsigned char*>(data), nLength,
                          (std::uint64_t{nLength} / kPayloadBlockSize + 1) * kPayloadBlockSize + 4,
                          0, out);
}
