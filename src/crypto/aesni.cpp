#include "crypto/aesni.h"

#if VELMORA_AESNI_ENGINE

#include <emmintrin.h>
#include <wmmintrin.h>

// Only the functions below may use AES and SSE2 instructions, so this file is compiled for the
// plain target and each function names its own; nothing else here or in an inline function
// from a header can carry them onto a processor without them. The entry points realign the
// stack on 32-bit x86, where a caller owes only 4-byte alignment and spilled vectors need 16.
#if defined(__i386__)
#define VELMORA_AESNI_ENTRY __attribute__((target("aes,sse2"), force_align_arg_pointer))
#else
#define VELMORA_AESNI_ENTRY __attribute__((target("aes,sse2")))
#endif
#define VELMORA_AESNI_INLINE __attribute__((target("aes,sse2"), always_inline)) inline

namespace crypto {
namespace {

// Blocks in flight at once: AESENC and AESDEC take several cycles but start one every cycle or
// two, so independent blocks hide the latency. 32-bit x86 has eight vector registers, not 16.
#if defined(__x86_64__)
constexpr int kLanes = 8;
#else
constexpr int kLanes = 4;
#endif

VELMORA_AESNI_INLINE __m128i Load(const void* bytes) {
    return _mm_loadu_si128(static_cast<const __m128i*>(bytes));
}

VELMORA_AESNI_INLINE void Store(void* bytes, __m128i value) {
    _mm_storeu_si128(static_cast<__m128i*>(bytes), value);
}

VELMORA_AESNI_INLINE const unsigned char* RoundKey(const AesKeySchedule* schedule, int round) {
    return reinterpret_cast<const unsigned char*>(schedule->words + 4 * round);
}

// The forward cipher, or the equivalent inverse cipher with the decryption schedule in order,
// on `lanes` blocks at once, round by round.
template <int lanes, bool bEncrypt>
VELMORA_AESNI_INLINE void CipherLanes(const AesKeySchedule* schedule, __m128i* blocks) {
    const int rounds = schedule->nk + 6;
    __m128i key = Load(RoundKey(schedule, 0));
#pragma GCC unroll 8
    for (int i = 0; i < lanes; ++i) {
        blocks[i] = _mm_xor_si128(blocks[i], key);
    }
    for (int round = 1; round < rounds; ++round) {
        key = Load(RoundKey(schedule, round));
#pragma GCC unroll 8
        for (int i = 0; i < lanes; ++i) {
            blocks[i] =
                bEncrypt ? _mm_aesenc_si128(blocks[i], key) : _mm_aesdec_si128(blocks[i], key);
        }
    }
    key = Load(RoundKey(schedule, rounds));
#pragma GCC unroll 8
    for (int i = 0; i < lanes; ++i) {
        blocks[i] =
            bEncrypt ? _mm_aesenclast_si128(blocks[i], key) : _mm_aesdeclast_si128(blocks[i], key);
    }
}

// ECB over `lanes` blocks: every block read before any is written, so in may equal out.
template <int lanes, bool bEncrypt>
VELMORA_AESNI_INLINE void EcbLanes(const AesKeySchedule* schedule, const unsigned char* in,
                                   unsigned char* out) {
    __m128i blocks[lanes];
#pragma GCC unroll 8
    for (int i = 0; i < lanes; ++i) {
        blocks[i] = Load(in + 16 * i);
    }
    CipherLanes<lanes, bEncrypt>(schedule, blocks);
#pragma GCC unroll 8
    for (int i = 0; i < lanes; ++i) {
        Store(out + 16 * i, blocks[i]);
    }
}

template <bool bEncrypt>
VELMORA_AESNI_INLINE void EcbRun(const AesKeySchedule* schedule, const unsigned char* in,
                                 unsigned char* out, std::size_t blocks) {
    for (; blocks >= kLanes; blocks -= kLanes, in += 16 * kLanes, out += 16 * kLanes) {
        EcbLanes<kLanes, bEncrypt>(schedule, in, out);
    }
    for (; blocks != 0; --blocks, in += 16, out += 16) {
        EcbLanes<1, bEncrypt>(schedule, in, out);
    }
}

// CBC decryption of `lanes` blocks: each plain block is its decryption XOR the cipher block
// before it, *previous for the first. All cipher blocks are read before any plain block is
// written, so in may equal out.
template <int lanes>
VELMORA_AESNI_INLINE void CbcDecryptLanes(const AesKeySchedule* schedule, __m128i* previous,
                                          const unsigned char* in, unsigned char* out) {
    __m128i blocks[lanes];
    __m128i cipher[lanes];
#pragma GCC unroll 8
    for (int i = 0; i < lanes; ++i) {
        cipher[i] = Load(in + 16 * i);
        blocks[i] = cipher[i];
    }
    CipherLanes<lanes, false>(schedule, blocks);
    blocks[0] = _mm_xor_si128(blocks[0], *previous);
#pragma GCC unroll 8
    for (int i = 1; i < lanes; ++i) {
        blocks[i] = _mm_xor_si128(blocks[i], cipher[i - 1]);
    }
    *previous = cipher[lanes - 1];
#pragma GCC unroll 8
    for (int i = 0; i < lanes; ++i) {
        Store(out + 16 * i, blocks[i]);
    }
}

}  // namespace

VELMORA_AESNI_ENTRY void AesNiEncryptBlock(const AesKeySchedule* schedule,
                                           unsigned char block[16]) {
    EcbLanes<1, true>(schedule, block, block);
}

VELMORA_AESNI_ENTRY void AesNiDecryptBlock(const AesKeySchedule* schedule,
                                           unsigned char block[16]) {
    EcbLanes<1, false>(schedule, block, block);
}

VELMORA_AESNI_ENTRY void AesNiEcbEncrypt(const AesKeySchedule* schedule, const unsigned char* in,
                                         unsigned char* out, std::size_t blocks) {
    EcbRun<true>(schedule, in, out, blocks);
}

VELMORA_AESNI_ENTRY void AesNiEcbDecrypt(const AesKeySchedule* schedule, const unsigned char* in,
                                         unsigned char* out, std::size_t blocks) {
    EcbRun<false>(schedule, in, out, blocks);
}

// Each block waits for the one before it, so CBC encryption runs one block at a time.
VELMORA_AESNI_ENTRY void AesNiCbcEncrypt(const AesKeySchedule* schedule, unsigned char feedback[16],
                                         const unsigned char* in, unsigned char* out,
                                         std::size_t blocks) {
    __m128i chain = Load(feedback);
    for (; blocks != 0; --blocks, in += 16, out += 16) {
        chain = _mm_xor_si128(chain, Load(in));
        CipherLanes<1, true>(schedule, &chain);
        Store(out, chain);
    }
    Store(feedback, chain);
}

VELMORA_AESNI_ENTRY void AesNiCbcDecrypt(const AesKeySchedule* schedule, unsigned char feedback[16],
                                         const unsigned char* in, unsigned char* out,
                                         std::size_t blocks) {
    __m128i previous = Load(feedback);
    for (; blocks >= kLanes; blocks -= kLanes, in += 16 * kLanes, out += 16 * kLanes) {
        CbcDecryptLanes<kLanes>(schedule, &previous, in, out);
    }
    for (; blocks != 0; --blocks, in += 16, out += 16) {
        CbcDecryptLanes<1>(schedule, &previous, in, out);
    }
    Store(feedback, previous);
}

}  // namespace crypto

#endif  // VELMORA_AESNI_ENGINE
