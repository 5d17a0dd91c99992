// The portable UTF-8/UTF-16 conversion against the real MultiByteToWideChar and
// WideCharToMultiByte: same counts, same error codes, same units in the buffer, for valid,
// malformed and random input and for buffers of every interesting size.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/utf16.h"

namespace {

constexpr wchar_t kWideSentinel = 0xBEEF;
constexpr char kByteSentinel = '\x5A';

// What one conversion produced: its count, its error (only when it failed) and the whole
// output buffer, so that stray writes show too.
template <typename Unit>
struct Outcome {
    int count;
    DWORD error;
    std::vector<Unit> buffer;

    bool operator==(const Outcome& other) const {
        return count == other.count && error == other.error && buffer == other.buffer;
    }
};

template <typename Unit>
void PrintTo(const Outcome<Unit>& outcome, std::ostream* stream) {
    *stream << "count " << outcome.count << ", error " << outcome.error << ", buffer";
    for (Unit unit : outcome.buffer) {
        *stream << ' ' << std::hex << (static_cast<unsigned>(unit) & 0xFFFF) << std::dec;
    }
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string strHex;
    for (unsigned char byte : bytes) {
        strHex += kDigits[byte >> 4];
        strHex += kDigits[byte & 0xF];
        strHex += ' ';
    }
    return strHex;
}

std::string Hex(const std::wstring& units) {
    std::string strHex;
    for (wchar_t unit : units) {
        char szUnit[8];
        std::snprintf(szUnit, sizeof szUnit, "%04X ", static_cast<unsigned>(unit));
        strHex += szUnit;
    }
    return strHex;
}

Outcome<wchar_t> RealToWide(const std::string& text, int length, int outSize, DWORD flags) {
    std::vector<wchar_t> buffer(outSize, kWideSentinel);
    SetLastError(0);
    const int count = MultiByteToWideChar(CP_UTF8, flags, text.c_str(), length,
                                          outSize == 0 ? nullptr : buffer.data(), outSize);
    return {count, count == 0 ? GetLastError() : 0, buffer};
}

Outcome<wchar_t> OursToWide(const std::string& text, int length, int outSize, DWORD flags) {
    std::vector<wchar_t> buffer(outSize, kWideSentinel);
    const platform::ConversionResult result =
        platform::ConvertUtf8ToUtf16(text.c_str(), length, outSize == 0 ? nullptr : buffer.data(),
                                     outSize, (flags & MB_ERR_INVALID_CHARS) != 0);
    return {result.count, result.count == 0 ? result.error : 0, buffer};
}

Outcome<char> RealToUtf8(const std::wstring& text, int length, int outSize, DWORD flags) {
    std::vector<char> buffer(outSize, kByteSentinel);
    SetLastError(0);
    const int count =
        WideCharToMultiByte(CP_UTF8, flags, text.c_str(), length,
                            outSize == 0 ? nullptr : buffer.data(), outSize, nullptr, nullptr);
    return {count, count == 0 ? GetLastError() : 0, buffer};
}

Outcome<char> OursToUtf8(const std::wstring& text, int length, int outSize, DWORD flags) {
    std::vector<char> buffer(outSize, kByteSentinel);
    const platform::ConversionResult result =
        platform::ConvertUtf16ToUtf8(text.c_str(), length, outSize == 0 ? nullptr : buffer.data(),
                                     outSize, (flags & WC_ERR_INVALID_CHARS) != 0);
    return {result.count, result.count == 0 ? result.error : 0, buffer};
}

// Output sizes worth trying for a text that needs `needed` units: measuring, too small by
// various amounts, exact and roomy.
std::vector<int> SizesFor(int needed) {
    std::vector<int> sizes = {0, 1, needed / 2, needed - 1, needed, needed + 3};
    std::vector<int> result;
    for (int size : sizes) {
        if (size >= 0) {
            result.push_back(size);
        }
    }
    return result;
}

// Wine folds every byte after a lead byte that the end of the input cuts short into one
// U+FFFD, ASCII letters and the terminating NUL of a length -1 call included. We keep those
// characters (only the continuation bytes go with the broken lead): a broken byte must not
// take valid text with it. Inputs where the two differ are left out of the comparison and
// covered by TruncatedSequenceKeepsWhatFollows.
bool WineSwallowsValidBytes(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t trail = lead >= 0xF0 && lead <= 0xF4   ? 3
                                  : lead >= 0xE0 && lead <= 0xEF ? 2
                                  : lead >= 0xC2 && lead <= 0xDF ? 1
                                                                 : 0;
        if (trail == 0 || i + trail < bytes.size()) {
            continue;
        }
        for (std::size_t j = i + 1; j < bytes.size(); ++j) {
            if ((static_cast<unsigned char>(bytes[j]) & 0xC0) != 0x80) {
                return true;
            }
        }
    }
    return false;
}

