// The payload's Base64 decoding and decryption, with the stop reason of a failure.
#include "public/payloaddecrypt.h"

#include <climits>
#include <cstdint>

#include "crypto/base64.h"
#include "crypto/payloadcipher.h"

namespace {

// Why a cipher text of that length gives no plain text.
LoadStop StopOfUndecryptable(std::size_t length) {
    return length % crypto::kPayloadBlockSize != 0 ? LoadStop::NotWholeBlocks
                                                   : LoadStop::BadPadding;
}

}  // namespace

std::size_t DecodePayloadInPlace(char* text, std::size_t length) {
    return Base64DecodeInto(text, length, reinterpret_cast<unsigned char*>(text));
}

LoadStop DecryptPayloadCipherInPlace(char* cipher, std::size_t length, std::size_t* plainLength) {
    *plainLength = 0;
    unsigned nPlain = 0;
    if (std::uint64_t{length} > UINT_MAX ||
        DecryptPayloadInPlace(cipher, static_cast<unsigned>(length), &nPlain) != 0) {
        return StopOfUndecryptable(length);
    }
    *plainLength = nPlain;
    return LoadStop::Stored;
}

LoadStop DecryptPayloadCipher(std::string_view cipher, std::string* plain) {
    if (std::uint64_t{cipher.size()} > UINT_MAX ||
        DecryptPayload(cipher.data(), static_cast<unsigned>(cipher.size()), plain) != 0) {
        return StopOfUndecryptable(cipher.size());
    }
    return LoadStop::Stored;
}
