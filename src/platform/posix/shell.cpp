// Opening an address with the desktop's opener: xdg-open on Linux, open on macOS.
//
// The opener is started without a shell, with the address as one argument, as a detached
// grandchild: the host neither waits for it nor has to collect it. The host does learn whether
// the opener started: a close-on-exec pipe stays silent when execve succeeds and carries errno
// when it fails, and the child between them passes that report on before it exits. Everything
// the children need is prepared before forking, so that they call only async-signal-safe
// functions, which is all a child of a multi-threaded process may do.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/posix/internal.h"

extern char** environ;

namespace platform {
namespace posix {
namespace {

// Results of ShellExecuteW: above 32 is success, 32 or below one of Windows' codes for what
// went wrong.
constexpr std::intptr_t kShellSuccess = 42;
constexpr std::intptr_t kShellFileNotFound = 2;       // SE_ERR_FNF
constexpr std::intptr_t kShellPathNotFound = 3;       // SE_ERR_PNF
constexpr std::intptr_t kShellAccessDenied = 5;       // SE_ERR_ACCESSDENIED
constexpr std::intptr_t kShellOutOfMemory = 8;        // SE_ERR_OOM
constexpr std::intptr_t kShellBadFormat = 11;         // ERROR_BAD_FORMAT
constexpr std::intptr_t kShellSharingViolation = 26;  // SE_ERR_SHARE
constexpr std::intptr_t kShellNoAssociation = 31;     // SE_ERR_NOASSOC

// A failure as Windows reports it: the result of ShellExecuteW and the last-error value.
struct ShellError {
    std::intptr_t result;
    DWORD lastError;
};

// No address, or no opener to hand it to.
constexpr ShellError kNoOpener = {kShellFileNotFound, ERROR_FILE_NOT_FOUND};
// Another verb than open, an address the opener would misread, or no report of the start.
constexpr ShellError kGeneralFailure = {kShellNoAssociation, ERROR_GEN_FAILURE};

// Why a program could not be started, in Windows' terms.
struct StartFailure {
    int errnoValue;
    ShellError error;
};

constexpr StartFailure kStartFailures[] = {
    {ENOENT, {kShellFileNotFound, ERROR_FILE_NOT_FOUND}},  // also a missing interpreter
    {ENOTDIR, {kShellPathNotFound, ERROR_PATH_NOT_FOUND}},
    {ELOOP, {kShellPathNotFound, ERROR_PATH_NOT_FOUND}},
    {ENAMETOOLONG, {kShellPathNotFound, ERROR_PATH_NOT_FOUND}},
    {EACCES, {kShellAccessDenied, ERROR_ACCESS_DENIED}},
    {EPERM, {kShellAccessDenied, ERROR_ACCESS_DENIED}},
    {E2BIG, {kShellOutOfMemory, ERROR_NOT_ENOUGH_MEMORY}},  // over the argument limit
    {ENOMEM, {kShellOutOfMemory, ERROR_NOT_ENOUGH_MEMORY}},
    {EAGAIN, {kShellOutOfMemory, ERROR_NOT_ENOUGH_MEMORY}},  // no process to spare
    {EMFILE, {kShellOutOfMemory, ERROR_TOO_MANY_OPEN_FILES}},
    {ENFILE, {kShellOutOfMemory, ERROR_TOO_MANY_OPEN_FILES}},
    {ENOEXEC, {kShellBadFormat, ERROR_BAD_FORMAT}},  // neither a binary nor a script
    {ETXTBSY, {kShellSharingViolation, ERROR_SHARING_VIOLATION}},
};

// No errno at all: the child between died before it could report.
constexpr int kNoReport = -1;

#if defined(__APPLE__)
constexpr const char* kOpenerName = "open";
constexpr bool kOpenerTakesEndOfOptions = true;  // `open -- address`
#else
constexpr const char* kOpenerName = "xdg-open";
constexpr bool kOpenerTakesEndOfOptions = false;  // xdg-open has no "--"
#endif

HINSTANCE ShellFailure(ShellError error) {
    SetLastError(error.lastError);
    return reinterpret_cast<HINSTANCE>(error.result);
}

ShellError ErrorForStartFailure(int error) {
    for (const StartFailure& failure : kStartFailures) {
        if (failure.errnoValue == error) {
            return failure.error;
        }
    }
    return kGeneralFailure;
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

// A pipe whose ends close on exec; `flags` may add O_NONBLOCK.
bool OpenPipe(int descriptors[2], int flags) {
#if defined(__APPLE__)
    // No pipe2 here: the flags follow at once, which only another thread's fork can race.
    if (pipe(descriptors) != 0) {
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        fcntl(descriptors[i], F_SETFD, FD_CLOEXEC);
        if ((flags & O_NONBLOCK) != 0) {
            fcntl(descriptors[i], F_SETFL, O_NONBLOCK);
        }
    }
    return true;
#else
    return pipe2(descriptors, flags | O_CLOEXEC) == 0;
#endif
}

// The same open description on a descriptor above the standard streams (close-on-exec), so
// that making the opener's standard streams cannot overwrite it. A host that closed one of its
// standard streams gets such low numbers back from open and pipe.
int AboveStandardStreams(int nDescriptor) {
    if (nDescriptor < 0 || nDescriptor > 2) {
        return nDescriptor;
    }
    const int nMoved = fcntl(nDescriptor, F_DUPFD_CLOEXEC, 3);
    const int nError = errno;
    close(nDescriptor);
    errno = nError;
    return nMoved;
}

// Reads up to `size` bytes, stopping early only at end of file or when a non-blocking
// descriptor has nothing more. The count read, or -1 with errno.
ssize_t ReadFully(int nDescriptor, void* buffer, std::size_t size) {
    std::size_t nDone = 0;
    while (nDone < size) {
        const ssize_t nRead = read(nDescriptor, static_cast<char*>(buffer) + nDone, size - nDone);
        if (nRead > 0) {
            nDone += static_cast<std::size_t>(nRead);
        } else if (nRead == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return static_cast<ssize_t>(nDone);
}

void WriteFully(int nDescriptor, const void* buffer, std::size_t size) {
    std::size_t nDone = 0;
    while (nDone < size) {
        const ssize_t nWritten =
            write(nDescriptor, static_cast<const char*>(buffer) + nDone, size - nDone);
        if (nWritten > 0) {
            nDone += static_cast<std::size_t>(nWritten);
        } else if (nWritten < 0 && errno != EINTR) {
            return;
        }
    }
}

// Closes every descriptor from 3 up except nKeep (itself 3 or more).
void CloseDescriptorsExcept(int nKeep, int nMaxDescriptor) {
#if defined(SYS_close_range)
    if ((nKeep == 3 || syscall(SYS_close_range, 3u, static_cast<unsigned>(nKeep - 1), 0u) == 0) &&
        syscall(SYS_close_range, static_cast<unsigned>(nKeep + 1), ~0u, 0u) == 0) {
        return;
    }
#endif
    for (int nDescriptor = 3; nDescriptor <= nMaxDescriptor; ++nDescriptor) {
        if (nDescriptor != nKeep) {
            close(nDescriptor);
        }
    }
}

// In the grandchild: a clean slate for the opener, then the opener itself. Reports errno on
// nReport (close-on-exec, so a successful execve closes it unwritten). Never returns.
[[noreturn]] void ExecOpener(const char* szOpener, char* const* argv, char* const* envp,
                             int nNullDevice, int nReport, int nMaxDescriptor) {
    struct sigaction actionDefault = {};
    actionDefault.sa_handler = SIG_DFL;
    for (int nSignal = 1; nSignal < NSIG; ++nSignal) {
        sigaction(nSignal, &actionDefault, nullptr);  // fails harmlessly for KILL, STOP
    }
    int nError = 0;
    for (int nDescriptor = 0; nDescriptor < 3 && nError == 0; ++nDescriptor) {
        if (dup2(nNullDevice, nDescriptor) < 0) {
            nError = errno;
        }
    }
    if (nError == 0) {
        CloseDescriptorsExcept(nReport, nMaxDescriptor);
        sigset_t signalsNone;
        sigemptyset(&signalsNone);
        sigprocmask(SIG_SETMASK, &signalsNone, nullptr);
        execve(szOpener, argv, envp);
        nError = errno;
    }
    WriteFully(nReport, &nError, sizeof nError);
    _exit(127);
}

// In the child between: starts the opener as a grandchild in a session of its own and learns
// whether its execve succeeded. 0 when it did, else errno.
int StartOpener(const char* szOpener, char* const* argv, char* const* envp, int nMaxDescriptor) {
    if (setsid() < 0) {
        return errno;
    }
    const int nNullDevice = AboveStandardStreams(open("/dev/null", O_RDWR | O_CLOEXEC));
    if (nNullDevice < 0) {
        return errno;
    }
    // Made here, in a process with one thread, so that only the grandchild holds its writing
    // end: end of file then means the execve succeeded.
    int report[2];
    if (!OpenPipe(report, 0)) {
        const int nError = errno;
        close(nNullDevice);
        return nError;
    }
    report[1] = AboveStandardStreams(report[1]);
    if (report[1] < 0) {
        const int nError = errno;
        close(report[0]);
        close(nNullDevice);
        return nError;
    }
    const pid_t pidGrandchild = fork();
    if (pidGrandchild == 0) {
        ExecOpener(szOpener, argv, envp, nNullDevice, report[1], nMaxDescriptor);
    }
    const int nForkError = errno;
    close(report[1]);
    close(nNullDevice);
    int nError = 0;
    const ssize_t nRead = pidGrandchild < 0 ? 0 : ReadFully(report[0], &nError, sizeof nError);
    const int nReadError = errno;
    close(report[0]);
    if (pidGrandchild < 0) {
        return nForkError;
    }
    if (nRead < 0) {
        return nReadError;
    }
    if (nRead == 0) {
        return 0;  // the grandchild is the opener now
    }
    return nRead == static_cast<ssize_t>(sizeof nError) && nError != 0 ? nError : EIO;
}

// Starts the opener detached and reaps the child between at once. 0 when the opener started,
// else errno, or kNoReport when the child between died before it could tell.
int SpawnDetached(const char* szOpener, char* const* argv, char* const* envp) {
    long nOpenMax = sysconf(_SC_OPEN_MAX);
    if (nOpenMax < 0 || nOpenMax > (1L << 20)) {
        nOpenMax = 1L << 20;  // no limit: as far as a Linux process can have descriptors
    }
    const int nMaxDescriptor = static_cast<int>(nOpenMax) - 1;

    // Non-blocking: it is read only after the child has exited, when its report is in the pipe
    // or will never be, whoever else (another thread's fork) may hold a copy of its writing end.
    int report[2];
    if (!OpenPipe(report, O_NONBLOCK)) {
        return errno;
    }
    // No handler of the host may run in the children: they inherit every signal blocked, and
    // the grandchild sets every disposition to the default before it unblocks them.
    sigset_t signalsAll;
    sigset_t signalsBefore;
    sigfillset(&signalsAll);
    pthread_sigmask(SIG_SETMASK, &signalsAll, &signalsBefore);
    const pid_t pidChild = fork();
    if (pidChild == 0) {
        close(report[0]);
        const int nError = StartOpener(szOpener, argv, envp, nMaxDescriptor);
        WriteFully(report[1], &nError, sizeof nError);
        _exit(0);
    }
    const int nForkError = errno;
    pthread_sigmask(SIG_SETMASK, &signalsBefore, nullptr);
    close(report[1]);
    if (pidChild < 0) {
        close(report[0]);
        return nForkError;
    }
    // A host that ignores SIGCHLD, or reaps every child itself, leaves ECHILD here; the child
    // has exited all the same.
    while (waitpid(pidChild, nullptr, 0) < 0 && errno == EINTR) {
    }
    int nError = kNoReport;
    const ssize_t nRead = ReadFully(report[0], &nError, sizeof nError);
    close(report[0]);
    return nRead == static_cast<ssize_t>(sizeof nError) ? nError : kNoReport;
}

}  // namespace
}  // namespace posix
}  // namespace platform

using platform::posix::ErrorForStartFailure;
using platform::posix::FindOpener;
using platform::posix::IsOpenVerb;
using platform::posix::kGeneralFailure;
using platform::posix::kNoOpener;
using platform::posix::kOpenerTakesEndOfOptions;
using platform::posix::kShellSuccess;
using platform::posix::ShellFailure;
using platform::posix::SpawnDetached;

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters,
                        LPCWSTR directory, INT showCommand) {
    // An address takes no parameters and no working directory, and there is no window to show.
    static_cast<void>(owner);
    static_cast<void>(parameters);
    static_cast<void>(directory);
    static_cast<void>(showCommand);

    if (file == nullptr || file[0] == 0) {
        return ShellFailure(kNoOpener);
    }
    if (!IsOpenVerb(operation)) {
        return ShellFailure(kGeneralFailure);
    }
    std::string strAddress = platform::posix::PathToUtf8(file);
    // A lone surrogate has no bytes: the address cannot reach the opener as it was given.
    if (strAddress.empty()) {
        return ShellFailure(kGeneralFailure);
    }
    // An address the opener would take for an option must not reach it as one.
    if (strAddress[0] == '-' && !kOpenerTakesEndOfOptions) {
        return ShellFailure(kGeneralFailure);
    }
    std::string strOpener = FindOpener();
    if (strOpener.empty()) {
        return ShellFailure(kNoOpener);
    }

    std::string strEndOfOptions = "--";
    std::vector<char*> argv = {&strOpener[0]};
    if (kOpenerTakesEndOfOptions) {
        argv.push_back(&strEndOfOptions[0]);
    }
    argv.push_back(&strAddress[0]);
    argv.push_back(nullptr);
    // The environment as it stands now: the children must not read an array that another
    // thread's setenv may have been replacing at the moment of the fork.
    std::vector<char*> envp;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        envp.push_back(*entry);
    }
    envp.push_back(nullptr);

    const int nError = SpawnDetached(strOpener.c_str(), argv.data(), envp.data());
    if (nError != 0) {
        return ShellFailure(ErrorForStartFailure(nError));
    }
    return reinterpret_cast<HINSTANCE>(kShellSuccess);
}
