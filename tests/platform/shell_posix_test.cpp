// ShellExecuteW on POSIX, observed through a stand-in opener first on the search path that
// records what it was started with: its arguments, its standard streams, its descriptors and
// its session.
#include "platform/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/internal.h"
#include "support/tempdir.h"

namespace {

// The stand-in reads what it records about itself from /proc, so this runs on Linux.
constexpr const char* kOpenerName = "xdg-open";

// One start of the stand-in opener, as it recorded itself.
struct OpenerCall {
    std::string id;  // the name of its record: its process id
    std::vector<std::string> arguments;
    std::string standardStreams;  // where descriptors 0, 1 and 2 led, one per line
    std::string descriptors;      // where every open descriptor led, one per line
    std::string signals;          // the SigBlk and SigIgn entries of its status
    long parentId = 0;
    long sessionId = 0;
};

bool ReturnedSuccess(HINSTANCE result) {
    return reinterpret_cast<std::intptr_t>(result) > 32;
}

std::intptr_t Code(HINSTANCE result) {
    return reinterpret_cast<std::intptr_t>(result);
}

class ShellExecuteTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.MakeDirectories("bin");
        m_dir.MakeDirectories("calls");
        m_dir.MakeDirectories("empty");
        const std::string strCalls = m_dir.Path("calls").string();
        const std::string strGate = m_dir.Path("hold").string();
        const std::string strRelease = m_dir.Path("release").string();
        // Each start records into a directory of its own, renamed into place when complete.
        // While "hold" exists the opener first waits (boundedly) for "release".
        m_dir.WriteFile(
            "bin/" + std::string(kOpenerName),
            "#!/bin/sh\n"
            // With builtins only, before the shell starts a command: it blocks every signal
            // around each start.
            "while read -r k v; do case \"$k\" in SigBlk:|SigIgn:) "
            "signals=\"$signals$k $v \";; esac; done < /proc/$$/status\n"
            "if [ -e '" +
                strGate +
                "' ]; then\n"
                "  i=0\n"
                "  while [ ! -e '" +
                strRelease +
                "' ] && [ $i -lt 600 ]; do\n"
                "    sleep 0.05; i=$((i+1))\n"
                "  done\n"
                "fi\n"
                "call='" +
                strCalls +
                "'/$$\n"
                "mkdir \"$call.tmp\"\n"
                // Listed by the shell itself, so that no pipe of its own shows up.
                "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$call.tmp/descriptors\"\n"
                "printf '%s' \"$signals\" > \"$call.tmp/signals\"\n"
                "printf '%s' \"$#\" > \"$call.tmp/count\"\n"
                "i=0\n"
                "for a in \"$@\"; do i=$((i+1)); printf '%s' \"$a\" > \"$call.tmp/arg$i\"; "
                "done\n"
                "streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                "stat=$(cat /proc/$$/stat)\n"
                "printf '%s\\n' \"$streams\" > \"$call.tmp/streams\"\n"
                "printf '%s\\n' \"$stat\" > \"$call.tmp/stat\"\n"
                "mv \"$call.tmp\" \"$call\"\n");
        std::filesystem::permissions(m_dir.Path("bin/" + std::string(kOpenerName)),
                                     std::filesystem::perms::owner_all);

        const char* szPath = std::getenv("PATH");
        m_strOldPath = szPath != nullptr ? szPath : "";
        SetSearchPath(m_dir.Path("bin").string() + ":" + m_strOldPath);

