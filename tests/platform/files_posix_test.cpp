// What only POSIX has: opening a FIFO, whose open would wait for a writer, and the descriptor
// an open file handle leaves behind, which reads from as usual.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/posix/internal.h"
#include "support/tempdir.h"

namespace {

using testsupport::TempDir;

TEST(PlatformFilesPosixTest, OpenFilesReadWithoutTheOpensNonBlockingMode) {
    TempDir dir;
    dir.WriteFile("file.txt", "contents");
    // No writer: a blocking open would wait for one for good.
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    for (const char* name : {"file.txt", "fifo"}) {
        SCOPED_TRACE(name);
        HANDLE file = CreateFileW(dir.WidePath(name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        const int descriptor = platform::posix::FileDescriptorOf(file);
        ASSERT_GE(descriptor, 0);
        const int flags = fcntl(descriptor, F_GETFL);
        EXPECT_GE(flags, 0);
        EXPECT_EQ(flags & O_NONBLOCK, 0);
        EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_TRUE(CloseHandle(file));
        EXPECT_EQ(platform::posix::FileDescriptorOf(file), -1);
    }
}

}  // namespace
