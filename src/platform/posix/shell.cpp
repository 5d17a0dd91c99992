// Opening an address with the desktop's opener: xdg-open on Linux, open on macOS.
//
// The opener is started without a shell, with the address as one argument, detached: the host
// neither waits for it nor has to collect it, and learns only whether it started, in Windows'
// result codes. How it is started, at the same cost in any host, is spawn.cpp's business.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/posix/internal.h"
#include "platform/posix/spawn.h"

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
            std::string strCandidate = strDirectory + "/" + kOpenerName;
            if (IsExecutableFile(strCandidate)) {
                return strCandidate;
            }
        }
        nStart = nEnd + 1;
    }
    return std::string();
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
    // The environment as it stands now: the start must not read an array that another thread's
    // setenv may be replacing meanwhile (glibc's setenv never frees the strings themselves).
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
