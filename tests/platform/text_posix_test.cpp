// Where our conversion keeps to the documented Windows behaviour and Wine (the Windows lane's
// API) does not, so these expectations run on POSIX only.
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

TEST(MultiByteToWideChar, RefusesFlagsTheUtf8CodePageDoesNotTake) {
    wchar_t wsOut[4] = {};
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0x1 /* MB_PRECOMPOSED */, "abc", 3, wsOut, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(WideCharToMultiByte, RefusesFlagsTheUtf8CodePageDoesNotTake) {
    char szOut[4] = {};
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0x400 /* WC_COMPOSITECHECK */, L"abc", 3, szOut, 4,
                                  nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(WideCharToMultiByte, RefusesADefaultCharacter) {
    // UTF-8 encodes every character, so Windows takes neither a default character nor the
    // flag that would tell of its use (Wine ignores both).
    char szOut[4] = {};
    char chDefault = '?';
    BOOL bUsedDefault = FALSE;
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"abc", 3, szOut, 4, &chDefault, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"abc", 3, szOut, 4, nullptr, &bUsedDefault), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(MultiByteToWideChar, ReportsATooSmallBufferThatSplitsTheLastCharacter) {
    // Wine reports success here, counting half a surrogate pair.
    wchar_t wsOut[1] = {};
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, wsOut, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(MultiByteToWideChar, OnlyTheUtf8CodePageIsProvided) {
    wchar_t wsOut[4] = {};
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(0 /* CP_ACP */, 0, "abc", 3, wsOut, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
