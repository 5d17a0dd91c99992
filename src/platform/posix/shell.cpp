// Opening an address with the desktop's opener: xdg-open on Linux, open on macOS.
//
// The opener is started without a shell, with the address as one argument, as a detached
// grandchild: the host neither waits for it nor has to collect it. Everything the children
// need is prepared before forking, so that they call only async-signal-safe functions, which
// is all a child of a multi-threaded process may do.

// Before the system headers: glibc's <sys/stat.h> spells st_atime and its kin as macros.
#include "platform/posix/internal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Results of ShellExecuteW: above 32 is success. A failure is one of Windows' codes, which
// also becomes the last-error value.
constexpr std::intptr_t kShellSuccess = 42;
// No address, or no opener to hand it to.
constexpr DWORD kShellFileNotFound = ERROR_FILE_NOT_FOUND;
// Another verb than open, an address the opener would misread, or no process started.
constexpr DWORD kShellFailure = ERROR_GEN_FAILURE;

#if defined(__APPLE__)
constexpr const char* kOpenerName = "open";
constexpr bool kOpenerTakesEndOfOptions = true;  // `open -- address`
#else
constexpr const char* kOpenerName = "xdg-open";
constexpr bool kOpenerTakesEndOfOptions = false;  // xdg-open has no "--"
#endif

HINSTANCE ShellFailure(DWORD code) {
    SetLastError(code);
    return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code));
}

// Null, like an empty verb, means the default verb, which is open.
bool IsOpenVerb(LPCWSTR operation) {
    if (operation == nullptr || operation[0] == 0) {
        return true;
    }
    const wchar_t* const kOpen = L"open";
    int i = 0;
    for (; kOpen[i] != 0; ++i) {
        if (std::towlower(static_cast<wint_t>(operation[i])) != static_cast<wint_t>(kOpen[i])) {
            return false;
        }
    }
    return operation[i] == 0;
}

bool IsExecutableFile(const std::string& strPath) {
    struct stat status;
    return stat(strPath.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(strPath.c_str(), X_OK) == 0;
}

// The opener's full path from the search path, as execvp would find it. Relative entries
// (an empty one means the current directory) are skipped: the host's working directory is no
// place to take a program from.
std::string FindOpener() {
    std::string strSearchPath;
    if (const char* szPath = std::getenv("PATH")) {
        strSearchPath = szPath;
    } else {
        strSearchPath = "/usr/bin:/bin";
    }
    std::size_t nStart = 0;
    while (nStart <= strSearchPath.size()) {
        std::size_t nEnd = strSearchPath.find(':', nStart);
        if (nEnd == std::string::npos) {
            nEnd = strSearchPath.size();
        }
        const std::string strDirectory = strSearchPath.substr(nStart, nEnd - nStart);
        if (!strDirectory.empty() && strDirectory[0] == '/') {
            const std::string strCandidate = strDirectory + "/" + kOpenerName;
            if (IsExecutableFile(strCandidate)) {
                return strCandidate;
            }
        }
        nStart = nEnd + 1;
    }
    return std::string();
}

// In the grandchild: a clean slate for the opener, then the opener itself. Never returns.
[[noreturn]] void ExecOpener(const char* szOpener, char* const* argv, int nNullDevice,
                             int nMaxDescriptor) {
    sigset_t signalsNone;
    sigemptyset(&signalsNone);
    sigprocmask(SIG_SETMASK, &signalsNone, nullptr);
    struct sigaction actionDefault = {};
    actionDefault.sa_handler = SIG_DFL;
    for (int nSignal = 1; nSignal < NSIG; ++nSignal) {
        sigaction(nSignal, &actionDefault, nullptr);  // fails harmlessly for KILL, STOP
    }
    for (int nDescriptor = 0; nDescriptor < 3; ++nDescriptor) {
        if (dup2(nNullDevice, nDescriptor) < 0) {
            _exit(127);
        }
    }
#if defined(SYS_close_range)
    if (syscall(SYS_close_range, 3u, ~0u, 0u) == 0) {
        nMaxDescriptor = 2;  // all closed at once
    }
#endif
    for (int nDescriptor = 3; nDescriptor <= nMaxDescriptor; ++nDescriptor) {
        close(nDescriptor);
    }
    execve(szOpener, argv, environ);
    _exit(127);
}

// Starts the opener as a grandchild in a session of its own and reaps the child between
// them at once. True when the grandchild was started.
bool SpawnDetached(const char* szOpener, char* const* argv) {
    const int nNullDevice = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nNullDevice < 0) {
        return false;
    }
    long nOpenMax = sysconf(_SC_OPEN_MAX);
    if (nOpenMax < 0 || nOpenMax > (1L << 20)) {
        nOpenMax = 1L << 20;  // no limit: as far as a Linux process can have descriptors
    }
    const int nMaxDescriptor = static_cast<int>(nOpenMax) - 1;

    const pid_t pidChild = fork();
    if (pidChild == 0) {
        if (setsid() < 0) {
            _exit(1);
        }
        const pid_t pidGrandchild = fork();
        if (pidGrandchild == 0) {
            ExecOpener(szOpener, argv, nNullDevice, nMaxDescriptor);
        }
        _exit(pidGrandchild > 0 ? 0 : 1);
    }
    close(nNullDevice);
    if (pidChild < 0) {
        return false;
    }
    int nStatus = 0;
    pid_t pidReaped;
    do {
        pidReaped = waitpid(pidChild, &nStatus, 0);
    } while (pidReaped < 0 && errno == EINTR);
    if (pidReaped < 0) {
        // A host that ignores SIGCHLD has its children reaped for it: the status is lost.
        return errno == ECHILD;
    }
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

}  // namespace

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT showCommand) {
    // An address takes no parameters and no working directory, and there is no window to show.
    static_cast<void>(owner);
    static_cast<void>(parameters);
    static_cast<void>(directory);
    static_cast<void>(showCommand);

    if (file == nullptr || file[0] == 0) {
        return ShellFailure(kShellFileNotFound);
    }
    if (!IsOpenVerb(operation)) {
        return ShellFailure(kShellFailure);
    }
    std::string strAddress = platform::posix::PathToUtf8(file);
    // An address the opener would take for an option must not reach it as one.
    if (strAddress[0] == '-' && !kOpenerTakesEndOfOptions) {
        return ShellFailure(kShellFailure);
    }
    std::string strOpener = FindOpener();
    if (strOpener.empty()) {
        return ShellFailure(kShellFileNotFound);
    }

    std::string strEndOfOptions = "--";
    std::vector<char*> argv = {&strOpener[0]};
    if (kOpenerTakesEndOfOptions) {
        argv.push_back(&strEndOfOptions[0]);
    }
    argv.push_back(&strAddress[0]);
    argv.push_back(nullptr);
    if (!SpawnDetached(strOpener.c_str(), argv.data())) {
        return ShellFailure(kShellFailure);
    }
    return reinterpret_cast<HINSTANCE>(kShellSuccess);
}
