#include "crypto/base64.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#include "crypto/base64simd.h"
#include "crypto/byteorder.h"

namespace crypto {
namespace {

constexpr char Base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kBase64Pad = '=';
constexpr char kBase64Separators[] = "\r\n\t ";

// The 6-bit value of every alphabet character, -1 for every other byte (the pad character,
// separators and all bytes from 0x80 up included). Built by the compiler, so there is nothing
// to initialise at run time.
constexpr std::array<signed char, 256> MakeBase64DecodeTable() {
    std::array<signed char, 256> table{};
    for (signed char& entry : table) {
        entry = -1;
    }
    for (int value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(Base64Alphabet[value])] = static_cast<signed char>(value);
    }
    return table;
}

constexpr std::array<signed char, 256> Base64DecodeTable = MakeBase64DecodeTable();

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// A size computed in 64 bits, or the largest size when it does not fit: malloc then fails
// instead of returning a buffer that is too small.
std::size_t SaturatedSize(std::uint64_t nSize) {
    return nSize > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(nSize);
}

// The 6-bit value of a text byte, or all bits set for an invalid one. The arithmetic stays in
// unsigned types: an invalid value that enters a byte contributes its set bits, and no negative
// value is ever shifted.
std::uint32_t SextetOf(unsigned char c) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(Base64DecodeTable[c]));
}

bool IsValidSextet(std::uint32_t value) {
    return value < 64;
}

// What a text byte is to the decoder: its 6-bit value, or one of the classes below, all of
// which have bit 6 set, so that one test tells whether four characters are all valid.
constexpr std::uint8_t kClassInvalid = 0x40;
constexpr std::uint8_t kClassSeparator = 0x41;

