// The vector block decoders behind the Base64 engines of base64engine.h. A block decoder takes
// only the plain case: it decodes whole blocks of alphabet characters (16 for SSSE3, 32 for
// AVX2; the AVX2 one goes on with 16-character blocks where 32 no longer fit) and stops at the
// first block holding anything else, or where too few characters follow for its wide stores,
// leaving the rest to the portable code. Its blocks are whole groups of four, so they decode
// exactly as the portable code decodes them.
//
// Built on x86 and x86-64 only, and AVX2 not for Windows, where GCC cannot align the stack to
// 32 bytes for 256-bit values it spills (VELMORA_NO_AVX2, set by the build). Call a decoder
// only when Base64EngineAvailable says the processor has its instructions.
#ifndef VELMORA_CRYPTO_BASE64SIMD_H
#define VELMORA_CRYPTO_BASE64SIMD_H

#include <cstddef>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define VELMORA_BASE64_SSSE3_ENGINE 1
#else
#define VELMORA_BASE64_SSSE3_ENGINE 0
#endif

#if VELMORA_BASE64_SSSE3_ENGINE && !defined(VELMORA_NO_AVX2)
#define VELMORA_BASE64_AVX2_ENGINE 1
#else
#define VELMORA_BASE64_AVX2_ENGINE 0
#endif

namespace crypto {

// Decodes the leading blocks of the nText characters at text into out and returns how many
// characters it took, a multiple of 16 (its bytes: that number / 4 * 3). out has room for
// nText / 4 * 3 + 1 bytes, the most that the caller's rest of the text can need; or out lies in
// the same buffer at text or before it: a block is stored only once it is taken whole, so its
// store, as wide as its characters, covers only characters already taken. Other overlaps are
// not allowed.
using Base64BlockDecoder = std::size_t (*)(const unsigned char* text, std::size_t nText,
                                           unsigned char* out);

// The block decoder of the active engine; null for the portable engine.
Base64BlockDecoder ActiveBase64BlockDecoder();

#if VELMORA_BASE64_SSSE3_ENGINE
std::size_t Base64Ssse3DecodeBlocks(const unsigned char* text, std::size_t nText,
                                    unsigned char* out);
#endif
#if VELMORA_BASE64_AVX2_ENGINE
std::size_t Base64Avx2DecodeBlocks(const unsigned char* text, std::size_t nText,
                                   unsigned char* out);
#endif

}  // namespace crypto

#endif  // VELMORA_CRYPTO_BASE64SIMD_H
