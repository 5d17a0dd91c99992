// A quick reading of the JSON texts the library meets nearly always: no escapes, no raw control
// characters in strings, integers of RapidJSON's int or unsigned range, and shallow nesting. For
// such a text it hands a handler (RapidJSON's Handler concept) exactly the events RapidJSON's
// in-place reader would, without writing to the text; at anything else it declines, and the
// caller parses the text with RapidJSON, whose answers (and error offsets) stay the reference.
#ifndef VELMORA_PUBLIC_PLAINJSONSCAN_H
#define VELMORA_PUBLIC_PLAINJSONSCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rapidjson/rapidjson.h"

namespace plainjson {

// Containers nested deeper than this are declined; RapidJSON's iterative reader has no limit.
constexpr std::size_t kMaxDepth = 64;

// The first byte at or after text that stops a plain string: '"', '\\' or a byte below 0x20.
// It may read 15 bytes past that byte: a text scanned carries kParseSlack zero bytes behind
// its end, as for ParseInPlace. Inline, as most strings are short: 16 bytes a step in SSE2
// registers where every processor of the build has them, else eight to a word.
inline const char* FindStringStop(const char* text) {
    const char* pByte = text;
#if defined(__SSE2__)
    const __m128i kQuote = _mm_set1_epi8('"');
    const __m128i kBackslash = _mm_set1_epi8('\\');
    const __m128i kTopThreeBits = _mm_set1_epi8(static_cast<char>(0xE0));
    for (;; pByte += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pByte));
        // The bytes below 0x20 are those with none of the top three bits.
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, kQuote), _mm_cmpeq_epi8(block, kBackslash)),
            _mm_cmpeq_epi8(_mm_and_si128(block, kTopThreeBits), _mm_setzero_si128()));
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

inline const char* SkipWhitespace(const char* text) {
    while (*text == ' ' || *text == '\n' || *text == '\r' || *text == '\t') {
        ++text;
    }
    return text;
}

// Reads the string whose opening quote is at *pText and leaves *pText behind its closing quote;
// false for one with an escape, a raw control character or no end.
inline bool ReadString(const char** pText, const char** pStart, rapidjson::SizeType* pLength) {
    const char* const pFirst = *pText + 1;
    const char* const pStop = FindStringStop(pFirst);
    if (*pStop != '"') {
        return false;
    }
    *pStart = pFirst;
    *pLength = static_cast<rapidjson::SizeType>(pStop - pFirst);
    *pText = pStop + 1;
    return true;
}

// A number RapidJSON hands as an int or an unsigned: an optional minus, then 0 or digits from
// 1 to 9 followed by at most nine more, with no fraction or exponent. Anything else (a fraction,
// an exponent, a 64-bit or larger integer, a leading zero before a digit) is declined.
template <typename Handler>
bool ReadInteger(const char** pText, Handler* handler) {
    const char* pByte = *pText;
    const bool isNegative = *pByte == '-';
    pByte += isNegative ? 1 : 0;
    if (*pByte < '0' || *pByte > '9') {
        return false;
    }
    std::uint64_t value = 0;
    if (*pByte == '0') {
        ++pByte;
    } else {
        const char* const pDigits = pByte;
        while (*pByte >= '0' && *pByte <= '9' && pByte - pDigits < 10) {
            value = value * 10 + static_cast<unsigned>(*pByte - '0');
            ++pByte;
        }
    }
    if ((*pByte >= '0' && *pByte <= '9') || *pByte == '.' || *pByte == 'e' || *pByte == 'E') {
        return false;
    }
    *pText = pByte;
    if (isNegative) {
        // RapidJSON's Int(~i + 1): -2147483648 is the last the int takes.
        return value <= 0x80000000u &&
               handler->Int(static_cast<std::int32_t>(~static_cast<std::uint32_t>(value) + 1));
    }
    return value <= 0xFFFFFFFFu && handler->Uint(static_cast<unsigned>(value));
}