constexpr std::array<std::uint8_t, 256> MakeBase64ClassTable() {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[c] = Base64DecodeTable[c] >= 0 ? static_cast<std::uint8_t>(Base64DecodeTable[c])
                                             : kClassInvalid;
    }
    for (const char* p = kBase64Separators; *p != '\0'; ++p) {
        table[static_cast<unsigned char>(*p)] = kClassSeparator;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> Base64ClassTable = MakeBase64ClassTable();

// The three bytes of a group of four valid characters as the low bytes of a little-endian
// word, each character's bits looked up already in place: table k gives character k's share.
// Any other character sets the top byte, kGroupInvalid.
constexpr std::uint32_t kGroupInvalid = 0xFF000000u;

constexpr std::uint32_t GroupShare(int position, std::uint32_t value) {
    switch (position) {
        case 0:
            return value << 2;
        case 1:
            return (value >> 4) | ((value & 15) << 12);
        case 2:
            return ((value >> 2) << 8) | ((value & 3) << 22);
        default:
            return value << 16;
    }
}

constexpr std::array<std::array<std::uint32_t, 256>, 4> MakeGroupTables() {
    std::array<std::array<std::uint32_t, 256>, 4> tables{};
    for (int position = 0; position < 4; ++position) {
        for (int c = 0; c < 256; ++c) {
            const int value = Base64DecodeTable[c];
            tables[position][c] = value >= 0
                                      ? GroupShare(position, static_cast<std::uint32_t>(value))
                                      : kGroupInvalid;
        }
    }
    return tables;
}

constexpr std::array<std::array<std::uint32_t, 256>, 4> Base64GroupTables = MakeGroupTables();

std::uint32_t GroupWord(const unsigned char* group) {
    return Base64GroupTables[0][group[0]] | Base64GroupTables[1][group[1]] |
           Base64GroupTables[2][group[2]] | Base64GroupTables[3][group[3]];
}

// One group of four characters of a run, some of them invalid: each byte is written when the
// later of its two characters is valid; the first character is not tested.
unsigned DecodeGroupWithInvalid(const unsigned char* group, unsigned char* out) {
    const std::uint32_t a = SextetOf(group[0]);
    const std::uint32_t b = SextetOf(group[1]);
    const std::uint32_t c = SextetOf(group[2]);
    const std::uint32_t d = SextetOf(group[3]);
    unsigned nWritten = 0;
    if (IsValidSextet(b)) {
        out[nWritten++] = static_cast<unsigned char>(((a << 2) + (b >> 4)) & 0xFF);
    }
    if (IsValidSextet(c)) {
        out[nWritten++] = static_cast<unsigned char>(((b << 4) + (c >> 2)) & 0xFF);
    }
    if (IsValidSextet(d)) {
        out[nWritten++] = static_cast<unsigned char>(((c << 6) + d) & 0xFF);
    }
    return nWritten;
}

// Decodes nText characters (no NUL among them) into out, which has room for nText / 4 * 3 + 1
// bytes, in one pass. The text splits into runs at separators, as a tokeniser splits it; with
// kSplitInPlace, as the tokeniser does, the separator that ends a run is overwritten with NUL.
// Each run decodes in whole groups of four from its start; a rest of one to three characters,
// or a group cut by a separator, is dropped. Where decodeBlocks is given, it takes the long
// stretches of alphabet characters at the start of each run and after each damaged group.
// Returns the number of bytes written.
template <bool kSplitInPlace>
std::size_t DecodeRuns(std::conditional_t<kSplitInPlace, char, const char>* text, std::size_t nText,
                       unsigned char* out, Base64BlockDecoder decodeBlocks) {
    using Byte = std::conditional_t<kSplitInPlace, unsigned char, const unsigned char>;
    auto* p = reinterpret_cast<Byte*>(text);
    const unsigned char* const pEnd = p + nText;
    unsigned char* pOut = out;
    const std::uint8_t* const classOf = Base64ClassTable.data();
    while (p < pEnd) {
        if (classOf[*p] == kClassSeparator) {
            ++p;  // no empty runs between consecutive separators
            continue;
        }
        bool bAfterDamage = true;  // the run's start counts as one
        while (bAfterDamage) {
            bAfterDamage = false;
            if (decodeBlocks != nullptr) {
                const std::size_t nDone = decodeBlocks(p, static_cast<std::size_t>(pEnd - p), pOut);
                p += nDone;
                pOut += nDone / 4 * 3;
            }
            // Two whole groups at a time while all eight characters are valid.
            while (pEnd - p >= 8) {
                const std::uint32_t word0 = GroupWord(p);
                const std::uint32_t word1 = GroupWord(p + 4);
                if (((word0 | word1) & kGroupInvalid) != 0) {
                    break;
                }
                crypto::StoreLe32(pOut, word0);
                crypto::StoreLe32(pOut + 3, word1);
                pOut += 6;
                p += 8;
            }
            while (pEnd - p >= 4) {
                const std::uint32_t a = classOf[p[0]];
                const std::uint32_t b = classOf[p[1]];
                const std::uint32_t c = classOf[p[2]];
                const std::uint32_t d = classOf[p[3]];
                if (((a | b | c | d) & kClassInvalid) == 0) {
                    const std::uint32_t bits = (a << 18) | (b << 12) | (c << 6) | d;
                    pOut[0] = static_cast<unsigned char>(bits >> 16);
                    pOut[1] = static_cast<unsigned char>(bits >> 8);
                    pOut[2] = static_cast<unsigned char>(bits);
                    pOut += 3;
                    p += 4;
                    continue;
                }
                if (a == kClassSeparator || b == kClassSeparator || c == kClassSeparator ||
                    d == kClassSeparator) {
                    break;  // the run ends inside this group
                }
                pOut += DecodeGroupWithInvalid(p, pOut);
                p += 4;
                bAfterDamage = true;  // the faster loops may take the rest of the run again
                break;
            }
        }
        // The run's rest up to its separator is dropped; the separator ends the run.
        while (p < pEnd && classOf[*p] != kClassSeparator) {
            ++p;
        }
        if (p < pEnd) {
            if constexpr (kSplitInPlace) {
                *p = '\0';
            }
            ++p;
        }
    }
    return static_cast<std::size_t>(pOut - out);
}

// Whether the most bytes a text of nText characters can decode to fit the int count that the
// buffer-level decoder reports.
bool DecodedSizeFits(std::uint64_t nText) {
    return nText / 4 * 3 <= INT_MAX;
}

}  // namespace
}  // namespace crypto

