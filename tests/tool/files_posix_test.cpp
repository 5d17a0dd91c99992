// Output files on POSIX: a regular file is replaced whole, with its permissions, a link keeps
// being a link, and what is no regular file is written in place; a signal during the write
// leaves no temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "shelltool.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const fs::path& path) {
    struct stat status;
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(OutputFilePosix, AReplacedFileKeepsItsPermissions) {
    for (const mode_t mode : {0600, 0640, 0755, 0444}) {
        testsupport::TempDir directory;
        directory.WriteFile("out.json", "old content");
        const fs::path path = directory.Path("out.json");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        std::string strError;
        const bool bWritable = access(path.c_str(), W_OK) == 0;
        EXPECT_EQ(tool::WriteOutputFile(path.string(), "new", &strError), bWritable) << strError;
        EXPECT_EQ(directory.ReadFile("out.json"), bWritable ? "new" : "old content");
        EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
        EXPECT_EQ(Entries(directory.Path()), std::vector<std::string>{"out.json"});
    }
}

TEST(OutputFilePosix, ALinkHasItsTargetReplaced) {
    testsupport::TempDir directory;
    directory.WriteFile("real/out.json", "old");
    directory.MakeDirectories("links");
    ASSERT_EQ(chmod(directory.Path("real/out.json").c_str(), 0600), 0);
    // A relative link to a link, and one to a file not there yet.
    ASSERT_EQ(symlink("../real/out.json", directory.Path("links/first").c_str()), 0);
    ASSERT_EQ(symlink("first", directory.Path("links/second").c_str()), 0);
    ASSERT_EQ(symlink("../real/new.json", directory.Path("links/dangling").c_str()), 0);
    std::string strError;
    ASSERT_TRUE(tool::WriteOutputFile(directory.Path("links/second").string(), "new", &strError))
        << strError;
    ASSERT_TRUE(tool::WriteOutputFile(directory.Path("links/dangling").string(), "made", &strError))
        << strError;
    EXPECT_EQ(directory.ReadFile("real/out.json"), "new");
    EXPECT_EQ(directory.ReadFile("real/new.json"), "made");
    EXPECT_EQ(ModeOf(directory.Path("real/out.json")), 0600u);
    for (const char* link : {"links/first", "links/second", "links/dangling"}) {
        EXPECT_TRUE(fs::is_symlink(directory.Path(link))) << link;
    }
    EXPECT_EQ(fs::read_symlink(directory.Path("links/second")), "first");
    EXPECT_EQ(Entries(directory.Path("real")), (std::vector<std::string>{"new.json", "out.json"}));
    EXPECT_EQ(Entries(directory.Path("links")),
              (std::vector<std::string>{"dangling", "first", "second"}));
}

TEST(OutputFilePosix, ADeviceIsWrittenInPlace) {
    std::string strError;
    EXPECT_TRUE(tool::WriteOutputFile("/dev/null", "content", &strError)) << strError;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    if (fs::is_character_file("/dev/full")) {
        EXPECT_FALSE(tool::WriteOutputFile("/dev/full", "content", &strError));
        EXPECT_EQ(strError.rfind("/dev/full: cannot be written: ", 0), 0u) << strError;
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
}

TEST(OutputFilePosix, AFifoHandsTheBytesToItsReader) {
    testsupport::TempDir directory;
    const fs::path fifo = directory.Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // More than a pipe holds, so that the writer depends on the reader.
    std::string strContent;
    for (int i = 0; strContent.size() < 300000; ++i) {
        strContent += std::to_string(i) + "\n";
    }
    std::string strReceived;
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        strReceived.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    std::string strError;
    const bool bWritten = tool::WriteOutputFile(fifo.string(), strContent, &strError);
    reader.join();
    EXPECT_TRUE(bWritten) << strError;
    EXPECT_EQ(strReceived, strContent);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(Entries(directory.Path()), std::vector<std::string>{"fifo"});
}

// A child process opens an output file, writes part of it and tells the parent, which ends it
// with the signal while the temporary file stands beside the target.
TEST(OutputFilePosix, ASignalDuringTheWriteRemovesTheTemporaryFile) {
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        testsupport::TempDir directory;
        directory.WriteFile("out.json", "old");
        const std::string strPath = directory.Path("out.json").string();
        int toParent[2];
        int toChild[2];
        ASSERT_EQ(pipe(toParent), 0);
        ASSERT_EQ(pipe(toChild), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Whatever the test runner inherited, the signal has its default action here.
            signal(signalNumber, SIG_DFL);
            tool::OutputFile file;
            std::string strError;
            char cReady =
                file.Open(strPath, &strError) && file.Write("new, in part", &strError) ? 'y' : 'n';
            static_cast<void>(write(toParent[1], &cReady, 1) == 1);
            static_cast<void>(read(toChild[0], &cReady, 1) == 1);  // until the signal
            _exit(3);
        }
        close(toParent[1]);
        close(toChild[0]);
        char cReady = 0;
        ASSERT_EQ(read(toParent[0], &cReady, 1), 1);
        EXPECT_EQ(cReady, 'y');
        EXPECT_EQ(Entries(directory.Path()).size(), 2u) << "the temporary file stands";
        ASSERT_EQ(kill(child, signalNumber), 0);
        int iStatus = 0;
        ASSERT_EQ(waitpid(child, &iStatus, 0), child);
        close(toParent[0]);
        close(toChild[1]);
        EXPECT_TRUE(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == signalNumber) << iStatus;
        EXPECT_EQ(Entries(directory.Path()), std::vector<std::string>{"out.json"});
        EXPECT_EQ(directory.ReadFile("out.json"), "old");
    }
}

