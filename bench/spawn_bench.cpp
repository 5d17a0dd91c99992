// What starting the opener costs a host of 0, 1 and 4 GiB of touched heap: ShellExecuteW, the
// call under OpenLink, against the fork-based start it replaced, both with a stand-in opener
// that exits at once. Wall-clock time until the call returns, since the waiting thread spends
// no processor time of its own while a vfork-style child runs.
#include "spawn_bench.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"

extern char** environ;

namespace spawnbench {
namespace {

constexpr std::size_t kGiB = std::size_t(1) << 30;

// The host's touched heap, one size at a time: a benchmark of another size frees it and makes
// its own, and the last is freed at exit. Small pages, as a heap of many allocations has, so
// that a fork copies one page-table entry per 4 KiB.
class TouchedHeap {
public:
    ~TouchedHeap() { Release(); }

    // False when the memory cannot be had.
    bool Hold(std::size_t nBytes) {
        if (nBytes == m_nBytes) {
            return true;
        }
        Release();
        if (nBytes == 0) {
            return true;
        }
        void* pMapping =
            mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pMapping == MAP_FAILED) {
            return false;
        }
        madvise(pMapping, nBytes, MADV_NOHUGEPAGE);
        const auto nPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        auto* pBytes = static_cast<volatile char*>(pMapping);
        for (std::size_t nOffset = 0; nOffset < nBytes; nOffset += nPage) {
            pBytes[nOffset] = 1;
        }
        m_pMapping = pMapping;
        m_nBytes = nBytes;
        return true;
    }

private:
    void Release() {
        if (m_pMapping != nullptr) {
            munmap(m_pMapping, m_nBytes);
        }
        m_pMapping = nullptr;
        m_nBytes = 0;
    }

    void* m_pMapping = nullptr;
    std::size_t m_nBytes = 0;
};

TouchedHeap& Heap() {
    static TouchedHeap heap;
    return heap;
}

// A directory holding `xdg-open`, a link to true(1), first on the search path while it lives.
class StandInOpener {
public:
    StandInOpener() {
        char szTemplate[] = "/tmp/velmora-bench-opener-XXXXXX";
        if (mkdtemp(szTemplate) == nullptr) {
            return;
        }
        m_directory = szTemplate;
        std::error_code error;
        std::filesystem::create_symlink("/bin/true", m_directory / "xdg-open", error);
        const char* szPath = std::getenv("PATH");
        m_strOldPath = szPath != nullptr ? szPath : "";
        setenv("PATH", (m_directory.string() + ":" + m_strOldPath).c_str(), 1);
    }
    ~StandInOpener() {
        setenv("PATH", m_strOldPath.c_str(), 1);
        std::error_code error;
        std::filesystem::remove_all(m_directory, error);
    }
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    std::string Path() const { return (m_directory / "xdg-open").string(); }

private:
    std::filesystem::path m_directory;
    std::string m_strOldPath;
};

// --- The peer: the fork-based start, as the library made it before. ---

// In the opener's process: a clean slate, then the opener; errno on nReport if execve fails.
[[noreturn]] void ExecAfterFork(const char* szProgram, char* const* argv, char* const* envp,
                                int nReport) {
    struct sigaction actionDefault = {};
    actionDefault.sa_handler = SIG_DFL;
    for (int nSignal = 1; nSignal < NSIG; ++nSignal) {
        sigaction(nSignal, &actionDefault, nullptr);
    }
    const int nNull = open("/dev/null", O_RDWR);
    for (int nStream = 0; nStream < 3; ++nStream) {
        dup2(nNull, nStream);
    }
    // Every other descriptor closes on exec, the report's among them.
    syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
    sigset_t signalsNone;
    sigemptyset(&signalsNone);
    sigprocmask(SIG_SETMASK, &signalsNone, nullptr);
    execve(szProgram, argv, envp);
    const int nError = errno;
    const ssize_t nWritten = write(nReport, &nError, sizeof nError);
    static_cast<void>(nWritten);
    _exit(127);
}

// Forks a middle process, which makes a session, forks the opener and reports whether its
// execve succeeded; the caller collects the middle process. 0, or errno.
int ForkDetached(const char* szProgram, char* const* argv, char* const* envp) {
    int report[2];
    if (pipe2(report, O_CLOEXEC | O_NONBLOCK) != 0) {
        return errno;
    }
    sigset_t signalsAll;
    sigset_t signalsBefore;
    sigfillset(&signalsAll);
    pthread_sigmask(SIG_SETMASK, &signalsAll, &signalsBefore);
    const pid_t pidMiddle = fork();
    if (pidMiddle == 0) {
        int nError = 0;
        int opener[2];
        if (setsid() < 0 || pipe2(opener, O_CLOEXEC) != 0) {
            nError = errno;
        } else {
            const pid_t pidOpener = fork();
            if (pidOpener == 0) {
                ExecAfterFork(szProgram, argv, envp, opener[1]);
            }
            nError = pidOpener < 0 ? errno : 0;
            close(opener[1]);
            int nExecError = 0;
            if (pidOpener > 0 && read(opener[0], &nExecError, sizeof nExecError) > 0) {
                nError = nExecError;
            }
        }
        const ssize_t nWritten = write(report[1], &nError, sizeof nError);
        static_cast<void>(nWritten);
        _exit(0);
    }
    const int nForkError = errno;
    pthread_sigmask(SIG_SETMASK, &signalsBefore, nullptr);
    close(report[1]);
    if (pidMiddle < 0) {
        close(report[0]);
        return nForkError;
    }
    while (waitpid(pidMiddle, nullptr, 0) < 0 && errno == EINTR) {
    }
    int nError = -1;
    const ssize_t nRead = read(report[0], &nError, sizeof nError);
    close(report[0]);
    return nRead == static_cast<ssize_t>(sizeof nError) ? nError : -1;
}

// --- The pair. ---

bool Started(HINSTANCE result) {
    return reinterpret_cast<std::intptr_t>(result) > 32;
}

void SpawnOurs(benchmark::State& state, std::size_t nHeapBytes) {
    if (!Heap().Hold(nHeapBytes)) {
        state.SkipWithError("no memory for the host's heap");
        return;
    }
    const StandInOpener opener;
    const auto open = [] {
        return ShellExecuteW(nullptr, L"open", L"linkhost/bench", L"", L"", SW_HIDE);
    };
    if (!Started(open())) {
        state.SkipWithError("the stand-in opener did not start");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(open());
    }
}

void SpawnPeer(benchmark::State& state, std::size_t nHeapBytes) {
    if (!Heap().Hold(nHeapBytes)) {
        state.SkipWithError("no memory for the host's heap");
        return;
    }
    const StandInOpener opener;
    std::string strProgram = opener.Path();
    std::string strAddress = "linkhost/bench";
    char* argv[] = {&strProgram[0], &strAddress[0], nullptr};
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        envp.push_back(*entry);
    }
    envp.push_back(nullptr);
    if (ForkDetached(strProgram.c_str(), argv, envp.data()) != 0) {
        state.SkipWithError("the stand-in opener did not start");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ForkDetached(strProgram.c_str(), argv, envp.data()));
    }
}

}  // namespace

void RegisterSpawnBenchmarks() {
    for (const int nGiB : {0, 1, 4}) {
        const std::string strName = "spawn-opener-" + std::to_string(nGiB) + "GiB";
        const std::size_t nBytes = static_cast<std::size_t>(nGiB) * kGiB;
        benchmark::RegisterBenchmark((strName + "/ours").c_str(), SpawnOurs, nBytes)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((strName + "/peer").c_str(), SpawnPeer, nBytes)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace spawnbench
