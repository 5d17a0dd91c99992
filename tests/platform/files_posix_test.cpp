// What only POSIX has: opening a FIFO, whose open would wait for a writer; descriptors that
// stay non-blocking, so that no read waits for data; and the kernel's own file systems, whose
// files call themselves regular and are never read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "platform/platform.h"
#include "platform/posix/internal.h"
#include "support/tempdir.h"

namespace {

using testsupport::TempDir;

HANDLE OpenForReading(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

std::wstring Widen(const std::string& path) {
    return std::wstring(path.begin(), path.end());
}

TEST(PlatformFilesPosixTest, OpenFilesStayNonBlocking) {
    TempDir dir;
    dir.WriteFile("file.txt", "contents");
    // No writer: a blocking open would wait for one for good.
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    for (const char* name : {"file.txt", "fifo"}) {
        SCOPED_TRACE(name);
        HANDLE file = OpenForReading(dir.WidePath(name));
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        const int descriptor = platform::posix::FileDescriptorOf(file);
        ASSERT_GE(descriptor, 0);
        const int flags = fcntl(descriptor, F_GETFL);
        EXPECT_GE(flags, 0);
        EXPECT_NE(flags & O_NONBLOCK, 0);
        EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_TRUE(CloseHandle(file));
        EXPECT_EQ(platform::posix::FileDescriptorOf(file), -1);
    }
    // A regular file ignores the flag: it reads whole.
    HANDLE file = OpenForReading(dir.WidePath("file.txt"));
    char buffer[64] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "contents");
    CloseHandle(file);
}

// A reader of a FIFO whose writer stays silent gets what was written and then an answer, not a
// wait. The watchdog is a safety net only: a read still waiting then is freed with a byte.
TEST(PlatformFilesPosixTest, ReadsReturnWhenAFileHasNoDataYet) {
    TempDir dir;
    const std::string path = dir.Path("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    struct Case {
        std::string written;
        BOOL result;
        DWORD lastError;
    };
    const Case kCases[] = {
        {"", FALSE, ERROR_NO_DATA},
        {"partial", TRUE, ERROR_SUCCESS},
    };
    for (const Case& readCase : kCases) {
        SCOPED_TRACE(readCase.written);
        HANDLE file = OpenForReading(Widen(path));
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const int writer = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(write(writer, readCase.written.data(), readCase.written.size()),
                  static_cast<ssize_t>(readCase.written.size()));
        char buffer[64] = {};
        DWORD read = 0;
        auto reading = std::async(std::launch::async, [&] {
            SetLastError(ERROR_SUCCESS);
            const BOOL result = ReadFile(file, buffer, sizeof buffer, &read, nullptr);
            return std::make_pair(result, GetLastError());
        });
        const bool answered =
            reading.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        if (!answered) {
            ASSERT_EQ(write(writer, "x", 1), 1);
        }
        const auto [result, lastError] = reading.get();
        EXPECT_TRUE(answered) << "the read waited for data";
        EXPECT_EQ(result, readCase.result);
        if (!result) {
            EXPECT_EQ(lastError, readCase.lastError);
        }
        EXPECT_EQ(std::string(buffer, read), answered ? readCase.written : readCase.written + "x");
        close(writer);
        CloseHandle(file);
    }
}

// procfs and sysfs report their files regular and of size 0, and a read of some waits for good
// (/proc/kmsg, as root) or takes data from others (it drains the kernel log). Neither the type
// nor the version calls read them: both answer from fstat and fstatfs alone, so nothing here
// reads the kernel log, before the mend or after it.
TEST(PlatformFilesPosixTest, FilesOfTheKernelsFileSystemsAreNoDiskFiles) {
    TempDir dir;
    dir.WriteFile("disk.json", "{}");
    struct Case {
        const char* target;
        DWORD type;
    };
    const Case kCases[] = {
        {"/proc/kmsg", FILE_TYPE_UNKNOWN},
        {"/proc/self/status", FILE_TYPE_UNKNOWN},
        {"/proc/version", FILE_TYPE_UNKNOWN},
        {"/sys/kernel/mm/transparent_hugepage/enabled", FILE_TYPE_UNKNOWN},
        {"/sys/devices/system/cpu/online", FILE_TYPE_UNKNOWN},
        {"/sys/kernel/tracing/trace_pipe", FILE_TYPE_UNKNOWN},
        {"/sys/kernel/debug/tracing/trace_pipe", FILE_TYPE_UNKNOWN},
    };
    int tried = 0;
    int index = 0;
    for (const Case& fileCase : kCases) {
        SCOPED_TRACE(fileCase.target);
        // Through a link beside the host, as QNConfig.json would be.
        const std::string link = dir.Path("link" + std::to_string(index++));
        ASSERT_EQ(symlink(fileCase.target, link.c_str()), 0);
        HANDLE file = OpenForReading(Widen(link));
        if (file == INVALID_HANDLE_VALUE) {
            continue;  // not on this machine, or not for this user
        }
        ++tried;
        EXPECT_EQ(GetFileType(file), fileCase.type);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        CloseHandle(file);
        EXPECT_EQ(GetFileVersionInfoSizeW(Widen(link).c_str(), nullptr), 0u);
    }
    EXPECT_GE(tried, 2) << "no procfs or sysfs file could be opened";
    HANDLE disk = OpenForReading(dir.WidePath("disk.json"));
    EXPECT_EQ(GetFileType(disk), static_cast<DWORD>(FILE_TYPE_DISK));
    CloseHandle(disk);
}

}  // namespace
