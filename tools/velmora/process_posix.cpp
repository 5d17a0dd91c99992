#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "files.h"
#include "opener.h"
#include "public/textconversion.h"

extern char** environ;

namespace tool {

// POSIX streams carry bytes unchanged already.
void SetBinaryStdout() {}

// POSIX arguments are the bytes the user gave, UTF-8 by convention.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

namespace {

#if defined(__APPLE__)
constexpr char kOpenerName[] = "open";
constexpr bool kOpenerTakesEndOfOptions = true;  // `open -- address`
#else
constexpr char kOpenerName[] = "xdg-open";
constexpr bool kOpenerTakesEndOfOptions = false;  // xdg-open has no "--"
#endif

// How long the tool waits for the opener's exit status: xdg-open ends once it has handed the
// address on, while an opener that is the browser itself may never end.
constexpr int kWaitMilliseconds = 3000;
constexpr int kPollMilliseconds = 20;

// The Windows error code that the library's shell call reports for a failed start.
unsigned long WindowsErrorOf(int error) {
    switch (error) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return 3;
        case EACCES:
        case EPERM:
            return 5;
        case E2BIG:
        case ENOMEM:
        case EAGAIN:
            return 8;
        case ENOEXEC:
            return 11;
    }
    return 31;
}

// The opener from the absolute entries of the search path, as the library finds it: the working
// directory is no place to take a program from.
std::string FindOpener() {
    const char* szPath = std::getenv("PATH");
    const std::string strSearchPath = szPath != nullptr ? szPath : "/usr/bin:/bin";
    std::size_t nStart = 0;
    while (nStart <= strSearchPath.size()) {
        const std::size_t nEnd = std::min(strSearchPath.find(':', nStart), strSearchPath.size());
        const std::string strDirectory = strSearchPath.substr(nStart, nEnd - nStart);
        if (!strDirectory.empty() && strDirectory[0] == '/') {
            std::string strCandidate = strDirectory + "/" + kOpenerName;
            struct stat status;
            if (stat(strCandidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                access(strCandidate.c_str(), X_OK) == 0) {
                return strCandidate;
            }
        }
        nStart = nEnd + 1;
    }
    return std::string();
}

// Starts the opener with its standard streams on /dev/null: what it prints may echo the
// address, which must not reach the terminal raw. 0, or errno.
int StartOpener(std::string opener, std::string argument, pid_t* pid) {
    std::string strEndOfOptions = "--";
    std::vector<char*> argv = {&opener[0]};
    if (kOpenerTakesEndOfOptions) {
        argv.push_back(&strEndOfOptions[0]);
    }
    argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    }
    const int iError = posix_spawn(pid, opener.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return iError;
}

}  // namespace

OpenerResult HandToOpener(const std::string& address) {
    // What the library's shell call hands on: the address through its UTF-16 conversion.
    const std::string strArgument = WideToUtf8(Utf8ToWide(address));
    if (strArgument.empty() || (strArgument[0] == '-' && !kOpenerTakesEndOfOptions)) {
        return {OpenerResult::State::NotStarted,
                "the opener would take it for an option, and the library refuses it"};
    }
    const std::string strOpener = FindOpener();
    if (strOpener.empty()) {
        return {OpenerResult::State::NotStarted, StartFailureReason(WindowsErrorOf(ENOENT))};
    }
    pid_t pid = 0;
    const int iError = StartOpener(strOpener, strArgument, &pid);
    if (iError != 0) {
        return {OpenerResult::State::NotStarted, StartFailureReason(WindowsErrorOf(iError))};
    }
    for (int nWaited = 0; nWaited < kWaitMilliseconds; nWaited += kPollMilliseconds) {
        int iStatus = 0;
        const pid_t ended = waitpid(pid, &iStatus, WNOHANG);
        if (ended == pid && WIFEXITED(iStatus)) {
            if (WEXITSTATUS(iStatus) == 0) {
                return {OpenerResult::State::Succeeded, std::string()};
            }
            return {OpenerResult::State::Failed, std::string(kOpenerName) + " exited with status " +
                                                     std::to_string(WEXITSTATUS(iStatus))};
        }
        if (ended == pid) {
            return {OpenerResult::State::Failed, std::string(kOpenerName) +
                                                     " was ended by signal " +
                                                     std::to_string(WTERMSIG(iStatus))};
        }
        if (ended < 0 && errno != EINTR) {
            break;
        }
        const timespec pause = {0, kPollMilliseconds * 1000000L};
        nanosleep(&pause, nullptr);
    }
    return {OpenerResult::State::Started, "it was started and is still running after " +
                                              std::to_string(kWaitMilliseconds / 1000) +
                                              " seconds"};
}

}  // namespace tool