using crypto::Base64Alphabet;
using crypto::DecodedSizeFits;
using crypto::DecodeRuns;
using crypto::FreeDeleter;
using crypto::kBase64Pad;
using crypto::SaturatedSize;

char* Base64Encode(const unsigned char* data, unsigned* length) {
    if (data == nullptr || length == nullptr || *length == 0) {
        return nullptr;
    }
    const std::uint64_t nInput = *length;
    const std::uint64_t nChars = (nInput + 2) / 3 * 4;
    if (nChars > UINT_MAX) {
        return nullptr;  // the character count could not be reported
    }
    auto* pText = static_cast<char*>(std::malloc(SaturatedSize(nInput / 3 * 4 + 5)));
    if (pText == nullptr) {
        return nullptr;
    }
    char* pOut = pText;
    for (std::uint64_t offset = 0; offset < nInput; offset += 3) {
        const std::uint64_t nGroup = nInput - offset < 3 ? nInput - offset : 3;
        const unsigned b0 = data[offset];
        const unsigned b1 = nGroup > 1 ? data[offset + 1] : 0;
        const unsigned b2 = nGroup > 2 ? data[offset + 2] : 0;
        *pOut++ = Base64Alphabet[b0 >> 2];
        *pOut++ = Base64Alphabet[((b0 & 3) << 4) + (b1 >> 4)];
        *pOut++ = nGroup > 1 ? Base64Alphabet[((b1 & 15) << 2) + (b2 >> 6)] : kBase64Pad;
        *pOut++ = nGroup > 2 ? Base64Alphabet[b2 & 63] : kBase64Pad;
    }
    *pOut = '\0';
    *length = static_cast<unsigned>(nChars);
    return pText;
}

char* Base64Decode(char* text, int* length) {
    if (text == nullptr || length == nullptr || text[0] == '\0') {
        return nullptr;
    }
    const std::size_t nText = std::strlen(text);
    if (!DecodedSizeFits(nText)) {
        return nullptr;  // the byte count could not be reported
    }
    auto* pBytes = static_cast<char*>(std::malloc(SaturatedSize(std::uint64_t{nText} / 4 * 3 + 3)));
    if (pBytes == nullptr) {
        return nullptr;
    }
    const std::size_t nBytes = DecodeRuns<true>(
        text, nText, reinterpret_cast<unsigned char*>(pBytes), crypto::ActiveBase64BlockDecoder());
    pBytes[nBytes] = '\0';
    *length = static_cast<int>(nBytes);
    return pBytes;
}

std::string Base64EncodeText(std::string bytes) {
    if (bytes.size() > UINT_MAX) {
        return std::string();
    }
    unsigned nLength = static_cast<unsigned>(bytes.size());
    const std::unique_ptr<char, FreeDeleter> pText(
        Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), &nLength));
    if (!pText) {
        return std::string();
    }
    return std::string(pText.get(), nLength);
}

std::string Base64DecodeText(std::string text) {
    return Base64DecodeText(text.data(), text.size());
}

std::size_t Base64DecodeInto(const char* text, std::size_t length, unsigned char* out) {
    const void* pNul = std::memchr(text, '\0', length);
    const std::size_t nText =
        pNul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(pNul) - text) : length;
    if (nText == 0 || !DecodedSizeFits(nText)) {
        return 0;
    }
    return DecodeRuns<false>(text, nText, out, crypto::ActiveBase64BlockDecoder());
}

std::string Base64DecodeText(const char* text, std::size_t length) {
    // The same bytes as Base64Decode, decoded straight into the result: its one allocation.
    std::string strBytes(length / 4 * 3 + 1, '\0');
    strBytes.resize(Base64DecodeInto(text, length, reinterpret_cast<unsigned char*>(&strBytes[0])));
    return strBytes;
}
