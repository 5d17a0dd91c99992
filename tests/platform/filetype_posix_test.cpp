// A FIFO is a pipe to GetFileType, as Wine reports a Linux FIFO to Windows programs; opening
// one for reading never waits for a writer.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/tempdir.h"

namespace {

TEST(PlatformFileTypePosix, FifoIsAPipeWithoutASize) {
    testsupport::TempDir dir;
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0644), 0);
    HANDLE hFile = CreateFileW(dir.WidePath("fifo").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(hFile), static_cast<DWORD>(FILE_TYPE_PIPE));
    LARGE_INTEGER size = {};
    size.QuadPart = -1;
    EXPECT_TRUE(GetFileSizeEx(hFile, &size));
    EXPECT_EQ(size.QuadPart, 0);
    CloseHandle(hFile);
}

}  // namespace
