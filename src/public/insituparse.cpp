// The slack behind a text parsed in place, and the choice between RapidJSON's SSE2 and scalar
// string scans.
#include "public/insituparse.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void AppendParseSlack(std::string* text) {
    text->append(kParseSlack, '\0');
}

namespace {

// The test below for one byte.
bool IsNearEndOfControls(char byte) {
    return (static_cast<unsigned char>(byte) & 0xF8) == 0x18;
}

}  // namespace

// RapidJSON's SSE2 scan lets the raw control characters 0x1A to 0x1F through. The test looks for
// bytes from 0x18 to 0x1F: coarser than the gap, so that it may send a text to the scalar parse
// needlessly but never lets one through. It runs over every byte of every text parsed, so it
// takes 64 bytes a step: in SSE2 registers where every processor of the build has them, else
// eight to a word.
bool NeedsScalarScan(const char* text, std::size_t length) {
    const char* pByte = text;
    const char* const pEnd = text + length;
#if defined(__SSE2__)
    const __m128i kHighFive = _mm_set1_epi8(static_cast<char>(0xF8));
    const __m128i kNearEnd = _mm_set1_epi8(0x18);
    const auto found = [&](const char* bytes) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        return _mm_cmpeq_epi8(_mm_and_si128(block, kHighFive), kNearEnd);
    };
    for (; pEnd - pByte >= 64; pByte += 64) {
        const __m128i hits = _mm_or_si128(_mm_or_si128(found(pByte), found(pByte + 16)),
                                          _mm_or_si128(found(pByte + 32), found(pByte + 48)));
        if (_mm_movemask_epi8(hits) != 0) {
            return true;
        }
    }
#else
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    // Bytes 0x18 to 0x1F become 0 to 7, and a byte below 8 sets its high bit.
    const auto found = [](const char* bytes) {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        word ^= 0x18 * kOnes;
        return (word - 8 * kOnes) & ~word & kHighBits;
    };
    for (; pEnd - pByte >= 64; pByte += 64) {
        std::uint64_t hits = 0;
        for (int nWord = 0; nWord < 8; ++nWord) {
            hits |= found(pByte + 8 * nWord);
        }
        if (hits != 0) {
            return true;
        }
    }
#endif
    for (; pByte != pEnd; ++pByte) {
        if (IsNearEndOfControls(*pByte)) {
            return true;
        }
    }
    return false;
}
