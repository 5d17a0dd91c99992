#include "crypto/siphash.h"

#include <cstring>

#include "crypto/byteorder.h"

namespace crypto {
namespace {

std::uint64_t Rotl64(std::uint64_t value, unsigned steps) {
    return (value << steps) | (value >> (64 - steps));
}

std::uint64_t ByteSwap64(std::uint64_t value) {
    return (std::uint64_t{ByteSwap32(static_cast<std::uint32_t>(value))} << 32) |
           ByteSwap32(static_cast<std::uint32_t>(value >> 32));
}

// The little-endian number in 8 bytes: one load where the processor is little-endian.
std::uint64_t LoadLe64(const unsigned char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return kHostIsLittleEndian ? value : ByteSwap64(value);
}

// The last length % 8 bytes as the low bytes of a little-endian number, in at most two loads:
// overlapping ones, whose shared bytes land on the same places.
std::uint64_t LoadTailLe(const unsigned char* bytes, std::size_t length) {
    const std::size_t nTail = length % 8;
    const unsigned char* const pTail = bytes + (length - nTail);
    if (nTail == 0) {
        return 0;
    }
    if (length >= 8) {
        return LoadLe64(bytes + length - 8) >> (8 * (8 - nTail));
    }
    if (nTail >= 4) {
        return LoadLe32(pTail) | (std::uint64_t{LoadLe32(pTail + nTail - 4)} << (8 * (nTail - 4)));
    }
    return pTail[0] | (std::uint64_t{pTail[nTail / 2]} << (8 * (nTail / 2))) |
           (std::uint64_t{pTail[nTail - 1]} << (8 * (nTail - 1)));
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void Round() {
        v0 += v1;
        v1 = Rotl64(v1, 13) ^ v0;
        v0 = Rotl64(v0, 32);
        v2 += v3;
        v3 = Rotl64(v3, 16) ^ v2;
        v0 += v3;
        v3 = Rotl64(v3, 21) ^ v0;
        v2 += v1;
        v1 = Rotl64(v1, 17) ^ v2;
        v2 = Rotl64(v2, 32);
    }

    void Absorb(std::uint64_t word) {
        v3 ^= word;
        Round();
        Round();
        v0 ^= word;
    }
};

}  // namespace

std::uint64_t SipHash24(const unsigned char key[16], const void* data, std::size_t length) {
    const std::uint64_t k0 = LoadLe64(key);
    const std::uint64_t k1 = LoadLe64(key + 8);
    SipState state = {k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull,
                      k0 ^ 0x6c7967656e657261ull, k1 ^ 0x7465646279746573ull};
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t nWhole = length - length % 8;
    for (std::size_t offset = 0; offset < nWhole; offset += 8) {
        state.Absorb(LoadLe64(bytes + offset));
    }
    // The last word: the remaining bytes, and the length's low byte on top.
    state.Absorb(LoadTailLe(bytes, length) | (std::uint64_t{length} << 56));

    state.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i) {
        state.Round();
    }
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace crypto
