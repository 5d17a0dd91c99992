#include "base64_line.h"

#include <immintrin.h>

#include <array>
#include <cstdint>

namespace base64line {
namespace {

constexpr unsigned char kInvalid = 0xFF;

constexpr std::array<unsigned char, 256> MakeValues() {
    std::array<unsigned char, 256> values{};
    for (unsigned char& value : values) {
        value = kInvalid;
    }
    const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (unsigned char i = 0; i < 64; ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = i;
    }
    return values;
}
constexpr std::array<unsigned char, 256> kValues = MakeValues();

// Decodes whole quads without padding from pText up to pEnd; false at a character outside the
// alphabet.
bool DecodeQuads(const unsigned char* pText, const unsigned char* pEnd, unsigned char* pOut) {
    for (; pText < pEnd; pText += 4, pOut += 3) {
        const unsigned a = kValues[pText[0]];
        const unsigned b = kValues[pText[1]];
        const unsigned c = kValues[pText[2]];
        const unsigned d = kValues[pText[3]];
        if (((a | b | c | d) & 0x80) != 0) {
            return false;
        }
        const unsigned bits = a << 18 | b << 12 | c << 6 | d;
        pOut[0] = static_cast<unsigned char>(bits >> 16);
        pOut[1] = static_cast<unsigned char>(bits >> 8);
        pOut[2] = static_cast<unsigned char>(bits);
    }
    return true;
}

// The last quad, which may end in one or two "=": its bytes written, their number in *nLast.
bool DecodeLastQuad(const unsigned char* pQuad, unsigned char* pOut, std::size_t* nLast) {
    const std::size_t nPadding = pQuad[3] != '=' ? 0 : (pQuad[2] != '=' ? 1 : 2);
    unsigned char quad[4] = {pQuad[0], pQuad[1], pQuad[2], pQuad[3]};
    for (std::size_t i = 4 - nPadding; i < 4; ++i) {
        quad[i] = 'A';
    }
    unsigned char bytes[3];
    if (!DecodeQuads(quad, quad + 4, bytes)) {
        return false;
    }
    *nLast = 3 - nPadding;
    for (std::size_t i = 0; i < *nLast; ++i) {
        pOut[i] = bytes[i];
    }
    return true;
}

// 32 characters to 24 bytes at a time, validated by nibble lookups: the low nibble's table and
// the high nibble's have a common bit exactly for the characters outside the alphabet. Stops
// before the last quad, which the scalar code decodes with its padding; *nDone is the number of
// characters decoded.
__attribute__((target("avx2"))) bool DecodeAvx2(const unsigned char* pText, std::size_t nText,
                                                unsigned char* pOut, std::size_t* nDone) {
    const __m256i lutLow =
        _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                         0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                         0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i lutHigh =
        _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // What adds to a character to give its value, by its high nibble ("/" apart).
    const __m256i lutShift =
        _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                         -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i mask2F = _mm256_set1_epi8(0x2F);
    const __m256i gatherBytes =
        _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4,
                         10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i gatherLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    std::size_t nDecoded = 0;
    // The last quad stays for the scalar code: it may hold the padding.
    while (nDecoded + 32 + 4 <= nText) {
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pText + nDecoded));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi32(text, 4), mask2F);
        const __m256i low = _mm256_and_si256(text, mask2F);
        const __m256i invalid =
            _mm256_and_si256(_mm256_shuffle_epi8(lutLow, low), _mm256_shuffle_epi8(lutHigh, high));
        if (!_mm256_testz_si256(invalid, invalid)) {
            return false;
        }
        const __m256i isSlash = _mm256_cmpeq_epi8(text, mask2F);
        const __m256i shift = _mm256_shuffle_epi8(lutShift, _mm256_add_epi8(isSlash, high));
        const __m256i values = _mm256_add_epi8(text, shift);
        // Four 6-bit values to 24 bits in each 32-bit word, then the words' three bytes in order.
        const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
        const __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
        const __m256i bytes =
            _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, gatherBytes), gatherLanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(pOut + nDecoded / 4 * 3), bytes);
        nDecoded += 32;
    }
    *nDone = nDecoded;
    return true;
}

bool DecodeRest(const unsigned char* pText, std::size_t nText, std::size_t nDone,
                unsigned char* pOut, std::size_t* nOut) {
    std::size_t nLast = 0;
    if (!DecodeQuads(pText + nDone, pText + nText - 4, pOut + nDone / 4 * 3) ||
        !DecodeLastQuad(pText + nText - 4, pOut + (nText - 4) / 4 * 3, &nLast)) {
        return false;
    }
    *nOut = (nText - 4) / 4 * 3 + nLast;
    return true;
}

bool HasAvx2() {
    static const bool kHasAvx2 = __builtin_cpu_supports("avx2");
    return kHasAvx2;
}

}  // namespace

bool Decode(const char* pText, std::size_t nText, unsigned char* pOut, std::size_t* nOut) {
    if (nText == 0) {
        *nOut = 0;
        return true;
    }
    if (nText % 4 != 0) {
        return false;
    }
    const auto* pBytes = reinterpret_cast<const unsigned char*>(pText);
    std::size_t nDone = 0;
    if (HasAvx2() && !DecodeAvx2(pBytes, nText, pOut, &nDone)) {
        return false;
    }
    return DecodeRest(pBytes, nText, nDone, pOut, nOut);
}

bool DecodeScalar(const char* pText, std::size_t nText, unsigned char* pOut, std::size_t* nOut) {
    if (nText == 0) {
        *nOut = 0;
        return true;
    }
    if (nText % 4 != 0) {
        return false;
    }
    return DecodeRest(reinterpret_cast<const unsigned char*>(pText), nText, 0, pOut, nOut);
}

bool UsesAvx2() {
    return HasAvx2();
}

}  // namespace base64line
