// The user's and the system's locale as Wine takes them from the environment: the oracle for
// the cases that the POSIX lane checks against its own GetUserDefaultLCID.
//
// Wine fixes the locale when a process starts, from the Unix environment (LC_ALL, else
// LC_MESSAGES or LC_CTYPE, else LANG; without installed system locales only LC_ALL counts), and
// a Windows child inherits its parent's locale variables whatever its Windows environment
// says. So each case runs this executable again through the Unix env(1) with LC_ALL set, and
// the child reports what it sees through a named pipe.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "locale_default_cases.h"

namespace {

using locale_cases::kDefaultLocaleCases;
using locale_cases::kDefaultLocales;

constexpr std::size_t kDefaultLocaleCount = std::size(kDefaultLocales);
constexpr wchar_t kPipeVariable[] = L"VELMORA_LOCALE_REPORT_PIPE";
constexpr DWORD kChildLimitMs = 120000;  // only a child that never starts runs into it

struct Report {
    DWORD user;
    DWORD system;
    wchar_t names[kDefaultLocaleCount][100];
};

bool RunsUnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::wstring Widen(const char* szAscii) {
    const std::string str(szAscii);
    return std::wstring(str.begin(), str.end());
}

// Runs the child under LC_ALL=lcAll; false when it did not report.
bool ReportOfChild(const char* szLcAll, Report* report) {
    static int children = 0;
    const std::wstring wsPipe = L"\\\\.\\pipe\\velmora-locale-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(++children);
    HANDLE pipe = CreateNamedPipeW(wsPipe.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, sizeof *report, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        return false;
    }
    wchar_t szSelf[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    std::wstring wsCommand = L"/usr/bin/env LC_ALL=" + Widen(szLcAll) + L" " + kPipeVariable +
                             L"=" + wsPipe + L" wine \"" + szSelf +
                             L"\" --gtest_also_run_disabled_tests --gtest_brief=1"
                             L" --gtest_filter=DefaultLocaleChild.*";
    // The child's own test output would only mix into ours.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    PROCESS_INFORMATION process{};
    bool bReported = false;
    if (CreateProcessW(nullptr, &wsCommand[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        OVERLAPPED overlapped{};
        overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // A Unix process cannot be waited for from here; the child's connection is the sign.
        const bool bConnected =
            ConnectNamedPipe(pipe, &overlapped) || GetLastError() == ERROR_PIPE_CONNECTED ||
            (GetLastError() == ERROR_IO_PENDING &&
             WaitForSingleObject(overlapped.hEvent, kChildLimitMs) == WAIT_OBJECT_0);
        if (!bConnected) {
            CancelIo(pipe);
        }
        DWORD read = 0;
        auto* bytes = reinterpret_cast<char*>(report);
        while (bConnected && read < sizeof *report) {
            DWORD count = 0;
            ResetEvent(overlapped.hEvent);
            if (!ReadFile(pipe, bytes + read, sizeof *report - read, nullptr, &overlapped) &&
                GetLastError() != ERROR_IO_PENDING) {
                break;
            }
            if (!GetOverlappedResult(pipe, &overlapped, &count, TRUE) || count == 0) {
                break;
            }
            read += count;
        }
        bReported = read == sizeof *report;
        CloseHandle(overlapped.hEvent);
    }
    CloseHandle(nul);
    CloseHandle(pipe);
    return bReported;
}

TEST(DefaultLocale, LcAllNamesTheLocaleOfEveryDefault) {
    if (!RunsUnderWine()) {
        GTEST_SKIP() << "the cases set the Unix environment of a Wine process";
    }
    for (const auto& c : kDefaultLocaleCases) {
        Report report{};
        ASSERT_TRUE(ReportOfChild(c.szLcAll, &report)) << c.szLcAll;
        EXPECT_EQ(report.user, c.lcid) << c.szLcAll;
        EXPECT_EQ(report.system, c.lcid) << c.szLcAll;
        wchar_t szExpected[100] = {};
        ASSERT_GT(GetLocaleInfoW(c.lcid, LOCALE_SENGLANGUAGE, szExpected, 100), 0);
        for (std::size_t i = 0; i < kDefaultLocaleCount; ++i) {
            EXPECT_EQ(std::wstring(report.names[i]), szExpected)
                << c.szLcAll << ", LCID " << std::hex << kDefaultLocales[i];
        }
    }
}

// The child of the test above; it does nothing unless started by it.
TEST(DefaultLocaleChild, DISABLED_Report) {
    wchar_t szPipe[MAX_PATH] = {};
    if (GetEnvironmentVariableW(kPipeVariable, szPipe, MAX_PATH) == 0) {
        GTEST_SKIP() << "started by DefaultLocale.LcAllNamesTheLocaleOfEveryDefault only";
    }
    Report report{};
    report.user = GetUserDefaultLCID();
    report.system = GetSystemDefaultLCID();
    for (std::size_t i = 0; i < kDefaultLocaleCount; ++i) {
        GetLocaleInfoW(kDefaultLocales[i], LOCALE_SENGLANGUAGE, report.names[i], 100);
    }
    HANDLE pipe = CreateFileW(szPipe, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(pipe, &report, sizeof report, &written, nullptr));
    EXPECT_EQ(written, sizeof report);
    CloseHandle(pipe);
}

}  // namespace