        // A descriptor the host holds without close-on-exec: the opener must not inherit it.
        m_dir.WriteFile("held", "");
        m_heldDescriptor = open(m_dir.Path("held").c_str(), O_RDONLY);
        ASSERT_GE(m_heldDescriptor, 0);
    }

    void TearDown() override {
        close(m_heldDescriptor);
        SetSearchPath(m_strOldPath);
    }

    static void SetSearchPath(const std::string& strPath) { setenv("PATH", strPath.c_str(), 1); }

    static HINSTANCE Open(const std::wstring& wsAddress, LPCWSTR verb = L"Open") {
        return ShellExecuteW(nullptr, verb, wsAddress.c_str(), L"", L"", SW_HIDE);
    }

    static HINSTANCE OpenUtf8(const std::string& strAddress) {
        return Open(platform::posix::Utf8ToUtf16(strAddress));
    }

    // The completed records, in no particular order.
    std::vector<std::filesystem::path> Records() const {
        std::vector<std::filesystem::path> records;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path("calls"))) {
            if (entry.path().extension() != ".tmp") {
                records.push_back(entry.path());
            }
        }
        return records;
    }

    // Waits until `count` starts have been recorded in all (or a generous time has passed).
    std::vector<std::filesystem::path> WaitForRecords(std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::vector<std::filesystem::path> records = Records();
        while (records.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            records = Records();
        }
        return records;
    }

    // The one call recorded after `before` calls, read back.
    OpenerCall WaitForCall(std::size_t before) const {
        const std::vector<std::filesystem::path> records = WaitForRecords(before + 1);
        if (records.size() != before + 1) {
            ADD_FAILURE() << "the opener recorded " << records.size() << " starts, expected "
                          << before + 1;
            return OpenerCall();
        }
        // The newest record is the one whose name (a process id) the earlier ones lack.
        std::filesystem::path newest;
        for (const auto& record : records) {
            if (m_seen.insert(record.filename().string()).second) {
                newest = record;
            }
        }
        return ReadCall(newest);
    }

    OpenerCall ReadCall(const std::filesystem::path& record) const {
        OpenerCall call;
        call.id = record.filename().string();
        const std::string strRelative = "calls/" + call.id;
        const int count = std::atoi(m_dir.ReadFile(strRelative + "/count").c_str());
        for (int i = 1; i <= count; ++i) {
            call.arguments.push_back(m_dir.ReadFile(strRelative + "/arg" + std::to_string(i)));
        }
        call.standardStreams = m_dir.ReadFile(strRelative + "/streams");
        call.descriptors = m_dir.ReadFile(strRelative + "/descriptors");
        call.signals = m_dir.ReadFile(strRelative + "/signals");
        // /proc/PID/stat: pid (comm) state ppid pgrp session ...
        std::istringstream stat(m_dir.ReadFile(strRelative + "/stat"));
        std::string strPid, strComm, strState;
        long groupId = 0;
        stat >> strPid >> strComm >> strState >> call.parentId >> groupId >> call.sessionId;
        return call;
    }

    // Every descriptor of the opener is one of its standard streams on /dev/null, the script
    // the shell reads or the record it writes: nothing of the host's, no report pipe.
    void ExpectOnlyItsOwnDescriptors(const OpenerCall& call) const {
        const std::set<std::string> allowed = {
            "/dev/null",
            std::filesystem::canonical(m_dir.Path("bin/" + std::string(kOpenerName))).string(),
            std::filesystem::canonical(m_dir.Path("calls")).string() + "/" + call.id +
                ".tmp/descriptors"};
        std::istringstream lines(call.descriptors);
        std::size_t count = 0;
        for (std::string strLine; std::getline(lines, strLine); ++count) {
            EXPECT_EQ(allowed.count(strLine), 1u) << "the opener holds " << strLine;
        }
        EXPECT_GE(count, 3u) << call.descriptors;
    }

    // Puts an opener of this text, with the exec bit, alone on the search path.
    void UseOpener(const std::string& strDirectory, const std::string& strText) {
        const std::string strOpener = strDirectory + "/" + kOpenerName;
        m_dir.WriteFile(strOpener, strText);
        std::filesystem::permissions(m_dir.Path(strOpener), std::filesystem::perms::owner_all);
        SetSearchPath(m_dir.Path(strDirectory).string());
    }

    testsupport::TempDir m_dir;
    std::string m_strOldPath;
    int m_heldDescriptor = -1;
    mutable std::set<std::string> m_seen;
};

// Writes `value` into one byte of every page.
void WriteEveryPage(volatile char* pBytes, std::size_t nBytes, std::size_t nPage, char value) {
    for (std::size_t nOffset = 0; nOffset < nBytes; nOffset += nPage) {
        pBytes[nOffset] = value;
    }
}

