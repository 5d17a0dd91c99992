// SipHash-2-4, the keyed 64-bit hash of Aumasson and Bernstein: without its 16-byte key nobody
// can choose texts that collide, so a table keyed by it stays fast whatever texts fill it.
#ifndef VELMORA_CRYPTO_SIPHASH_H
#define VELMORA_CRYPTO_SIPHASH_H

#include <cstddef>
#include <cstdint>

namespace crypto {

// The hash of the length bytes at data under key, as the reference implementation gives it
// (its 8 output bytes read as a little-endian number).
std::uint64_t SipHash24(const unsigned char key[16], const void* data, std::size_t length);

}  // namespace crypto

#endif  // VELMORA_CRYPTO_SIPHASH_H
