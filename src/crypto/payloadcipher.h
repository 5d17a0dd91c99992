// The encrypted payload of QNConfig.json: Base64 text of AES-128-CBC cipher text with PKCS#7
// padding, under the build's payload key and IV. No header, no stored IV, no authentication.
#ifndef VELMORA_CRYPTO_PAYLOADCIPHER_H
#define VELMORA_CRYPTO_PAYLOADCIPHER_H

#include <cstddef>
#include <string>

namespace crypto {

// The payload's cipher text is whole AES blocks of this many bytes.
constexpr std::size_t kPayloadBlockSize = 16;

}  // namespace crypto

// The plain settings text of a payload; empty when it does not decrypt or is empty.
std::string DecryptText(std::string payload);

// The payload text of a plain text; empty when encryption fails.
std::string EncryptText(std::string plain);

// Decrypts length bytes of cipher text into *out. 0 on success, -1 with *out untouched on failure.
// On success *out has room for 16 more bytes behind the plain text, so that a reader may pad it
// (a parser's slack) without a copy.
int DecryptPayload(const char* data, unsigned length, std::string* out);

// Decrypts length bytes of cipher text where they lie: 0 with *plainLength the length of the
// plain text, which starts at data; -1 on failure, with *plainLength 0 and the bytes no longer
// the cipher text unless they are no whole number of blocks.
int DecryptPayloadInPlace(char* data, unsigned length, unsigned* plainLength);

// Encrypts length bytes, PKCS#7 padded, into *out. 0 on success, -1 with *out untouched on failure.
int EncryptPayload(const char* data, int length, std::string* out);

#endif  // VELMORA_CRYPTO_PAYLOADCIPHER_H
