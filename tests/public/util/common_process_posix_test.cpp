// The process and platform helpers on POSIX: the shared cases on children running a copy of
// sleep(1), and what only POSIX shows: signals, other users' processes, zombies.
#include "common_process_cases.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

extern char** environ;

namespace sleepers {

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr int kNotApplicable = 77;

class PosixChild : public Child {
public:
    explicit PosixChild(pid_t id) : m_id(id) {}
    ~PosixChild() override {
        if (m_id > 0 && !m_bCollected) {
            kill(m_id, SIGKILL);  // our own child: nothing else can have this id before we wait
            Collect(0);
        }
    }
    DWORD Id() const override { return static_cast<DWORD>(m_id); }
    bool IsRunning() override { return !Collect(WNOHANG); }
    bool WaitTerminated() override {
        Collect(0);
        return m_bCollected && WIFSIGNALED(m_status) && WTERMSIG(m_status) == SIGKILL;
    }

private:
    // True once the child has ended and been collected.
    bool Collect(int options) {
        while (!m_bCollected) {
            const pid_t result = waitpid(m_id, &m_status, options);
            if (result == m_id) {
                m_bCollected = true;
            } else if (!(result < 0 && errno == EINTR)) {
                break;
            }
        }
        return m_bCollected;
    }

    pid_t m_id;
    int m_status = 0;
    bool m_bCollected = false;
};

// A child process running `body` with the rights of the user nobody; its exit code.
template <typename Body>
int RunAsNobody(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(setgid(kNobody) == 0 && setuid(kNobody) == 0 ? body() : kNotApplicable);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace

void InstallSleeper(const fs::path& program) {
    std::error_code error;
    fs::copy_file("/bin/sleep", program, error);
    ASSERT_FALSE(error) << error.message();
}

std::unique_ptr<Child> StartSleeper(const fs::path& program) {
    const std::string strProgram = program.string();
    const std::string strName = program.filename().string();
    char szSeconds[] = "60";  // ends by itself should a test fail to end it
    char* argv[] = {const_cast<char*>(strName.c_str()), szSeconds, nullptr};
    pid_t id = 0;
    // glibc returns only after the new program is running or has failed to start.
    const int error = posix_spawn(&id, strProgram.c_str(), nullptr, nullptr, argv, environ);
    EXPECT_EQ(error, 0) << strProgram;
    return std::make_unique<PosixChild>(error == 0 ? id : 0);
}

namespace {

TEST_F(ProcessHelpersTest, TerminationIsByKillSignal) {
    const std::wstring wsName = Install("VlmSleep");
    Child& child = Start();
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, child.Id());
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(TerminateProcess(process, 0));
    EXPECT_TRUE(child.WaitTerminated());
    // Terminating what has ended already is refused, as on Windows.
    EXPECT_FALSE(TerminateProcess(process, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(process));
    EXPECT_EQ(IsProcessRunning(wsName), 0);
}

TEST_F(ProcessHelpersTest, EndedProcessesAwaitingCollectionAreNotRunning) {
    const std::wstring wsName = Install("VlmSleep");
    Child& child = Start();
    const pid_t id = static_cast<pid_t>(child.Id());
    ASSERT_EQ(kill(id, SIGKILL), 0);
    // Wait for the end but leave the child uncollected: a zombie.
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(id), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(IsProcessRunning(wsName), 0);
    EXPECT_FALSE(KillProcessByName(wsName));
}

TEST_F(ProcessHelpersTest, NameThatIsNotUtf8IsFoundByTheWideNameOfItsBytes) {
    // The file name's byte 0xE9 stands alone, as U+DCE9, as in every listing of the folder.
    const std::string strHex = RandomHex();
    m_programs.push_back(m_dir.Path("caf\xE9" + strHex + ".exe"));
    InstallSleeper(m_programs.back());
    Child& child = Start();
    const std::wstring wsName =
        std::wstring(L"caf") + wchar_t(0xDCE9) + testsupport::ToWide(strHex) + L".exe";
    EXPECT_EQ(IsProcessRunning(wsName), 1);
    EXPECT_EQ(IsProcessRunning(L"caf\u00E9" + testsupport::ToWide(strHex) + L".exe"), 0);
    EXPECT_TRUE(KillProcessByName(wsName));
    EXPECT_TRUE(child.WaitTerminated());
}

TEST(OpenProcessPosixTest, RefusesIdsThatNameNoSingleProcess) {
    // kill() would read 0 and ids past INT_MAX (negative as pid_t) as process groups.
    for (DWORD id : {DWORD(0), DWORD(0x80000000u), DWORD(0xFFFFFFFFu)}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, id), nullptr) << id;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

TEST(OpenProcessPosixTest, RefusesAProcessWeMayNotSignal) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to act as another user towards this process";
    }
    const DWORD parentId = static_cast<DWORD>(getpid());
    const int result = RunAsNobody([parentId] {
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, parentId);
        return process == nullptr && GetLastError() == ERROR_ACCESS_DENIED ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
}

// The first match belongs to root and cannot be opened by nobody; the second is nobody's own.
TEST_F(ProcessHelpersTest, MatchThatCannotBeOpenedIsPassedOver) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to start processes as two users";
    }
    std::error_code error;
    fs::permissions(m_dir.Path(), fs::perms::all, fs::perm_options::add, error);
    const std::wstring wsName = Install("VlmSleep");
    Child& rootsChild = Start();
    const fs::path program = m_programs.front();
    const DWORD rootsId = rootsChild.Id();
    const int result = RunAsNobody([&] {
        std::unique_ptr<Child> nobodysChild = StartSleeper(program);
        const std::vector<DWORD> expected = {rootsId, nobodysChild->Id()};
        if (IdsInSnapshotOrder(wsName) != expected) {
            return kNotApplicable;  // the process ids wrapped around in between
        }
        return KillProcessByName(wsName) && nobodysChild->WaitTerminated() ? 0 : 1;
    });
    if (result == kNotApplicable) {
        GTEST_SKIP() << "the second child did not come second in id order";
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(rootsChild.IsRunning());
}

// As on Windows, which Wine does not follow here.
TEST(SnapshotPosixTest, BeginsWithTheIdleProcess) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    ASSERT_TRUE(Process32FirstW(snapshot, &entry));
    EXPECT_EQ(entry.th32ProcessID, 0u);
    // The walk goes on to real processes.
    EXPECT_TRUE(Process32NextW(snapshot, &entry));
    EXPECT_NE(entry.th32ProcessID, 0u);
    EXPECT_TRUE(CloseHandle(snapshot));
}

TEST(SnapshotPosixTest, EntryRecordSmallerThanItsTypeIsRefused) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    entry.dwSize = 556;  // the size of the 32-bit Windows record, not of this one
    EXPECT_FALSE(Process32FirstW(snapshot, &entry));
    EXPECT_TRUE(CloseHandle(snapshot));
}

TEST(PlatformHelpersPosixTest, HostRootIsTheSlash) {
    EXPECT_EQ(GetHostDriveRoot(), "/");
}

TEST(PlatformHelpersPosixTest, NoProcessOfTheNativeWidthRunsUnderEmulation) {
    if (sizeof(void*) == 4) {
        GTEST_SKIP() << "a 32-bit process";
    }
    EXPECT_FALSE(IsWow64());
}

}  // namespace
}  // namespace sleepers
