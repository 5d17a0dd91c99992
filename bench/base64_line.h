// Base64 decoding of one line without breaks, as EVP_DecodeBlock takes it, for the simdjson
// peer of the first call: AVX2 where the processor has it, else one table lookup a character.
#pragma once

#include <cstddef>

namespace base64line {

// The room the output needs for nText characters: the AVX2 loop stores 32 bytes for every 24
// it decodes.
constexpr std::size_t DecodedRoom(std::size_t nText) {
    return nText / 4 * 3 + 32;
}

// Decodes nText characters of the standard alphabet into pOut (DecodedRoom(nText) bytes of
// room); *nOut is the number of bytes, the padding not counted. False when nText is no multiple
// of 4, or a character is outside the alphabet, or "=" stands anywhere but in the last two
// places.
bool Decode(const char* pText, std::size_t nText, unsigned char* pOut, std::size_t* nOut);
// The same, one character at a time, whatever the processor has.
bool DecodeScalar(const char* pText, std::size_t nText, unsigned char* pOut, std::size_t* nOut);

// Whether Decode takes the AVX2 path on this processor.
bool UsesAvx2();

}  // namespace base64line