// The kernel makes these files as they are read: a read may wait (/proc/kmsg waits for the next
// message, and takes what it reads away from the log) or report the reader's own state.
// They are refused from the descriptor's file system, before any read.
TEST(ReadTextFilePosix, FilesOfProcfsAndSysfsAreRefusedUnread) {
    struct Case {
        const char* path;
        const char* fileSystem;
    };
    const Case cases[] = {
        {"/proc/self/status", "procfs"},
        {"/proc/version", "procfs"},
        {"/sys/kernel/uevent_seqnum", "sysfs"},
        {"/sys/devices/system/cpu/online", "sysfs"},
    };
    int nChecked = 0;
    for (const Case& c : cases) {
        if (!fs::is_regular_file(c.path)) {
            continue;
        }
        ++nChecked;
        const tool::FileContent file = tool::ReadTextFile(c.path);
        EXPECT_FALSE(file.ok) << c.path;
        EXPECT_EQ(file.error, std::string(c.path) + ": is on " + c.fileSystem +
                                  ", where the kernel makes a file as it is read: not read");
        // check exits as for any input it cannot read: 2, as linters do.
        const std::string strCommand = tooltest::ShellQuote(VELMORA_TOOL_PATH) + " check " +
                                       c.path + " >/dev/null 2>/dev/null </dev/null";
        const int iRaw = std::system(strCommand.c_str());
        EXPECT_TRUE(WIFEXITED(iRaw) && WEXITSTATUS(iRaw) == 2) << c.path << ": " << iRaw;
    }
    EXPECT_GT(nChecked, 0);
}

// The temporary file beside the target is private from the moment it is made, and has the
// target's mode before its first byte; strace, which sees the system calls themselves, tells.
TEST(OutputFilePosix, TheTemporaryFileIsNeverOpenToOthers) {
    testsupport::TempDir directory;
    directory.WriteFile("settings.json", "{\"Domain\": \"https://www.example.com\"}\n");
    directory.WriteFile("secret.json", "old");
    ASSERT_EQ(chmod(directory.Path("secret.json").c_str(), 0600), 0);
    const std::string strLog = directory.Path("strace.log").string();
    // With no umask a file made with 0666 would be open to everyone. LeakSanitizer cannot
    // work under a tracer.
    const std::string strCommand =
        "umask 0 && ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -e "
        "trace=openat,fchmod,write -o " +
        tooltest::ShellQuote(strLog) + " " + tooltest::ShellQuote(VELMORA_TOOL_PATH) +
        " encrypt --force " + tooltest::ShellQuote(directory.Path("settings.json").string()) +
        " -o " + tooltest::ShellQuote(directory.Path("secret.json").string()) +
        " >/dev/null 2>&1 </dev/null";
    ASSERT_EQ(std::system(strCommand.c_str()), 0) << strCommand;
    std::istringstream log(tooltest::ReadAll(strLog));
    const std::regex creation(
        R"(openat\(AT_FDCWD, ".*secret\.json[^"]+", ([^,]*O_CREAT[^,]*), (0[0-7]+)\) = ([0-9]+))");
    std::string strDescriptor;
    std::string strMode;
    bool bModeSet = false;
    bool bWrittenBeforeMode = false;
    bool bWritten = false;
    for (std::string strLine; std::getline(log, strLine);) {
        std::smatch match;
        if (strDescriptor.empty() && std::regex_search(strLine, match, creation)) {
            strMode = match[2];
            strDescriptor = match[3];
        } else if (!strDescriptor.empty() &&
                   strLine.find("fchmod(" + strDescriptor + ", 0600)") != std::string::npos) {
            bModeSet = true;
        } else if (!strDescriptor.empty() &&
                   strLine.find("write(" + strDescriptor + ",") != std::string::npos) {
            bWritten = true;
            bWrittenBeforeMode = bWrittenBeforeMode || !bModeSet;
        }
    }
    ASSERT_FALSE(strDescriptor.empty()) << tooltest::ReadAll(strLog);
    EXPECT_EQ(strMode, "0600");
    EXPECT_TRUE(bModeSet);
    EXPECT_TRUE(bWritten);
    EXPECT_FALSE(bWrittenBeforeMode);
    EXPECT_EQ(ModeOf(directory.Path("secret.json")), 0600u);
}

