// MultiByteToWideChar and WideCharToMultiByte for the UTF-8 code page: in the Windows lane these
// are the real calls, elsewhere ours, so one set of expectations holds both to the same results.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kUnset = 0xDEADBEEF;

struct Result {
    int count;
    DWORD error;  // the last-error value after the call; kUnset when the call left it alone
};

Result ToWide(DWORD flags, const char* text, int length, wchar_t* out, int outSize,
              UINT codePage = CP_UTF8) {
    SetLastError(kUnset);
    const int count = MultiByteToWideChar(codePage, flags, text, length, out, outSize);
    return {count, GetLastError()};
}

Result ToUtf8(DWORD flags, const wchar_t* text, int length, char* out, int outSize,
              UINT codePage = CP_UTF8, LPCSTR defaultChar = nullptr,
              LPBOOL usedDefaultChar = nullptr) {
    SetLastError(kUnset);
    const int count = WideCharToMultiByte(codePage, flags, text, length, out, outSize, defaultChar,
                                          usedDefaultChar);
    return {count, GetLastError()};
}

TEST(MultiByteToWideChar, MeasuresThenConverts) {
    const std::string strText = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A é € 😀
    const int nLength = static_cast<int>(strText.size());
    EXPECT_EQ(ToWide(0, strText.data(), nLength, nullptr, 0).count, 5);

    std::vector<wchar_t> wsOut(5, L'#');
    EXPECT_EQ(ToWide(0, strText.data(), nLength, wsOut.data(), 5).count, 5);
    const std::vector<wchar_t> wsExpected = {L'A', 0xE9, 0x20AC, 0xD83D, 0xDE00};
    EXPECT_EQ(wsOut, wsExpected);
}

TEST(MultiByteToWideChar, LengthMinusOneCountsTheTerminatingNul) {
    EXPECT_EQ(ToWide(0, "abc", -1, nullptr, 0).count, 4);
    wchar_t wsOut[4] = {L'#', L'#', L'#', L'#'};
    EXPECT_EQ(ToWide(0, "abc", -1, wsOut, 4).count, 4);
    EXPECT_EQ(std::wstring(wsOut, 4), std::wstring(L"abc\0", 4));
    // An explicit length passes a NUL through like any other character.
    EXPECT_EQ(ToWide(0, "a\0b", 3, nullptr, 0).count, 3);
}

TEST(MultiByteToWideChar, InvalidSequencesBecomeReplacementCharacters) {
    const std::string strText =
        "a\xFF"
        "b\xED\xA0\x80";  // stray byte, UTF-8-encoded surrogate
    wchar_t wsOut[8] = {};
    const Result result = ToWide(0, strText.data(), static_cast<int>(strText.size()), wsOut, 8);
    ASSERT_GT(result.count, 2);
    EXPECT_EQ(wsOut[0], L'a');
    EXPECT_EQ(wsOut[1], 0xFFFD);
    EXPECT_EQ(wsOut[2], L'b');
    for (int i = 3; i < result.count; ++i) {
        EXPECT_EQ(wsOut[i], 0xFFFD);
    }
}

TEST(MultiByteToWideChar, RejectsInvalidInputWhenAsked) {
    EXPECT_EQ(ToWide(MB_ERR_INVALID_CHARS, "a\xC0\x80", 3, nullptr, 0).count, 0);
    EXPECT_EQ(ToWide(MB_ERR_INVALID_CHARS, "a\xC0\x80", 3, nullptr, 0).error,
              static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(ToWide(MB_ERR_INVALID_CHARS, "ok", 2, nullptr, 0).count, 2);
}

TEST(MultiByteToWideChar, SplitsInvalidSequencesAsWindowsDoes) {
    // Lengths count the terminating NUL.
    struct Case {
        const char* bytes;
        std::vector<wchar_t> units;
    };
    const Case kCases[] = {
        {"\xC0", {0xFFFD, 0}},
        {"\xC0\xC0\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0}},
        {"\xE0\xC0", {0xFFFD, 0xFFFD, 0}},
        {"\xE0\x20\xC0", {0xFFFD, L' ', 0xFFFD, 0}},
        {"\x82\xA0\x82\xA2", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0}},
        {"\xF8\xA3\xA3\xA3\xA3", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0}},
    };
    for (const Case& c : kCases) {
        std::vector<wchar_t> wsOut(8, L'#');
        const int nLength = static_cast<int>(std::strlen(c.bytes)) + 1;
        const Result result = ToWide(0, c.bytes, nLength, wsOut.data(), 8);
        ASSERT_GT(result.count, 0);
        wsOut.resize(result.count);
        EXPECT_EQ(wsOut, c.units);
    }
    // The first byte of a three-byte character alone.
    wchar_t wsOut[2] = {L'#', L'#'};
    EXPECT_EQ(ToWide(0, "\xE6", 1, wsOut, 2).count, 1);
    EXPECT_EQ(wsOut[0], 0xFFFD);
}