// Wine misses a too-small buffer when it ends in the middle of a surrogate pair that is the
// last character: it reports success (with half a character counted) or, with
// MB_ERR_INVALID_CHARS, the invalid input it saw before. Windows reports a too-small buffer
// for every output that does not fit, and so do we, with the same units in the buffer.
bool IsWineMissedHalfPair(const Outcome<wchar_t>& ours, const Outcome<wchar_t>& real, int outSize) {
    const bool wineMissed = real.count == outSize || real.error == ERROR_NO_UNICODE_TRANSLATION;
    return outSize > 0 && wineMissed && ours.count == 0 &&
           ours.error == ERROR_INSUFFICIENT_BUFFER && ours.buffer == real.buffer &&
           (real.buffer.back() & 0xFC00) == 0xD800;
}

// Both lengths Windows takes: explicit (every byte) and -1 (up to and including the first NUL).
void CompareToWide(const std::string& text) {
    const int nExplicit = static_cast<int>(text.size());
    for (DWORD flags : {DWORD{0}, DWORD{MB_ERR_INVALID_CHARS}}) {
        for (int length : {nExplicit, -1}) {
            const std::string strUsed =
                length < 0 ? std::string(text.c_str(), std::strlen(text.c_str()) + 1) : text;
            if (length == 0 || WineSwallowsValidBytes(strUsed)) {
                continue;
            }
            const int needed = RealToWide(text, length, 0, 0).count;
            for (int outSize : SizesFor(needed)) {
                const Outcome<wchar_t> ours = OursToWide(text, length, outSize, flags);
                const Outcome<wchar_t> real = RealToWide(text, length, outSize, flags);
                if (IsWineMissedHalfPair(ours, real, outSize)) {
                    continue;
                }
                EXPECT_EQ(ours, real) << "bytes " << Hex(text) << "length " << length << ", size "
                                      << outSize << ", flags " << flags;
            }
        }
    }
}

void CompareToUtf8(const std::wstring& text) {
    const int nExplicit = static_cast<int>(text.size());
    for (DWORD flags : {DWORD{0}, DWORD{WC_ERR_INVALID_CHARS}}) {
        for (int length : {nExplicit, -1}) {
            if (length == 0) {
                continue;
            }
            const int needed = RealToUtf8(text, length, 0, 0).count;
            for (int outSize : SizesFor(needed)) {
                EXPECT_EQ(OursToUtf8(text, length, outSize, flags),
                          RealToUtf8(text, length, outSize, flags))
                    << "units " << Hex(text) << "length " << length << ", size " << outSize
                    << ", flags " << flags;
            }
        }
    }
}

TEST(ConvertUtf8ToUtf16, MatchesWindowsOnMalformedInput) {
    const char* const kTexts[] = {
        "plain ASCII",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
        "\xEF\xBB\xBF"
        "bom",
        "a\0b",
        // overlong forms
        "\xC0\x80",
        "\xC1\xBF",
        "\xE0\x80\x80",
        "\xE0\x9F\xBF",
        "\xF0\x80\x80\x80",
        "\xF0\x8F\xBF\xBF",
        "\xF8\x88\x80\x80\x80",
        "\xFC\x84\x80\x80\x80\x80",
        // surrogates encoded in UTF-8, alone and as a pair
        "\xED\xA0\x80",
        "\xED\xBF\xBF",
        "\xED\xA0\xBD\xED\xB8\x80",
        "x\xED\x9F\xBFy",
        // truncated sequences, at the end and in the middle
        "\xC3",
        "\xE2\x82",
        "\xF0\x9F\x98",
        "a\xE2\x82"
        "b",
        "\xF0\x9F"
        "\xE2\x82\xAC",
        "\xE2\x82\xC3\xA9",
        "\xF4\x8F\xBF",
        // beyond U+10FFFF and bytes that never occur
        "\xF4\x90\x80\x80",
        "\xF4\x8F\xBF\xBF",
        "\xF5\x80\x80\x80",
        "\xF7\xBF\xBF\xBF",
        "\xFE",
        "\xFF",
        "\xFE\xFF",
        "\x80",
        "\xBF\x80\xBF",
        "a\x80\x80\x80"
        "b",
        // noncharacters are valid
        "\xEF\xBF\xBF",
        "\xEF\xBF\xBE",
        "\xF4\x8F\xBF\xBE",
    };
    for (const char* text : kTexts) {
        CompareToWide(text);
    }
    CompareToWide(std::string("a\0b\0", 4));
    CompareToWide(std::string("\xE2\x82\0\xAC", 4));
}

