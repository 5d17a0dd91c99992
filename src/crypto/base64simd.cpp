#include "crypto/base64simd.h"

#if VELMORA_BASE64_SSSE3_ENGINE

#include <immintrin.h>

// Only the functions below may use SSSE3 or AVX2 instructions, so this file is compiled for the
// plain target and each function names its own; nothing else here or in an inline function
// from a header can carry them onto a processor without them. The entry points realign the
// stack on 32-bit x86, where a caller owes only 4-byte alignment and spilled vectors need 16.
#if defined(__i386__)
#define VELMORA_SIMD_ENTRY_ALIGNMENT force_align_arg_pointer
#else
#define VELMORA_SIMD_ENTRY_ALIGNMENT
#endif
#define VELMORA_SSSE3_ENTRY __attribute__((target("ssse3"), VELMORA_SIMD_ENTRY_ALIGNMENT))
#define VELMORA_SSSE3_INLINE __attribute__((target("ssse3"), always_inline)) inline
#define VELMORA_AVX2_ENTRY __attribute__((target("avx2"), VELMORA_SIMD_ENTRY_ALIGNMENT))
#define VELMORA_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace crypto {
namespace {

// A table of 16 bytes that PSHUFB indexes, as vectors load it.
struct alignas(16) ByteTable {
    signed char bytes[16];
};

// A character is looked up by its two nibbles. Its high nibble gives its class, one bit:
// 0x01 for 0x2_ ('+' and '/'), 0x02 for 0x3_ (digits), 0x04 for 0x4_ and 0x6_ (letters after
// '@' and '`'), 0x08 for 0x5_ and 0x7_ (letters up to 'Z' and 'z'), 0x10 for every other row,
// none of which holds an alphabet character. Its low nibble gives the classes in which that
// nibble is no alphabet character; the character is one when the two share no bit.
constexpr ByteTable kClassOfHighNibble = {{0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10,
                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10}};
constexpr ByteTable kInvalidForLowNibble = {{0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                             0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A}};
// What an alphabet character adds to itself to become its value, by its high nibble, where
// '/' (0x2F) counts in row 1 to tell it from '+' (0x2B): '/' +16, '+' +19, digits +4, 'A' to
// 'Z' -65, 'a' to 'z' -71.
constexpr ByteTable kOffsetByRow = {{0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0}};
// After the merge, each group's 24 bits lie in the low three bytes of its 32-bit word, least
// significant first: this takes them most significant first, as the bytes follow in the text.
constexpr ByteTable kGroupBytes = {{2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1}};

// Byte-wise sums, wrapping, in the compiler's vector arithmetic: what _mm_add_epi8 and
// _mm256_add_epi8 do, without the intrinsics that the portability check flags (and cannot be
// told about) in a file that is the x86 engine on purpose.
using Lanes16 = unsigned char __attribute__((vector_size(16)));
using Lanes32 = unsigned char __attribute__((vector_size(32)));

VELMORA_SSSE3_INLINE __m128i AddBytes(__m128i a, __m128i b) {
    return (__m128i)((Lanes16)a + (Lanes16)b);
}

VELMORA_AVX2_INLINE __m256i AddBytes(__m256i a, __m256i b) {
    return (__m256i)((Lanes32)a + (Lanes32)b);
}

VELMORA_SSSE3_INLINE __m128i Load(const ByteTable& table) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(table.bytes));
}

// The table in both 16-byte halves, which the 256-bit PSHUFB indexes each on its own.
VELMORA_AVX2_INLINE __m256i LoadBoth(const ByteTable& table) {
    return _mm256_broadcastsi128_si256(Load(table));
}

// Each group of four 6-bit values merged into its 24 bits: pairs first (the first of a pair
// times 64 plus the second), then the pairs (the first times 4096 plus the second).
constexpr int kPairWeights = 0x01400140;
constexpr int kGroupWeights = 0x00011000;

// A block's wide store reaches past its own bytes: 4 for the 16-byte store of 12, 8 for the
// 32-byte store of 24. The room out has for the rest of the text covers that when at least 4
// or 12 more characters follow the block (each four of them promise three more bytes).
constexpr std::size_t kSsse3Block = 16;
constexpr std::size_t kSsse3Follow = 4;
constexpr std::size_t kAvx2Block = 32;
constexpr std::size_t kAvx2Follow = 12;

