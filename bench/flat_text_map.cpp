/*
 * Hashes a byte string to 64 bits under a 16-byte key and supplies one such key per process. The
 * key seeds four state words, the input is compressed into them eight bytes at a time, and extra
 * rounds precede the final fold. Only the key outlives a call, so hashes stay comparable within
 * one process.
 */
#include "flat_text_map.h"

#include <cstdlib>

namespace flatmap {
namespace {

std::uint64_t Load64(const unsigned char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, 8);  // little-endian, as SipHash reads its words
    return word;
}

std::uint64_t Rotate(std::uint64_t x, int n) {
    // n must be 1 to 63: a shift by 64 is undefined.
    return x << n | x >> (64 - n);
}

struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void Round() {
        v0 += v1;
        v1 = Rotate(v1, 13) ^ v0;
        v0 = Rotate(v0, 32);
        v2 += v3;
        v3 = Rotate(v3, 16) ^ v2;
        v0 += v3;
        v3 = Rotate(v3, 21) ^ v0;
        v2 += v1;
        v1 = Rotate(v1, 17) ^ v2;
        v2 = Rotate(v2, 32);
    }
    void Compress(std::uint64_t m) {
        v3 ^= m;
        Round();
        Round();
        v0 ^= m;
    }
};

struct Key {
    unsigned char bytes[16];
};

Key DrawKey() {
    Key key = {};
    if (getrandom(key.bytes, sizeof key.bytes, 0) != static_cast<ssize_t>(sizeof key.bytes)) {
        std::abort();  // a benchmark without its random key would not measure the same work
    }
    return key;
}

}  // namespace

std::uint64_t SipHash24(const unsigned char key[16], const void* data, std::size_t length) {
    const std::uint64_t k0 = Load64(key);
    const std::uint64_t k1 = Load64(key + 8);
    SipState state = {0x736f6d6570736575ULL ^ k0, 0x646f72616e646f6dULL ^ k1,
                      0x6c7967656e657261ULL ^ k0, 0x7465646279746573ULL ^ k1};
    const auto* pBytes = static_cast<const unsigned char*>(data);
    const std::size_t nWhole = length & ~std::size_t(7);
    for (std::size_t i = 0; i < nWhole; i += 8) {
        state.Compress(Load64(pBytes + i));
    }
    // The length's low byte tops the final word, with the 0 to 7 leftover bytes below: for length
    // 10, 0x0A fills bits 56-63 and bytes 8 and 9 fill bits 0-15.
    std::uint64_t last = static_cast<std::uint64_t>(length) << 56;
    for (std::size_t i = nWhole; i < length; ++i) {
        last |= static_cast<std::uint64_t>(pBytes[i]) << (8 * (i - nWhole));
    }
    state.Compress(last);
    state.v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) {
        state.Round();
    }
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

const unsigned char* ProcessHashKey() {
    // A static local is initialised once, even with concurrent first callers, and the returned
    // pointer stays valid.
    static const Key kKey = DrawKey();
    return kKey.bytes;
}

}  // namespace flatmap
