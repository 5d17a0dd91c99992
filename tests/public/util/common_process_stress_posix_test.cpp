// The process walk while processes come and go: short-lived children end while snapshots read
// /proc, and no walk may throw, crash or lose a process that keeps running. Disabled in the
// ordinary lanes (it spawns thousands of processes); the test command's proof step runs it.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "public/util/common.h"
#include "support/tempdir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kWalkerThreads = 4;
constexpr int kWalksPerThread = 1000;
constexpr int kSpawnerThreads = 4;

// Starts a program with its arguments; its id, or 0 when it could not start.
pid_t Spawn(const std::string& strProgram, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& strArg : args) {
        argv.push_back(&strArg[0]);
    }
    argv.push_back(nullptr);
    pid_t id = 0;
    return posix_spawn(&id, strProgram.c_str(), nullptr, nullptr, argv.data(), environ) == 0 ? id
                                                                                             : 0;
}

void Collect(pid_t id) {
    int status = 0;
    while (waitpid(id, &status, 0) < 0 && errno == EINTR) {
    }
}

// Walks the whole snapshot; the number of entries, or -1 when a call failed.
int WalkSnapshot() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    int entries = 0;
    for (BOOL bEntry = Process32FirstW(snapshot, &entry); bEntry;
         bEntry = Process32NextW(snapshot, &entry)) {
        ++entries;
    }
    return CloseHandle(snapshot) ? entries : -1;
}

TEST(ProcessWalkStress, DISABLED_ProcessesEndingDuringTheWalkAreSkipped) {
    // A process that runs throughout, under a name no other process has.
    testsupport::TempDir dir;
    const std::string strName = "VlmStress" + std::to_string(getpid()) + ".exe";
    std::error_code error;
    fs::copy_file("/bin/sleep", dir.Path(strName), error);
    ASSERT_FALSE(error) << error.message();
    const pid_t keeper = Spawn(dir.Path(strName).string(), {strName, "600"});
    ASSERT_NE(keeper, 0);
    const std::wstring wsKeeper = testsupport::ToWide(strName);
    const std::wstring wsNobody = L"VlmNoSuchProcess" + std::to_wstring(getpid()) + L".exe";

    std::atomic<bool> bDone{false};
    std::atomic<int> exceptions{0};
    std::atomic<int> failures{0};
    std::atomic<int> children{0};
    std::vector<std::thread> spawners;
    for (int i = 0; i < kSpawnerThreads; ++i) {
        spawners.emplace_back([&] {
            while (!bDone) {
                const pid_t child = Spawn("/bin/true", {"true"});
                if (child != 0) {
                    Collect(child);
                    ++children;
                }
            }
        });
    }
    std::vector<std::thread> walkers;
    for (int i = 0; i < kWalkerThreads; ++i) {
        walkers.emplace_back([&, i] {
            for (int walk = 0; walk < kWalksPerThread; ++walk) {
                try {
                    bool bAsExpected = true;
                    switch ((walk + i) % 3) {
                        case 0:
                            bAsExpected = WalkSnapshot() > 1;
                            break;
                        case 1:
                            bAsExpected = IsProcessRunning(wsKeeper) == 1;
                            break;
                        default:
                            bAsExpected = !KillProcessByName(wsNobody);
                            break;
                    }
                    failures += bAsExpected ? 0 : 1;
                } catch (...) {
                    ++exceptions;
                }
            }
        });
    }
    for (std::thread& walker : walkers) {
        walker.join();
    }
    bDone = true;
    for (std::thread& spawner : spawners) {
        spawner.join();
    }
    kill(keeper, SIGKILL);
    Collect(keeper);

    EXPECT_EQ(exceptions, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_GT(children, 0);
}

}  // namespace
