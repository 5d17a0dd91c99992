// The process calls of the platform layer where they cannot succeed, with the results and
// last-error codes that the Windows lane takes from the real API: both lanes must agree.
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

constexpr DWORD kUnchanged = 0xDEADBEEF;

TEST(PlatformProcessTest, ResultsOfCallsThatCannotSucceed) {
    SetLastError(kUnchanged);
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    SetLastError(kUnchanged);
    EXPECT_FALSE(TerminateProcess(nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));  // dwSize not set
    entry.dwSize = sizeof entry;
    ASSERT_TRUE(Process32FirstW(snapshot, &entry));
    while (Process32NextW(snapshot, &entry)) {
    }
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(CloseHandle(snapshot));
}

}  // namespace