long MinorFaultsOfThisThread() {
    struct rusage usage = {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

void ExpectNoChildLeft() {
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "ShellExecuteW left a child to collect";
}

TEST_F(ShellExecuteTest, HandsTheAddressOverAsOneArgumentWithoutAShell) {
    const std::string kAddresses[] = {
        "linkhost/go?pid=1001&a=dp&v=2.5.14",
        "https://example.com/a b  c",
        "$(touch injected) `touch injected` ${HOME}",
        "x;y|z&w>out<in",
        "'single' \"double\" \\back",
        "line\nbreak\ttab",
        "*?[a]",
        "a --b -c",
        "https://example.com/\xC3\xBC/\xE6\x97\xA5\xE6\x9C\xAC",
    };
    std::size_t before = 0;
    for (const std::string& strAddress : kAddresses) {
        ASSERT_TRUE(ReturnedSuccess(OpenUtf8(strAddress))) << strAddress;
        ExpectNoChildLeft();
        const OpenerCall call = WaitForCall(before++);
        EXPECT_EQ(call.arguments, std::vector<std::string>{strAddress});
    }
    EXPECT_FALSE(std::filesystem::exists("injected"));
}

TEST_F(ShellExecuteTest, StartsTheOpenerDetached) {
    ASSERT_TRUE(ReturnedSuccess(OpenUtf8("linkhost/detached")));
    ExpectNoChildLeft();
    const OpenerCall call = WaitForCall(0);
    EXPECT_EQ(call.standardStreams, "/dev/null\n/dev/null\n/dev/null\n");
    EXPECT_EQ(call.descriptors.find(m_dir.Path("held").string()), std::string::npos)
        << call.descriptors;
    ExpectOnlyItsOwnDescriptors(call);
    EXPECT_NE(call.sessionId, static_cast<long>(getsid(0)));
    // In a session it does not lead, so that opening a terminal cannot make it that session's.
    EXPECT_NE(call.sessionId, std::atol(call.id.c_str()));
    EXPECT_NE(call.parentId, static_cast<long>(getpid()));
}

TEST_F(ShellExecuteTest, ReturnsWithoutWaitingForTheOpener) {
    m_dir.WriteFile("hold", "");
    ASSERT_TRUE(ReturnedSuccess(OpenUtf8("linkhost/held")));
    // The opener records only after the release, so a record now would mean we waited.
    EXPECT_TRUE(Records().empty());
    m_dir.WriteFile("release", "");
    EXPECT_EQ(WaitForCall(0).arguments, std::vector<std::string>{"linkhost/held"});
}

TEST_F(ShellExecuteTest, TakesTheOpenVerbInAnyCase) {
    std::size_t before = 0;
    for (LPCWSTR verb : {L"Open", L"open", L"OPEN", static_cast<LPCWSTR>(nullptr), L""}) {
        ASSERT_TRUE(ReturnedSuccess(Open(L"linkhost/verb", verb)));
        EXPECT_EQ(WaitForCall(before++).arguments, std::vector<std::string>{"linkhost/verb"});
    }
    EXPECT_EQ(Code(Open(L"linkhost/verb", L"print")), 31);
    EXPECT_EQ(Code(Open(L"linkhost/verb", L"opener")), 31);
}

TEST_F(ShellExecuteTest, RefusesAnAddressTheOpenerWouldTakeForAnOption) {
    // xdg-open has no end-of-options marker: "--help" or "-x" would be read as options.
    for (const std::wstring& wsAddress : {std::wstring(L"-x"), std::wstring(L"--help"),
                                          std::wstring(L"--manual"), std::wstring(L"-")}) {
        SetLastError(0);
        EXPECT_EQ(Code(Open(wsAddress)), 31);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    }
    // Only the start after them reaches the opener.
    ASSERT_TRUE(ReturnedSuccess(Open(L"linkhost/after")));
    EXPECT_EQ(WaitForCall(0).arguments, std::vector<std::string>{"linkhost/after"});
    EXPECT_EQ(Records().size(), 1u);
}

TEST_F(ShellExecuteTest, RefusesAnAddressWithNoBytes) {
    // A lone surrogate has no UTF-8 form; nothing, not even an empty argument, reaches the opener.
    const std::wstring wsAddress = {L'h', L't', L't', L'p', static_cast<wchar_t>(0xD800)};
    SetLastError(0);
    EXPECT_EQ(Code(Open(wsAddress)), 31);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    ASSERT_TRUE(ReturnedSuccess(Open(L"linkhost/after")));
    EXPECT_EQ(WaitForCall(0).arguments, std::vector<std::string>{"linkhost/after"});
    EXPECT_EQ(Records().size(), 1u);
}

TEST_F(ShellExecuteTest, FailsWithoutAnAddress) {
    EXPECT_EQ(Code(ShellExecuteW(nullptr, L"Open", nullptr, L"", L"", SW_HIDE)), 2);
    SetLastError(0);
    EXPECT_EQ(Code(Open(L"")), 2);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ShellExecuteTest, FailsWithoutAnOpenerOnTheSearchPath) {
    SetSearchPath(m_dir.Path("empty").string());
    SetLastError(0);
    EXPECT_EQ(Code(OpenUtf8("linkhost/nowhere")), 2);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // An opener that may not be executed does not count, nor does one in a relative entry.
    const std::filesystem::path opener = m_dir.Path("bin/" + std::string(kOpenerName));
    SetSearchPath(m_dir.Path("bin").string());
    std::filesystem::permissions(
        opener, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(Code(OpenUtf8("linkhost/nowhere")), 2);
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);

    const std::filesystem::path oldDirectory = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.Path());
    SetSearchPath("bin");
    EXPECT_EQ(Code(OpenUtf8("linkhost/nowhere")), 2);
    SetSearchPath(":");
    std::filesystem::current_path(m_dir.Path("bin"));
    EXPECT_EQ(Code(OpenUtf8("linkhost/nowhere")), 2);
    std::filesystem::current_path(oldDirectory);
    EXPECT_TRUE(Records().empty());
}

TEST_F(ShellExecuteTest, StartsTheOpenerWithNoSignalBlockedOrIgnored) {
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGTERM);
    sigset_t blockedBefore;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &blockedBefore), 0);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction usr2Before = {};
    struct sigaction hupBefore = {};
    sigaction(SIGUSR2, &ignore, &usr2Before);
    sigaction(SIGHUP, &ignore, &hupBefore);
    const HINSTANCE result = OpenUtf8("linkhost/signals");
    sigaction(SIGHUP, &hupBefore, nullptr);
    sigaction(SIGUSR2, &usr2Before, nullptr);
    pthread_sigmask(SIG_SETMASK, &blockedBefore, nullptr);

    ASSERT_TRUE(ReturnedSuccess(result));
    EXPECT_EQ(WaitForCall(0).signals, "SigBlk: 0000000000000000 SigIgn: 0000000000000000 ");
}