template <std::size_t kSize>
bool IsWord(const char* text, const char (&word)[kSize]) {
    return std::memcmp(text, word, kSize - 1) == 0;
}

// Reads a member's name and its colon, leaving *pText at the member's value.
template <typename Handler>
bool ReadName(const char** pText, Handler* handler) {
    const char* pStart = nullptr;
    rapidjson::SizeType nLength = 0;
    if (**pText != '"' || !ReadString(pText, &pStart, &nLength) ||
        !handler->Key(pStart, nLength, false)) {
        return false;
    }
    const char* const pColon = SkipWhitespace(*pText);
    if (*pColon != ':') {
        return false;
    }
    *pText = SkipWhitespace(pColon + 1);
    return true;
}

}  // namespace plainjson

// Reads the text at text up to its first NUL, which kParseSlack zero bytes follow, as RapidJSON's
// in-place reader (kParseInsituFlag, no other) reads it, handing handler the same events in the
// same order: the strings it hands over lie in the text, not ended by a NUL. True when the whole
// text was read so; false when it declined, after which the events it handed are to be dropped.
template <typename Handler>
bool ScanPlainJson(const char* text, Handler* handler) {
    using namespace plainjson;
    bool isArray[kMaxDepth];
    rapidjson::SizeType counts[kMaxDepth];
    std::size_t nDepth = 0;
    const char* pByte = SkipWhitespace(text);
    for (;;) {
        // A value starts at pByte.
        bool isOpen = false;
        switch (*pByte) {
            case '{':
            case '[':
                isOpen = true;
                if (nDepth == kMaxDepth) {
                    return false;
                }
                isArray[nDepth] = *pByte == '[';
                counts[nDepth] = 0;
                if (!(isArray[nDepth] ? handler->StartArray() : handler->StartObject())) {
                    return false;
                }
                pByte = SkipWhitespace(pByte + 1);
                if (*pByte == (isArray[nDepth] ? ']' : '}')) {
                    // Empty: a whole value, ended below.
                    if (!(isArray[nDepth] ? handler->EndArray(0) : handler->EndObject(0))) {
                        return false;
                    }
                    ++pByte;
                    isOpen = false;
                } else if (!isArray[nDepth++] && !ReadName(&pByte, handler)) {
                    return false;
                }
                break;
            case '"': {
                const char* pStart = nullptr;
                rapidjson::SizeType nLength = 0;
                if (!ReadString(&pByte, &pStart, &nLength) ||
                    !handler->String(pStart, nLength, false)) {
                    return false;
                }
                break;
            }
            case 't':
                if (!IsWord(pByte, "true") || !handler->Bool(true)) {
                    return false;
                }
                pByte += 4;
                break;
            case 'f':
                if (!IsWord(pByte, "false") || !handler->Bool(false)) {
                    return false;
                }
                pByte += 5;
                break;
            case 'n':
                if (!IsWord(pByte, "null") || !handler->Null()) {
                    return false;
                }
                pByte += 4;
                break;
            default:
                if (!ReadInteger(&pByte, handler)) {
                    return false;
                }
                break;
        }
        if (isOpen) {
            continue;
        }
        // A value ended before pByte: the next of its container, or the container's end.
        for (;;) {
            pByte = SkipWhitespace(pByte);
            if (nDepth == 0) {
                return *pByte == '\0';
            }
            const std::size_t nTop = nDepth - 1;
            ++counts[nTop];
            if (*pByte == ',') {
                pByte = SkipWhitespace(pByte + 1);
                if (!isArray[nTop] && !ReadName(&pByte, handler)) {
                    return false;
                }
                break;
            }
            if (*pByte != (isArray[nTop] ? ']' : '}')) {
                return false;
            }
            if (!(isArray[nTop] ? handler->EndArray(counts[nTop])
                                : handler->EndObject(counts[nTop]))) {
                return false;
            }
            ++pByte;
            nDepth = nTop;
        }
    }
}

#endif  // VELMORA_PUBLIC_PLAINJSONSCAN_H