TEST(ConvertUtf16ToUtf8, MatchesWindowsOnMalformedInput) {
    const std::wstring kTexts[] = {
        L"plain ASCII",
        {L'c', 0xE9, 0x20AC, 0xD83D, 0xDE00},
        {0xD800},
        {0xDFFF},
        {L'a', 0xD800, L'b'},
        {L'a', 0xDC00, L'b'},
        {0xDC00, 0xD800},
        {0xD800, 0xD800, 0xDC00},
        {0xD83D, 0xDE00, 0xDE00},
        {0xDBFF, 0xDFFF},
        {0xFFFF, 0xFFFE, 0xFEFF},
        {L'a', 0, L'b'},
        {0xD800, 0, 0xDC00},
    };
    for (const std::wstring& text : kTexts) {
        CompareToUtf8(text);
    }
}

// Random texts built mostly from the pieces where decoders go wrong.
std::string RandomUtf8(std::mt19937& random) {
    static const char* const kPieces[] = {
        "a",    "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
        "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\x80",
        "\xBF", "\xC0",     "\xED\xA0\x80", "\xF4\x90",
        "\xF5", "\xFF",     "\xE0\x9F",     "\xF0\x8F",
    };
    std::uniform_int_distribution<int> count(1, 12);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_int_distribution<int> piece(0, sizeof kPieces / sizeof kPieces[0] - 1);
    std::uniform_int_distribution<int> byte(1, 255);
    std::string text;
    for (int n = count(random); n > 0; --n) {
        if (kind(random) == 0) {
            text += static_cast<char>(byte(random));
        } else {
            text += kPieces[piece(random)];
        }
    }
    return text;
}

std::wstring RandomUtf16(std::mt19937& random) {
    static const wchar_t kUnits[] = {L'a',   0xE9,   0x7FF,  0x800,  0xFFFD, 0xFFFF,
                                     0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00};
    std::uniform_int_distribution<int> count(1, 12);
    std::uniform_int_distribution<int> kind(0, 2);
    std::uniform_int_distribution<int> unit(0, sizeof kUnits / sizeof kUnits[0] - 1);
    std::uniform_int_distribution<int> anyUnit(1, 0xFFFF);
    std::wstring text;
    for (int n = count(random); n > 0; --n) {
        text += kind(random) == 0 ? static_cast<wchar_t>(anyUnit(random)) : kUnits[unit(random)];
    }
    return text;
}

TEST(ConvertUtf8ToUtf16, MatchesWindowsOnRandomInput) {
    std::mt19937 random(20261222);
    for (int i = 0; i < 2000 && !HasFailure(); ++i) {
        CompareToWide(RandomUtf8(random));
    }
}

TEST(ConvertUtf16ToUtf8, MatchesWindowsOnRandomInput) {
    std::mt19937 random(20261223);
    for (int i = 0; i < 2000 && !HasFailure(); ++i) {
        CompareToUtf8(RandomUtf16(random));
    }
}

TEST(ConvertUtf8ToUtf16, MatchesWindowsOnEveryTwoAndThreeByteLead) {
    // Every lead byte followed by every continuation-range boundary, so that each lead's
    // accepted second-byte range is compared exactly.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second : {0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0}) {
            std::string text = {static_cast<char>(lead), static_cast<char>(second), '\x80', '\x80'};
            CompareToWide(text);
        }
    }
}

TEST(ConvertUtf8ToUtf16, TruncatedSequenceKeepsWhatFollows) {
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    const Case kCases[] = {
        {"\xE2"
         "A",
         {0xFFFD, L'A'}},
        {"\xF0\x9F"
         "AB",
         {0xFFFD, L'A', L'B'}},
        {std::string("\xE2\x82\0", 3), {0xFFFD, 0}},
        {"\xF0\x9F\xC3\xA9", {0xFFFD, 0xE9}},
        {"\xE2\x82", {0xFFFD}},
        {"\xF0\x80\x80", {0xFFFD}},
    };
    for (const Case& c : kCases) {
        wchar_t wsOut[8] = {};
        const int nLength = static_cast<int>(c.bytes.size());
        const platform::ConversionResult result =
            platform::ConvertUtf8ToUtf16(c.bytes.data(), nLength, wsOut, 8);
        EXPECT_EQ(std::wstring(wsOut, std::max(result.count, 0)), c.expected) << Hex(c.bytes);
    }
}

}  // namespace
