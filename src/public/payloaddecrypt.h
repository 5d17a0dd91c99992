// The payload step of a load: from the payload member's Base64 text to the plain settings text,
// with the reason when it gives none.
#ifndef VELMORA_PUBLIC_PAYLOADDECRYPT_H
#define VELMORA_PUBLIC_PAYLOADDECRYPT_H

#include <cstddef>
#include <string>
#include <string_view>

#include "public/loadreport.h"

// Decodes the Base64 of a payload member's text of length characters in place of the
// characters themselves: the number of cipher bytes that now start at text.
std::size_t DecodePayloadInPlace(char* text, std::size_t length);

// Decrypts the length bytes of a payload's cipher text where they lie: LoadStop::Stored with
// *plainLength the length of the plain settings text, which starts at cipher. Else the stop
// tells why there is none, NotWholeBlocks or BadPadding, and *plainLength is 0.
LoadStop DecryptPayloadCipherInPlace(char* cipher, std::size_t length, std::size_t* plainLength);

// The same decryption into *plain, which then keeps room for kParseSlack bytes behind it, the
// cipher text left as it is; on failure *plain is untouched.
LoadStop DecryptPayloadCipher(std::string_view cipher, std::string* plain);

#endif  // VELMORA_PUBLIC_PAYLOADDECRYPT_H