TEST(MultiByteToWideChar, ConvertsBeforeReportingAFailure) {
    // Invalid input with MB_ERR_INVALID_CHARS: the buffer holds the conversion all the same.
    wchar_t wsOut[4] = {L'#', L'#', L'#', L'#'};
    const Result rejected = ToWide(MB_ERR_INVALID_CHARS, "a\xC0", 3, wsOut, 4);
    EXPECT_EQ(rejected.count, 0);
    EXPECT_EQ(rejected.error, static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(std::wstring(wsOut, 4), std::wstring(L"a\xFFFD\0#", 4));

    // A too-small buffer: the units that fit are written.
    wchar_t wsShort[2] = {L'#', L'#'};
    EXPECT_EQ(ToWide(0, "xyz", 3, wsShort, 1).error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::wstring(wsShort, 2), L"x#");
}

TEST(MultiByteToWideChar, FailuresSetTheWindowsErrorCode) {
    wchar_t wsOut[4] = {};
    struct Case {
        const char* name;
        Result actual;
        DWORD error;
    };
    const Case kCases[] = {
        {"null text", ToWide(0, nullptr, 3, wsOut, 4), ERROR_INVALID_PARAMETER},
        {"length 0", ToWide(0, "abc", 0, wsOut, 4), ERROR_INVALID_PARAMETER},
        {"negative size", ToWide(0, "abc", 3, wsOut, -1), ERROR_INVALID_PARAMETER},
        {"null buffer with a size", ToWide(0, "abc", 3, nullptr, 4), ERROR_INVALID_PARAMETER},
        {"unknown code page", ToWide(0, "abc", 3, wsOut, 4, 12345), ERROR_INVALID_PARAMETER},
        {"buffer too small", ToWide(0, "abc", 3, wsOut, 2), ERROR_INSUFFICIENT_BUFFER},
        {"pair into one unit, more follows", ToWide(0, "\xF0\x9F\x98\x80!", 5, wsOut, 1),
         ERROR_INSUFFICIENT_BUFFER},
        {"small buffer before invalid input", ToWide(MB_ERR_INVALID_CHARS, "ab\xFF", 3, wsOut, 1),
         ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.actual.count, 0) << c.name;
        EXPECT_EQ(c.actual.error, c.error) << c.name;
    }
}

TEST(WideCharToMultiByte, MeasuresThenConverts) {
    const std::wstring wsText = {L'A', 0xE9, 0x20AC, 0xD83D, 0xDE00};
    const int nLength = static_cast<int>(wsText.size());
    EXPECT_EQ(ToUtf8(0, wsText.data(), nLength, nullptr, 0).count, 10);

    std::string strOut(10, '#');
    EXPECT_EQ(ToUtf8(0, wsText.data(), nLength, &strOut[0], 10).count, 10);
    EXPECT_EQ(strOut, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(WideCharToMultiByte, LengthMinusOneCountsTheTerminatingNul) {
    EXPECT_EQ(ToUtf8(0, L"ab", -1, nullptr, 0).count, 3);
    char szOut[3] = {'#', '#', '#'};
    EXPECT_EQ(ToUtf8(0, L"ab", -1, szOut, 3).count, 3);
    EXPECT_EQ(std::string(szOut, 3), std::string("ab\0", 3));
}

TEST(WideCharToMultiByte, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::wstring wsText = {L'a', 0xD800, L'b', 0xDC00};
    char szOut[16] = {};
    EXPECT_EQ(ToUtf8(0, wsText.data(), 4, szOut, 16).count, 8);
    EXPECT_EQ(std::string(szOut, 8),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");

    const Result rejected = ToUtf8(WC_ERR_INVALID_CHARS, wsText.data(), 4, nullptr, 0);
    EXPECT_EQ(rejected.count, 0);
    EXPECT_EQ(rejected.error, static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(WideCharToMultiByte, ElementsBeyondSixteenBitsAreNoUtf16Units) {
    if (sizeof(wchar_t) == 2) {
        GTEST_SKIP() << "every wchar_t is a UTF-16 unit here";
    }
    const wchar_t wsText[] = {static_cast<wchar_t>(0x1F600), L'z'};
    char szOut[8] = {};
    EXPECT_EQ(ToUtf8(0, wsText, 2, szOut, 8).count, 4);
    EXPECT_EQ(std::string(szOut, 4), "\xEF\xBF\xBDz");
}

TEST(WideCharToMultiByte, FailuresSetTheWindowsErrorCode) {
    char szOut[8] = {};
    const wchar_t wsPair[] = {0xD83D, 0xDE00};
    const wchar_t wsLone[] = {L'a', 0xD800};
    struct Case {
        const char* name;
        Result actual;
        DWORD error;
    };
    const Case kCases[] = {
        {"null text", ToUtf8(0, nullptr, 3, szOut, 8), ERROR_INVALID_PARAMETER},
        {"length 0", ToUtf8(0, L"abc", 0, szOut, 8), ERROR_INVALID_PARAMETER},
        {"negative size", ToUtf8(0, L"abc", 3, szOut, -1), ERROR_INVALID_PARAMETER},
        {"null buffer with a size", ToUtf8(0, L"abc", 3, nullptr, 8), ERROR_INVALID_PARAMETER},
        {"unknown code page", ToUtf8(0, L"abc", 3, szOut, 8, 12345), ERROR_INVALID_PARAMETER},
        {"buffer too small", ToUtf8(0, L"abc", 3, szOut, 2), ERROR_INSUFFICIENT_BUFFER},
        {"small buffer before invalid input", ToUtf8(WC_ERR_INVALID_CHARS, wsLone, 2, szOut, 1),
         ERROR_INSUFFICIENT_BUFFER},
        {"pair into three bytes", ToUtf8(0, wsPair, 2, szOut, 3), ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.actual.count, 0) << c.name;
        EXPECT_EQ(c.actual.error, c.error) << c.name;
    }
}

}  // namespace