// A host that closed its standard streams gets low descriptor numbers back for the library's
// own descriptors; the opener still gets /dev/null on all three.
TEST_F(ShellExecuteTest, GivesTheOpenerStandardStreamsWhenTheHostHasNone) {
    int saved[3];
    for (int nStream = 0; nStream < 3; ++nStream) {
        saved[nStream] = fcntl(nStream, F_DUPFD_CLOEXEC, 10);
        close(nStream);
    }
    const HINSTANCE result = OpenUtf8("linkhost/streams");
    for (int nStream = 0; nStream < 3; ++nStream) {
        if (saved[nStream] >= 0) {
            dup2(saved[nStream], nStream);
            close(saved[nStream]);
        }
    }
    ASSERT_TRUE(ReturnedSuccess(result));
    ExpectNoChildLeft();
    const OpenerCall call = WaitForCall(0);
    EXPECT_EQ(call.arguments, std::vector<std::string>{"linkhost/streams"});
    EXPECT_EQ(call.standardStreams, "/dev/null\n/dev/null\n/dev/null\n");
    ExpectOnlyItsOwnDescriptors(call);
}

// An opener found on the search path that the system then refuses to run: the result and the
// last error are the codes Windows' ShellExecute documents for each cause.
TEST_F(ShellExecuteTest, ReportsAnOpenerThatCannotBeStarted) {
    m_dir.WriteFile("interpreter", "#!/bin/sh\n");  // no exec bit: no program
    const std::string strDir = m_dir.Path().string();
    struct Case {
        const char* what;
        std::string opener;         // its text; empty: the recording stand-in
        std::size_t addressLength;  // 0: a short address
        std::intptr_t result;
        DWORD lastError;
    };
    const Case kCases[] = {
        {"a text without a #! line", "echo not a program\n", 0, 11, 11},  // ERROR_BAD_FORMAT
        {"an interpreter that may not be run", "#!" + strDir + "/interpreter\n", 0, 5, 5},
        {"a missing interpreter", "#!" + strDir + "/missing\n", 0, 2, 2},
        {"an interpreter below a file", "#!" + strDir + "/interpreter/sh\n", 0, 3, 3},
        {"an address over the argument limit", "", 3u << 20, 8, 8},  // SE_ERR_OOM
    };
    int nCase = 0;
    for (const Case& c : kCases) {
        if (c.opener.empty()) {
            SetSearchPath(m_dir.Path("bin").string() + ":" + m_strOldPath);
        } else {
            UseOpener("case" + std::to_string(nCase++), c.opener);
        }
        const std::string strAddress = c.addressLength == 0 ? std::string("linkhost/failing")
                                                            : std::string(c.addressLength, 'a');
        SetLastError(0);
        EXPECT_EQ(Code(OpenUtf8(strAddress)), c.result) << c.what;
        EXPECT_EQ(GetLastError(), c.lastError) << c.what;
        ExpectNoChildLeft();
    }
    // None of them ran; the stand-in still does.
    SetSearchPath(m_dir.Path("bin").string() + ":" + m_strOldPath);
    ASSERT_TRUE(ReturnedSuccess(OpenUtf8("linkhost/after")));
    EXPECT_EQ(WaitForCall(0).arguments, std::vector<std::string>{"linkhost/after"});
    EXPECT_EQ(Records().size(), 1u);
}

