// What kind of file an open handle names, and its size: the Windows lane takes both from the
// real API, and the POSIX layer must give the same answers. The configuration load reads only
// what GetFileType calls a disk file.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tempdir.h"

namespace {

constexpr DWORD kUnchanged = 0xDEADBEEF;

HANDLE OpenForReading(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(PlatformFileType, OpenFilesAndDevices) {
    testsupport::TempDir dir;
    dir.WriteFile("empty.json", "");
    dir.WriteFile("five.json", "12345");
    dir.WriteFile("large.json", std::string(70000, 'x'));
    const std::wstring wsNullDevice = platform::kPathSeparator == L'\\' ? L"NUL" : L"/dev/null";
    struct Case {
        std::wstring path;
        DWORD type;
        long long size;
    };
    const Case kCases[] = {
        {dir.WidePath("empty.json"), FILE_TYPE_DISK, 0},
        {dir.WidePath("five.json"), FILE_TYPE_DISK, 5},
        {dir.WidePath("large.json"), FILE_TYPE_DISK, 70000},
        // A device has no size.
        {wsNullDevice, FILE_TYPE_CHAR, 0},
    };
    for (const Case& fileCase : kCases) {
        HANDLE hFile = OpenForReading(fileCase.path);
        ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetFileType(hFile), fileCase.type);
        LARGE_INTEGER size = {};
        size.QuadPart = -1;
        EXPECT_TRUE(GetFileSizeEx(hFile, &size));
        EXPECT_EQ(size.QuadPart, fileCase.size);
        CloseHandle(hFile);
    }
}

TEST(PlatformFileType, HandlesThatNameNoFile) {
    testsupport::TempDir dir;
    dir.WriteFile("file.json", "{}");
    HANDLE hClosed = OpenForReading(dir.WidePath("file.json"));
    ASSERT_NE(hClosed, INVALID_HANDLE_VALUE);
    CloseHandle(hClosed);
    for (HANDLE hFile : {hClosed, static_cast<HANDLE>(nullptr)}) {
        SetLastError(kUnchanged);
        EXPECT_EQ(GetFileType(hFile), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        LARGE_INTEGER size = {};
        SetLastError(kUnchanged);
        EXPECT_FALSE(GetFileSizeEx(hFile, &size));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

}  // namespace
