// The payload's Base64 decoding and decryption, with the stop reason of a failure.
#include "public/payloaddecrypt.h"

#include "crypto/base64.h"
#include "crypto/payloadcipher.h"

std::string PayloadCipher(std::string_view payloadText) {
    return Base64DecodeText(payloadText.data(), payloadText.size());
}

LoadStop DecryptPayloadCipher(const std::string& cipher, std::string* plain) {
    if (DecryptPayload(cipher.data(), static_cast<unsigned>(cipher.size()), plain) == 0) {
        return LoadStop::Stored;
    }
    return cipher.size() % crypto::kPayloadBlockSize != 0 ? LoadStop::NotWholeBlocks
                                                          : LoadStop::BadPadding;
}
