// The process and platform helpers against the real Windows API: the shared cases on children
// that are copies of this test program running only its sleeping case.
#include "common_process_cases.h"

#include <system_error>

namespace sleepers {

namespace {

namespace fs = std::filesystem;

constexpr DWORD kSleepMilliseconds = 60000;  // ends by itself should a test fail to end it
constexpr UINT kWokeUp = 3;

class WindowsChild : public Child {
public:
    explicit WindowsChild(const PROCESS_INFORMATION& info) : m_info(info) {}
    ~WindowsChild() override {
        if (m_info.hProcess == nullptr) {
            return;
        }
        if (IsRunning()) {
            TerminateProcess(m_info.hProcess, 1);  // our own child, through our own handle
        }
        WaitForSingleObject(m_info.hProcess, INFINITE);
        CloseHandle(m_info.hProcess);
        CloseHandle(m_info.hThread);
    }
    DWORD Id() const override { return m_info.dwProcessId; }
    bool IsRunning() override {
        return m_info.hProcess != nullptr &&
               WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
    }
    // The library terminates with exit code 0; a child that ends by itself exits with kWokeUp.
    bool WaitTerminated() override {
        DWORD exitCode = kWokeUp;
        return m_info.hProcess != nullptr &&
               WaitForSingleObject(m_info.hProcess, INFINITE) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(m_info.hProcess, &exitCode) && exitCode == 0;
    }

private:
    PROCESS_INFORMATION m_info;
};

std::wstring OwnPath() {
    std::wstring wsPath(32768, L'\0');
    wsPath.resize(GetModuleFileNameW(nullptr, &wsPath[0], DWORD(wsPath.size())));
    return wsPath;
}

}  // namespace

// What a child runs; disabled, so that it runs only when asked for by name.
TEST(SleeperChild, DISABLED_SleepsUntilEnded) {
    Sleep(kSleepMilliseconds);
    ExitProcess(kWokeUp);
}

void InstallSleeper(const fs::path& program) {
    std::error_code error;
    fs::copy_file(OwnPath(), program, error);
    ASSERT_FALSE(error) << error.message();
}

std::unique_ptr<Child> StartSleeper(const fs::path& program) {
    std::wstring wsCommandLine = L"\"" + program.wstring() +
                                 L"\" --gtest_also_run_disabled_tests"
                                 L" --gtest_filter=SleeperChild.DISABLED_SleepsUntilEnded";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // No console at all: a console of its own would be a conhost that outlives the child and
    // holds the test runner's output open under Wine.
    const BOOL bStarted =
        CreateProcessW(program.wstring().c_str(), &wsCommandLine[0], nullptr, nullptr, FALSE,
                       DETACHED_PROCESS, nullptr, nullptr, &startup, &info);
    EXPECT_TRUE(bStarted) << GetLastError();
    return std::make_unique<WindowsChild>(info);
}

namespace {

// Windows on a 64-bit processor runs this 32-bit program under emulation.
TEST(PlatformHelpersWinTest, EmulationIsReportedWhenTheSystemIsWiderThanThisProgram) {
    SYSTEM_INFO system{};
    GetNativeSystemInfo(&system);
    const bool bWideSystem = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
                             system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64 ||
                             system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
    EXPECT_EQ(IsWow64(), sizeof(void*) == 4 && bWideSystem);
}

TEST(PlatformHelpersWinTest, HostRootIsTheDriveOfThisProgram) {
    const std::wstring wsPath = OwnPath();
    ASSERT_GE(wsPath.size(), 3u);
    ASSERT_EQ(wsPath.substr(1, 2), L":\\");
    const std::string strRoot = GetHostDriveRoot();
    ASSERT_EQ(strRoot.size(), 3u);
    EXPECT_EQ(wchar_t(strRoot[0]), wsPath[0]);
    EXPECT_EQ(strRoot.substr(1), ":\\");
}

}  // namespace
}  // namespace sleepers
