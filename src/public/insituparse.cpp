// The slack behind a text parsed in place, and the choice between RapidJSON's SSE2 and scalar
// string scans.
#include "public/insituparse.h"

#include <cstdint>
#include <cstring>

void AppendParseSlack(std::string* text) {
    text->append(kParseSlack, '\0');
}

// RapidJSON's SSE2 scan lets the raw control characters 0x1A to 0x1F through. The test looks for
// bytes from 0x18 to 0x1F, eight at a time: coarser than the gap, so that it may send a text to
// the scalar parse needlessly but never lets one through.
bool NeedsScalarScan(const char* text, std::size_t length) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    // Bytes 0x18 to 0x1F become 0 to 7, and a byte below 8 sets its high bit.
    const auto found = [](const char* bytes) {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        word ^= 0x18 * kOnes;
        return (word - 8 * kOnes) & ~word & kHighBits;
    };
    const char* pByte = text;
    const char* const pEnd = text + length;
    for (; pEnd - pByte >= 32; pByte += 32) {
        if ((found(pByte) | found(pByte + 8) | found(pByte + 16) | found(pByte + 24)) != 0) {
            return true;
        }
    }
    for (; pEnd - pByte >= 8; pByte += 8) {
        if (found(pByte) != 0) {
            return true;
        }
    }
    for (; pByte != pEnd; ++pByte) {
        if ((static_cast<unsigned char>(*pByte) & 0xF8) == 0x18) {
            return true;
        }
    }
    return false;
}
