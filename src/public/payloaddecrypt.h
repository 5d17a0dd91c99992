// The payload step of a load: from the payload member's Base64 text to the plain settings text,
// with the reason when it gives none.
#ifndef VELMORA_PUBLIC_PAYLOADDECRYPT_H
#define VELMORA_PUBLIC_PAYLOADDECRYPT_H

#include <string>
#include <string_view>

#include "public/loadreport.h"

// The cipher text of a payload member's text: its Base64 decoded.
std::string PayloadCipher(std::string_view payloadText);

// Decrypts a payload's cipher text into *plain, which then keeps room for kParseSlack bytes
// behind it: LoadStop::Stored. Else *plain is untouched and the stop tells why: NotWholeBlocks
// or BadPadding.
LoadStop DecryptPayloadCipher(const std::string& cipher, std::string* plain);

#endif  // VELMORA_PUBLIC_PAYLOADDECRYPT_H
