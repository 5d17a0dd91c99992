#include "crypto/base64.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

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
std::uint32_t SextetOf(char c) {
    return static_cast<std::uint32_t>(
        static_cast<std::int32_t>(Base64DecodeTable[static_cast<unsigned char>(c)]));
}

bool IsValidSextet(std::uint32_t value) {
    return value < 64;
}

bool IsSeparator(char c) {
    return c != '\0' && std::strchr(kBase64Separators, c) != nullptr;
}

// Decodes one run without separators in whole groups of four; a rest of one to three characters
// is ignored. Each byte is written when the later of its two characters is valid.
int Base64DecodeRun(char* out, const char* run, unsigned length) {
    if (run == nullptr || length == 0) {
        return 0;
    }
    int nWritten = 0;
    for (unsigned offset = 0; length - offset >= 4; offset += 4) {
        const std::uint32_t a = SextetOf(run[offset]);
        const std::uint32_t b = SextetOf(run[offset + 1]);
        const std::uint32_t c = SextetOf(run[offset + 2]);
        const std::uint32_t d = SextetOf(run[offset + 3]);
        if (IsValidSextet(b)) {
            out[nWritten++] = static_cast<char>(((a << 2) + (b >> 4)) & 0xFF);
        }
        if (IsValidSextet(c)) {
            out[nWritten++] = static_cast<char>(((b << 4) + (c >> 2)) & 0xFF);
        }
        if (IsValidSextet(d)) {
            out[nWritten++] = static_cast<char>(((c << 6) + d) & 0xFF);
        }
    }
    return nWritten;
}

}  // namespace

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
    const std::uint64_t nText = std::strlen(text);
    if (nText / 4 * 3 > INT_MAX) {
        return nullptr;  // the byte count could not be reported
    }
    auto* pBytes = static_cast<char*>(std::malloc(SaturatedSize(nText / 4 * 3 + 3)));
    if (pBytes == nullptr) {
        return nullptr;
    }
    int nBytes = 0;
    char* pRun = text;
    while (*pRun != '\0') {
        if (IsSeparator(*pRun)) {
            ++pRun;
            continue;
        }
        char* pEnd = pRun;
        while (*pEnd != '\0' && !IsSeparator(*pEnd)) {
            ++pEnd;
        }
        const bool bLast = *pEnd == '\0';
        *pEnd = '\0';
        nBytes += Base64DecodeRun(pBytes + nBytes, pRun, static_cast<unsigned>(pEnd - pRun));
        pRun = bLast ? pEnd : pEnd + 1;
    }
    pBytes[nBytes] = '\0';
    *length = nBytes;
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
    int nLength = 0;
    const std::unique_ptr<char, FreeDeleter> pBytes(Base64Decode(&text[0], &nLength));
    if (!pBytes) {
        return std::string();
    }
    return std::string(pBytes.get(), static_cast<std::size_t>(nLength));
}
