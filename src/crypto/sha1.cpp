#include "crypto/sha1.h"

#include <cstdint>
#include <cstring>

#include "base/debugassert.h"
#include "crypto/byteorder.h"

using crypto::LoadBe32;
using crypto::StoreBe32;

namespace crypto {
namespace {

std::uint32_t Sha1Rotl(std::uint32_t value, unsigned steps) {
    return (value << steps) | (value >> (32 - steps));
}

void Sha1ClearBlock(std::uint32_t w[16]) {
    std::memset(w, 0, 16 * sizeof(std::uint32_t));
}

// The round functions in their cheapest equivalent forms: choose, parity and majority.
inline std::uint32_t Sha1Choose(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return d ^ (b & (c ^ d));  // (b & c) | (~b & d)
}

inline std::uint32_t Sha1Parity(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return b ^ c ^ d;
}

inline std::uint32_t Sha1Majority(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return (b & c) | (d & (b | c));  // (b & c) | (b & d) | (c & d)
}

// One step, written so that the five working variables change places by renaming instead of
// moves: five consecutive steps name them a, b, c, d, e; e, a, b, c, d; and so on.
#define SHA1_STEP(function, k, a, b, c, d, e, t)                             \
    do {                                                                     \
        if ((t) >= 16) {                                                     \
            w[t] = Sha1Rotl(w[(t)-3] ^ w[(t)-8] ^ w[(t)-14] ^ w[(t)-16], 1); \
        }                                                                    \
        e += Sha1Rotl(a, 5) + function(b, c, d) + (k) + w[t];                \
        b = Sha1Rotl(b, 30);                                                 \
    } while (0)

#define SHA1_FIVE_STEPS(function, k, t)                 \
    do {                                                \
        SHA1_STEP(function, k, a, b, c, d, e, (t));     \
        SHA1_STEP(function, k, e, a, b, c, d, (t) + 1); \
        SHA1_STEP(function, k, d, e, a, b, c, (t) + 2); \
        SHA1_STEP(function, k, c, d, e, a, b, (t) + 3); \
        SHA1_STEP(function, k, b, c, d, e, a, (t) + 4); \
    } while (0)

// One compression of the block in w[0..15] into state; w[16..79] is the message schedule.
void Sha1Compress(std::uint32_t state[5], std::uint32_t w[80]) {
    std::uint32_t a = state[0];
    std::uint32_t b = state[1];
    std::uint32_t c = state[2];
    std::uint32_t d = state[3];
    std::uint32_t e = state[4];
    for (int t = 0; t < 20; t += 5) {
        SHA1_FIVE_STEPS(Sha1Choose, 0x5A827999u, t);
    }
    for (int t = 20; t < 40; t += 5) {
        SHA1_FIVE_STEPS(Sha1Parity, 0x6ED9EBA1u, t);
    }
    for (int t = 40; t < 60; t += 5) {
        SHA1_FIVE_STEPS(Sha1Majority, 0x8F1BBCDCu, t);
    }
    for (int t = 60; t < 80; t += 5) {
        SHA1_FIVE_STEPS(Sha1Parity, 0xCA62C1D6u, t);
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

#undef SHA1_FIVE_STEPS
#undef SHA1_STEP

// Byte i of a block goes into word i / 4, the first byte of each word most significant.
void Sha1PlaceByte(std::uint32_t w[16], unsigned i, std::uint8_t byte) {
    w[i / 4] |= std::uint32_t{byte} << (8 * (3 - i % 4));
}

}  // namespace
}  // namespace crypto

using crypto::Sha1ClearBlock;
using crypto::Sha1Compress;
using crypto::Sha1PlaceByte;

void Sha1Digest(const void* data, int length, unsigned char digest[20]) {
    if (length < 0) {
        VELMORA_ASSERT(false);
        std::memset(digest, 0, 20);
        return;
    }
    std::uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::uint32_t w[80];
    const auto* pBytes = static_cast<const std::uint8_t*>(data);
    unsigned nRemaining = static_cast<unsigned>(length);
    for (; nRemaining >= 64; nRemaining -= 64, pBytes += 64) {
        for (int i = 0; i < 16; ++i) {
            w[i] = LoadBe32(pBytes + 4 * i);
        }
        Sha1Compress(state, w);
    }

    Sha1ClearBlock(w);
    for (unsigned i = 0; i < nRemaining; ++i) {
        Sha1PlaceByte(w, i, pBytes[i]);
    }
    Sha1PlaceByte(w, nRemaining, 0x80);
    if (nRemaining >= 56) {
        Sha1Compress(state, w);
        Sha1ClearBlock(w);
    }
    // The length field is the full 64-bit bit count: a 32-bit one would wrap for messages of
    // 512 MiB and more and give wrong digests for them.
    const std::uint64_t nBits = static_cast<std::uint64_t>(length) * 8;
    w[14] = static_cast<std::uint32_t>(nBits >> 32);
    w[15] = static_cast<std::uint32_t>(nBits);
    Sha1Compress(state, w);

    for (int i = 0; i < 5; ++i) {
        StoreBe32(digest + 4 * i, state[i]);
    }
}
