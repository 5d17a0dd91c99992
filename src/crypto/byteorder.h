// Word loads and stores at fixed byte orders. They go through memcpy, so any alignment is fine
// and no object is read through a pointer of another type; compilers turn them into plain moves.
#ifndef VELMORA_CRYPTO_BYTEORDER_H
#define VELMORA_CRYPTO_BYTEORDER_H

#include <cstdint>
#include <cstring>

namespace crypto {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kHostIsLittleEndian = false;
#else
constexpr bool kHostIsLittleEndian = true;
#endif

inline std::uint32_t ByteSwap32(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) |
           (value << 24);
}

inline std::uint32_t LoadLe32(const void* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return kHostIsLittleEndian ? value : ByteSwap32(value);
}

inline void StoreLe32(void* bytes, std::uint32_t value) {
    value = kHostIsLittleEndian ? value : ByteSwap32(value);
    std::memcpy(bytes, &value, sizeof value);
}

inline std::uint32_t LoadBe32(const void* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return kHostIsLittleEndian ? ByteSwap32(value) : value;
}

inline void StoreBe32(void* bytes, std::uint32_t value) {
    value = kHostIsLittleEndian ? ByteSwap32(value) : value;
    std::memcpy(bytes, &value, sizeof value);
}

constexpr std::uint32_t Rotl32(std::uint32_t value, unsigned steps) {
    steps &= 31;
    return steps == 0 ? value : (value << steps) | (value >> (32 - steps));
}

constexpr std::uint32_t Rotr32(std::uint32_t value, unsigned steps) {
    steps &= 31;
    return steps == 0 ? value : (value >> steps) | (value << (32 - steps));
}

}  // namespace crypto

#endif  // VELMORA_CRYPTO_BYTEORDER_H
