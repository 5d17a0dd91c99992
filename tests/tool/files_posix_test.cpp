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
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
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

}  // namespace