// As the kernel's protected-symlinks rule: in a sticky world-writable directory a link is
// followed only when its owner is the follower or the directory's owner. The tests run as root
// and play the other user with chown.
TEST(OutputFilePosix, ALinkAnotherUserPlantedInASharedDirectoryIsNotFollowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "playing another user takes root";
    }
    constexpr uid_t kOther = 65534;  // nobody
    struct Case {
        const char* name;
        mode_t directoryMode;
        uid_t directoryOwner;
        uid_t linkOwner;
        bool followed;
    };
    const Case cases[] = {
        {"planted in /tmp-like", 01777, 0, kOther, false},
        {"our own link there", 01777, 0, 0, true},
        {"the directory owner's link", 01777, kOther, kOther, true},
        {"no sticky bit", 0777, 0, kOther, true},
        {"not world-writable", 01755, 0, kOther, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir directory;
        directory.WriteFile("victim.json", "victim");
        directory.MakeDirectories("shared");
        const fs::path shared = directory.Path("shared");
        const fs::path link = shared / "out.json";
        ASSERT_EQ(symlink(directory.Path("victim.json").c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(chown(shared.c_str(), c.directoryOwner, c.directoryOwner), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.directoryMode), 0);
        std::string strError;
        const bool bWritten = tool::WriteOutputFile(link.string(), "ours", &strError);
        EXPECT_EQ(bWritten, c.followed) << strError;
        EXPECT_EQ(directory.ReadFile("victim.json"), c.followed ? "ours" : "victim");
        EXPECT_TRUE(fs::is_symlink(link));
        if (!c.followed) {
            EXPECT_EQ(strError, link.string() +
                                    ": cannot be written: is a symbolic link that another user "
                                    "owns in a sticky world-writable directory: not followed, as "
                                    "the kernel follows none there");
        }
    }
}

// -o replaces the file by renaming a new one over it, which takes the directory's write
// permission: the message says so, not only "Permission denied".
TEST(OutputFilePosix, AnUnwritableDirectoryIsNamedAsTheReason) {
    testsupport::TempDir directory;
    directory.WriteFile("locked/out.json", "old");
    const fs::path locked = directory.Path("locked");
    const std::string strTarget = (locked / "out.json").string();
    if (geteuid() != 0) {
        GTEST_SKIP() << "playing another user takes root";
    }
    std::string strError;
    const int iChild = fork();
    ASSERT_GE(iChild, 0);
    if (iChild == 0) {
        // As nobody, who may write the file but not the directory.
        if (chown(strTarget.c_str(), 65534, 65534) != 0 || chmod(locked.c_str(), 0755) != 0 ||
            chmod(directory.Path().c_str(), 0755) != 0 || setgid(65534) != 0 ||
            setuid(65534) != 0) {
            _exit(2);
        }
        const bool bWritten = tool::WriteOutputFile(strTarget, "new", &strError);
        const std::string strExpected =
            strTarget + ": cannot be written: Permission denied (the directory " + locked.string() +
            " is not writable: -o writes a new file beside the target and " +
            "renames it over the target, so that the target is replaced whole or not at all)";
        _exit(bWritten ? 3 : strError == strExpected ? 0 : 4);
    }
    int iStatus = 0;
    ASSERT_EQ(waitpid(iChild, &iStatus, 0), iChild);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
    EXPECT_EQ(directory.ReadFile("locked/out.json"), "old");
}

// A new file of decrypted settings is the user's alone, whatever the umask; a new configuration
// (encrypted) gets what the umask leaves, as any created file.
TEST(OutputFilePosix, ANewFileOfDecryptedSettingsIsPrivate) {
    testsupport::TempDir directory;
    directory.WriteFile("settings.json", "{\"Domain\": \"https://www.example.com\"}\n");
    const std::string strTool = tooltest::ShellQuote(VELMORA_TOOL_PATH);
    const std::string strCommand =
        "umask 022 && " + strTool + " encrypt --force " +
        tooltest::ShellQuote(directory.Path("settings.json").string()) + " -o " +
        tooltest::ShellQuote(directory.Path("QNConfig.json").string()) + " && " + strTool +
        " decrypt " + tooltest::ShellQuote(directory.Path("QNConfig.json").string()) + " -o " +
        tooltest::ShellQuote(directory.Path("plain.json").string()) + " 2>/dev/null";
    ASSERT_EQ(std::system(strCommand.c_str()), 0);
    EXPECT_EQ(ModeOf(directory.Path("QNConfig.json")), 0644u);
    EXPECT_EQ(ModeOf(directory.Path("plain.json")), 0600u);
    EXPECT_EQ(directory.ReadFile("plain.json"), directory.ReadFile("settings.json"));
}

}  // namespace
