// The string scan of the quick reading: 16 bytes a step in SSE2 registers where every processor
// of the build has them, else eight to a word.
#include "public/plainjsonscan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plainjson {

const char* FindStringStop(const char* text) {
    const char* pByte = text;
#if defined(__SSE2__)
    const __m128i kQuote = _mm_set1_epi8('"');
    const __m128i kBackslash = _mm_set1_epi8('\\');
    const __m128i kLastControl = _mm_set1_epi8(0x1F);
    for (;; pByte += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pByte));
        // A byte no greater than 0x1F is its own minimum with 0x1F.
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, kQuote), _mm_cmpeq_epi8(block, kBackslash)),
            _mm_cmpeq_epi8(_mm_min_epu8(block, kLastControl), block));
        const int mask = _mm_movemask_epi8(stops);
        if (mask != 0) {
            return pByte + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
#else
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    // A byte below n sets its high bit in (word - n * kOnes) & ~word, for n up to 0x80; the test
    // may also flag bytes above a true one, so the bytes of a flagged word are looked at one by
    // one.
    const auto hasStop = [](std::uint64_t word) {
        const std::uint64_t quotes = word ^ ('"' * kOnes);
        const std::uint64_t backslashes = word ^ ('\\' * kOnes);
        return (((word - 0x20 * kOnes) & ~word) | ((quotes - kOnes) & ~quotes) |
                ((backslashes - kOnes) & ~backslashes)) &
               kHighBits;
    };
    for (;; pByte += 8) {
        std::uint64_t word;
        std::memcpy(&word, pByte, sizeof word);
        if (hasStop(word) != 0) {
            break;
        }
    }
    while (*pByte != '"' && *pByte != '\\' && static_cast<unsigned char>(*pByte) >= 0x20) {
        ++pByte;
    }
    return pByte;
#endif
}

}  // namespace plainjson
