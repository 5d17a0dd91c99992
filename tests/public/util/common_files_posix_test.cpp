// File-system helpers in situations only POSIX offers: a full file system made on purpose, and
// entries that are neither files nor folders.
#include "platform/platform.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "public/util/common.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

constexpr int kNoPrivateMount = 77;

bool WriteText(const char* path, const std::string& strText) {
    const int descriptor = open(path, O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool bWritten =
        write(descriptor, strText.data(), strText.size()) == static_cast<ssize_t>(strText.size());
    close(descriptor);
    return bWritten;
}

// In a child process of its own user and mount namespaces, so that nothing outside sees it,
// mounts a file system at `mountPoint` that holds `inodes` inodes, its root among them. Then
// runs `body` there and returns its result as the exit code; kNoPrivateMount when the system
// allows no such mount.
template <typename Body>
int RunWithTinyFileSystem(const fs::path& mountPoint, int inodes, Body body) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !WriteText("/proc/self/setgroups", "deny") ||
            !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            _exit(kNoPrivateMount);
        }
        const std::string strOptions = "size=1m,nr_inodes=" + std::to_string(inodes);
        if (mount("velmora-test", mountPoint.c_str(), "tmpfs", 0, strOptions.c_str()) != 0) {
            _exit(kNoPrivateMount);
        }
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(CreateDirectoryChainPosixTest, StopsAtTheFirstFullDiskError) {
    TempDir dir;
    dir.MakeDirectories("mnt");
    const fs::path mountPoint = dir.Path("mnt");
    // Room for the root and two levels: the third level meets a full disk. Had the walk gone
    // on, the levels below it would report a missing path (3) instead.
    const int result = RunWithTinyFileSystem(mountPoint, 3, [&] {
        const std::uint32_t code = CreateDirectoryChain(dir.WidePath("mnt/a/b/c/d/e"));
        const bool bLevelsMade = fs::is_directory(mountPoint / "a" / "b");
        return code == ERROR_DISK_FULL && bLevelsMade ? 0 : 1;
    });
    if (result == kNoPrivateMount) {
        GTEST_SKIP() << "no private file-system mount is allowed here";
    }
    EXPECT_EQ(result, 0);
}

TEST(CopyFolderPosixTest, EntriesThatAreNeitherFileNorFolderFailWithoutWaiting) {
    TempDir dir;
    dir.MakeDirectories("src");
    // Opening a FIFO for reading would wait for a writer that never comes.
    ASSERT_EQ(mkfifo(dir.Path("src/fifo").c_str(), 0600), 0);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CopyFolder(dir.WidePath("dst"), dir.WidePath("src")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(fs::exists(dir.Path("dst/fifo")));
}

TEST(CopyFolderPosixTest, LinksAreCopiedAsWhatTheyPointTo) {
    TempDir dir;
    dir.WriteFile("target/file.txt", "through the link");
    dir.MakeDirectories("src");
    fs::create_symlink(dir.Path("target/file.txt"), dir.Path("src/file-link"));
    fs::create_directory_symlink(dir.Path("target"), dir.Path("src/folder-link"));
    ASSERT_TRUE(CopyFolder(dir.WidePath("dst"), dir.WidePath("src")));
    EXPECT_FALSE(fs::is_symlink(dir.Path("dst/file-link")));
    EXPECT_EQ(dir.ReadFile("dst/file-link"), "through the link");
    EXPECT_EQ(dir.ReadFile("dst/folder-link/file.txt"), "through the link");
}

}  // namespace
