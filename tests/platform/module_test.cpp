// The host executable's path by module-name call, with Windows' rules for short buffers and
// unknown modules: the real call on Windows, ours elsewhere.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring OwnPath() {
    std::vector<wchar_t> szPath(4096, L'\0');
    const DWORD dwLength = GetModuleFileNameW(nullptr, szPath.data(), DWORD(szPath.size()));
    return std::wstring(szPath.data(), dwLength);
}

TEST(GetModuleFileName, GivesThisExecutablesPath) {
    const std::wstring wsPath = OwnPath();
    ASSERT_FALSE(wsPath.empty());
    EXPECT_NE(wsPath.find(L"platform_module_test"), std::wstring::npos);
    EXPECT_EQ(wsPath.find(L'\0'), std::wstring::npos);

    std::vector<char> szNarrow(4096, '\0');
    const DWORD dwNarrow = GetModuleFileNameA(nullptr, szNarrow.data(), DWORD(szNarrow.size()));
    ASSERT_EQ(dwNarrow, wsPath.size());  // the build directory's path is ASCII
    EXPECT_EQ(std::wstring(szNarrow.begin(), szNarrow.begin() + dwNarrow), wsPath);
}

TEST(GetModuleFileName, TruncatesToTheBufferAndSaysSo) {
    const std::wstring wsPath = OwnPath();
    for (DWORD dwSize : {DWORD(1), DWORD(5), DWORD(wsPath.size())}) {
        std::vector<wchar_t> szPath(dwSize + 1, L'x');
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetModuleFileNameW(nullptr, szPath.data(), dwSize), dwSize);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(std::wstring(szPath.data(), dwSize - 1), wsPath.substr(0, dwSize - 1)) << dwSize;
        // The last unit: a NUL, as Windows writes it since Vista and our POSIX call does, or
        // the next character of the path, as Wine (like Windows XP) leaves it.
        EXPECT_TRUE(szPath[dwSize - 1] == L'\0' || szPath[dwSize - 1] == wsPath[dwSize - 1]);
        EXPECT_EQ(szPath[dwSize], L'x') << "wrote past the buffer";
    }
    std::vector<wchar_t> szExact(wsPath.size() + 1, L'x');
    EXPECT_EQ(GetModuleFileNameW(nullptr, szExact.data(), DWORD(szExact.size())), wsPath.size());
    EXPECT_EQ(std::wstring(szExact.data()), wsPath);
}

TEST(GetModuleFileName, KnowsNoOtherModule) {
    int notAModule = 0;
    wchar_t szPath[64] = {};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(&notAModule), szPath, 64), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

}  // namespace