// The 6-bit values of 16 characters into values, when all of them are alphabet characters.
VELMORA_SSSE3_INLINE bool TranslateBlock(__m128i chars, __m128i* values) {
    const __m128i nibbleMask = _mm_set1_epi8(0x0F);
    const __m128i highNibbles = _mm_and_si128(_mm_srli_epi32(chars, 4), nibbleMask);
    const __m128i lowNibbles = _mm_and_si128(chars, nibbleMask);
    const __m128i classes = _mm_shuffle_epi8(Load(kClassOfHighNibble), highNibbles);
    const __m128i invalidIn = _mm_shuffle_epi8(Load(kInvalidForLowNibble), lowNibbles);
    const __m128i invalid = _mm_and_si128(classes, invalidIn);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(invalid, _mm_setzero_si128())) != 0xFFFF) {
        return false;
    }
    const __m128i slashes = _mm_cmpeq_epi8(chars, _mm_set1_epi8('/'));  // -1 where '/'
    const __m128i offsets = _mm_shuffle_epi8(Load(kOffsetByRow), AddBytes(highNibbles, slashes));
    *values = AddBytes(chars, offsets);
    return true;
}

// The 12 bytes of 16 values in the low 12 bytes.
VELMORA_SSSE3_INLINE __m128i PackBlock(__m128i values) {
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(kPairWeights));
    const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(kGroupWeights));
    return _mm_shuffle_epi8(groups, Load(kGroupBytes));
}

// 16-character blocks from text + done on, for the SSSE3 engine and the AVX2 engine's last
// ones. Returns where they stopped.
VELMORA_SSSE3_INLINE std::size_t DecodeSsse3Blocks(const unsigned char* text, std::size_t nText,
                                                   unsigned char* out, std::size_t done) {
    while (nText - done >= kSsse3Block + kSsse3Follow) {
        __m128i values;
        if (!TranslateBlock(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + done)),
                            &values)) {
            break;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done / 4 * 3), PackBlock(values));
        done += kSsse3Block;
    }
    return done;
}

// The same as TranslateBlock for 32 characters: the lookups work within each 16-byte half, and
// both halves take the same tables.
VELMORA_AVX2_INLINE bool TranslateBlock(__m256i chars, __m256i* values) {
    const __m256i nibbleMask = _mm256_set1_epi8(0x0F);
    const __m256i highNibbles = _mm256_and_si256(_mm256_srli_epi32(chars, 4), nibbleMask);
    const __m256i lowNibbles = _mm256_and_si256(chars, nibbleMask);
    const __m256i classes = _mm256_shuffle_epi8(LoadBoth(kClassOfHighNibble), highNibbles);
    const __m256i invalidIn = _mm256_shuffle_epi8(LoadBoth(kInvalidForLowNibble), lowNibbles);
    const __m256i invalid = _mm256_and_si256(classes, invalidIn);
    if (_mm256_testz_si256(invalid, invalid) == 0) {
        return false;
    }
    const __m256i slashes = _mm256_cmpeq_epi8(chars, _mm256_set1_epi8('/'));
    const __m256i offsets =
        _mm256_shuffle_epi8(LoadBoth(kOffsetByRow), AddBytes(highNibbles, slashes));
    *values = AddBytes(chars, offsets);
    return true;
}

// The 24 bytes of 32 values in the low 24 bytes: each half packs its 12, then the words of
// the high half's move down beside them.
VELMORA_AVX2_INLINE __m256i PackBlock(__m256i values) {
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(kPairWeights));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(kGroupWeights));
    const __m256i halves = _mm256_shuffle_epi8(groups, LoadBoth(kGroupBytes));
    return _mm256_permutevar8x32_epi32(halves, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

}  // namespace

VELMORA_SSSE3_ENTRY std::size_t Base64Ssse3DecodeBlocks(const unsigned char* text,
                                                        std::size_t nText, unsigned char* out) {
    return DecodeSsse3Blocks(text, nText, out, 0);
}

#if VELMORA_BASE64_AVX2_ENGINE
VELMORA_AVX2_ENTRY std::size_t Base64Avx2DecodeBlocks(const unsigned char* text, std::size_t nText,
                                                      unsigned char* out) {
    std::size_t done = 0;
    while (nText - done >= kAvx2Block + kAvx2Follow) {
        __m256i values;
        if (!TranslateBlock(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + done)),
                            &values)) {
            break;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done / 4 * 3), PackBlock(values));
        done += kAvx2Block;
    }
    return DecodeSsse3Blocks(text, nText, out, done);
}
#endif

}  // namespace crypto

#endif  // VELMORA_BASE64_SSSE3_ENGINE