// Children reaped by the system, or by a handler of the host, leave no exit status to read:
// the report still arrives.
TEST_F(ShellExecuteTest, ReportsTheStartToAHostThatIgnoresItsChildren) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGCHLD, &ignore, &before), 0);
    const HINSTANCE started = OpenUtf8("linkhost/ignored");
    UseOpener("broken", "echo not a program\n");
    SetLastError(0);
    const HINSTANCE failed = OpenUtf8("linkhost/ignored");
    const DWORD lastError = GetLastError();
    sigaction(SIGCHLD, &before, nullptr);

    EXPECT_TRUE(ReturnedSuccess(started));
    EXPECT_EQ(Code(failed), 11);
    EXPECT_EQ(lastError, 11u);
    ExpectNoChildLeft();
    EXPECT_EQ(WaitForCall(0).arguments, std::vector<std::string>{"linkhost/ignored"});
}

// No process between the host and the opener ever held a copy of the host's memory: a fork
// would have made every page the host had written copy-on-write, and the host's next write to
// each would fault. Small pages, as a heap of many allocations has.
TEST_F(ShellExecuteTest, LeavesTheHostsMemoryUncopied) {
    constexpr std::size_t kPages = 4096;
    const std::size_t nPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t nBytes = kPages * nPage;
    void* pMapping =
        mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pMapping, MAP_FAILED);
    madvise(pMapping, nBytes, MADV_NOHUGEPAGE);
    auto* pBytes = static_cast<volatile char*>(pMapping);
    WriteEveryPage(pBytes, nBytes, nPage, 1);

    const HINSTANCE result = OpenUtf8("linkhost/memory");
    const long nFaultsBefore = MinorFaultsOfThisThread();
    WriteEveryPage(pBytes, nBytes, nPage, 2);
    const long nFaults = MinorFaultsOfThisThread() - nFaultsBefore;
    munmap(pMapping, nBytes);

    ASSERT_TRUE(ReturnedSuccess(result));
    EXPECT_LT(nFaults, static_cast<long>(kPages / 4))
        << "the host's pages were shared copy-on-write with a child";
    EXPECT_EQ(WaitForCall(0).arguments, std::vector<std::string>{"linkhost/memory"});
    ExpectNoChildLeft();
}

TEST_F(ShellExecuteTest, OpensFromManyThreadsAtOnce) {
    constexpr int kThreads = 16;
    std::vector<std::intptr_t> results(kThreads, 0);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&results, &ready, i] {
            ++ready;
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            results[i] = Code(OpenUtf8("linkhost/thread/" + std::to_string(i)));
        });
    }
    std::set<std::string> expected;
    for (int i = 0; i < kThreads; ++i) {
        threads[i].join();
        EXPECT_GT(results[i], 32) << i;
        expected.insert("linkhost/thread/" + std::to_string(i));
    }
    ExpectNoChildLeft();

    const std::vector<std::filesystem::path> records = WaitForRecords(kThreads);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(kThreads));
    std::set<std::string> arrived;
    for (const std::filesystem::path& record : records) {
        const OpenerCall call = ReadCall(record);
        ASSERT_EQ(call.arguments.size(), 1u);
        arrived.insert(call.arguments[0]);
        ExpectOnlyItsOwnDescriptors(call);
    }
    EXPECT_EQ(arrived, expected);
}

}  // namespace
