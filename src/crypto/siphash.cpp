#include "crypto/siphash.h"

#include <cstring>

namespace crypto {
namespace {

std::uint64_t Rotl64(std::uint64_t value, unsigned steps) {
    return (value << steps) | (value >> (64 - steps));
}

// The little-endian number in 8 bytes, on any processor.
std::uint64_t LoadLe64(const unsigned char* bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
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
    unsigned char last[8] = {};
    if (length > nWhole) {
        std::memcpy(last, bytes + nWhole, length - nWhole);
    }
    last[7] = static_cast<unsigned char>(length);
    state.Absorb(LoadLe64(last));

    state.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i) {
        state.Round();
    }
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace crypto
