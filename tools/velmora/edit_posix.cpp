#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "edit.h"
#include "files.h"
#include "signalcleanup.h"

namespace tool {
namespace {

// The shell's status for a command it cannot find or run.
constexpr int kNotRunnable = 127;
// Passes over the directory before a removal that meets new entries each time gives up, and
// the entries one pass may meet: a process that keeps writing there must not hold the tool.
constexpr int kRemovalPasses = 3;
constexpr int kEntriesPerPass = 10000;

// What a signal removes, kept where the handler can read it without a call that could block
// or allocate.
char g_szDirectory[PATH_MAX + 1];
char g_szFile[NAME_MAX + 1];
volatile sig_atomic_t g_directoryDescriptor = -1;
// While the editor runs: its process, and the signal that is to end the tool once it is gone.
volatile sig_atomic_t g_editorProcess = 0;
volatile sig_atomic_t g_pendingSignal = 0;
CleanupHandler g_cleanup;

extern "C" void RemovePlainTextAndReraise(int signalNumber) {
    if (g_editorProcess > 0) {
        // The terminal interrupts the editor itself, which decides what its Ctrl-C means.
        // Any other signal ends the editor first (a hang-up as a hang-up, so that it can save
        // its own state), so that the directory can go with all it left; a second one does
        // not wait for it.
        if (signalNumber != SIGINT) {
            const pid_t editor = static_cast<pid_t>(g_editorProcess);
            if (g_pendingSignal != 0) {
                kill(editor, SIGKILL);
            } else {
                g_pendingSignal = signalNumber;
                kill(editor, signalNumber == SIGHUP ? SIGHUP : SIGTERM);
            }
        }
        return;
    }
    if (g_directoryDescriptor >= 0) {
        unlinkat(g_directoryDescriptor, g_szFile, 0);
        rmdir(g_szDirectory);
    }
    // The previous action (another cleanup, or the default) runs once the handler returns.
    g_cleanup.EndWithSignal(signalNumber);
}

std::string TemporaryRoot() {
    const char* szRoot = std::getenv("TMPDIR");
    return szRoot != nullptr && szRoot[0] == '/' ? szRoot : "/tmp";
}

std::string EditorFailure(const std::string& editor, int status) {
    const std::string strEditor = "the editor \"" + editor + "\"";
    if (WIFSIGNALED(status)) {
        return strEditor + " was ended by signal " + std::to_string(WTERMSIG(status));
    }
    const int iExit = WEXITSTATUS(status);
    if (iExit == kNotRunnable) {
        return strEditor + " could not be run (set VISUAL or EDITOR to one that can)";
    }
    return strEditor + " failed with status " + std::to_string(iExit);
}

// Why root cannot hold the edit directory, or empty: where others may write and no sticky bit
// keeps their hands off our entries, anyone could rename the directory away and put their
// own in its place.
std::string RootProblem(const std::string& root) {
    struct stat status;
    if (stat(root.c_str(), &status) != 0) {
        return "no private temporary directory in " + root + ": " + ErrnoText(errno);
    }
    if ((status.st_mode & S_IWOTH) != 0 && (status.st_mode & S_ISVTX) == 0) {
        return "no private temporary directory in " + root +
               ": others may write there and it has no sticky bit, so that anyone could replace "
               "the directory of the plain text (set TMPDIR to a directory of your own)";
    }
    return std::string();
}

// Removes everything in the directory that descriptor holds, but the entry keep, meeting at
// most *budget entries on the way; false when something stays.
bool RemoveEntries(int descriptor, const char* keep, int* budget) {
    const int listed = dup(descriptor);
    DIR* directory = listed >= 0 ? fdopendir(listed) : nullptr;
    if (directory == nullptr) {
        if (listed >= 0) {
            close(listed);
        }
        return false;
    }
    rewinddir(directory);
    bool bRemoved = true;
    while (const dirent* entry = readdir(directory)) {
        if (--*budget < 0) {
            errno = ENOTEMPTY;
            bRemoved = false;
            break;
        }
        const char* szName = entry->d_name;
        if (std::strcmp(szName, ".") == 0 || std::strcmp(szName, "..") == 0 ||
            (keep != nullptr && std::strcmp(szName, keep) == 0)) {
            continue;
        }
        if (unlinkat(descriptor, szName, 0) == 0 || errno == ENOENT) {
            continue;
        }
        // A directory the editor made: emptied through a descriptor of its own, never through
        // a link.
        const int inner =
            openat(descriptor, szName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const bool bEmptied = inner >= 0 && RemoveEntries(inner, nullptr, budget);
        if (inner >= 0) {
            close(inner);
        }
        if (!bEmptied || (unlinkat(descriptor, szName, AT_REMOVEDIR) != 0 && errno != ENOENT)) {
            bRemoved = false;
        }
    }
    closedir(directory);
    return bRemoved;
}

}  // namespace

struct PlainTextFile::Held {
    int descriptor = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

PlainTextFile::PlainTextFile() = default;

PlainTextFile::~PlainTextFile() {
    std::string strIgnored;
    Remove(&strIgnored);
}

bool PlainTextFile::Create(const std::string& name, const std::string& content,
                           std::string* error) {
    std::string strIgnored;
    Remove(&strIgnored);
    const std::string strRoot = TemporaryRoot();
    const std::string strProblem = RootProblem(strRoot);
    if (!strProblem.empty()) {
        *error = strProblem;
        return false;
    }
    std::string strTemplate = strRoot + "/velmora-edit-XXXXXX";
    if (strTemplate.size() + 1 + name.size() > PATH_MAX || name.size() > NAME_MAX) {
        *error = strTemplate + ": " + ErrnoText(ENAMETOOLONG);
        return false;
    }
    {
        const CleanupSignalsBlocked blocked;
        // mkdtemp makes the directory with mode 700, whatever the umask.
        if (mkdtemp(&strTemplate[0]) == nullptr) {
            *error = "no private temporary directory in " + strRoot + ": " + ErrnoText(errno);
            return false;
        }
        const int descriptor =
            open(strTemplate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat status;
        // Only the directory just made is ours and private: nobody else can make one of ours.
        if (descriptor < 0 || fstat(descriptor, &status) != 0 || status.st_uid != geteuid() ||
            (status.st_mode & 077) != 0) {
            *error = strTemplate + ": the new private directory was replaced at once";
            if (descriptor >= 0) {
                close(descriptor);
            }
            return false;
        }
        m_held.reset(new Held{descriptor, status.st_dev, status.st_ino});
        // A core dump would put the plain text wherever the system keeps them.
        struct rlimit coreLimit;
        if (getrlimit(RLIMIT_CORE, &coreLimit) == 0) {
            coreLimit.rlim_cur = 0;
            setrlimit(RLIMIT_CORE, &coreLimit);
        }
        m_directory = strTemplate;
        m_name = name;
        m_path = m_directory + "/" + name;
        std::memcpy(g_szDirectory, m_directory.c_str(), m_directory.size() + 1);
        std::memcpy(g_szFile, name.c_str(), name.size() + 1);
        g_directoryDescriptor = descriptor;
        g_cleanup.Install(RemovePlainTextAndReraise);
    }
    const int descriptor =
        openat(m_held->descriptor, name.c_str(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        *error = m_path + ": cannot be written: " + ErrnoText(errno);
        Remove(&strIgnored);
        return false;
    }
    std::string strReason;
    const bool bWritten = WriteToDescriptor(descriptor, content.data(), content.size(), &strReason);
    if (close(descriptor) != 0 && bWritten) {
        strReason = ErrnoText(errno);
    } else if (bWritten) {
        return true;
    }
    *error = m_path + ": cannot be written: " + strReason;
    Remove(&strIgnored);
    return false;
}

bool PlainTextFile::Edit(const std::string& editor, std::string* error) {
    // The shell splits the editor's words; the path is its first positional parameter, so
    // that no character in it is ever read as shell syntax.
    const std::string strScript = editor + " \"$1\"";
    const char* arguments[] = {"/bin/sh",      "-c",           strScript.c_str(),
                               "velmora-edit", m_path.c_str(), nullptr};
    int status = 0;
    {
        const CleanupSignalsBlocked blocked;
        const pid_t process = fork();
        if (process == 0) {
            // The editor gets the signals as the tool got them.
            g_cleanup.Restore();
            sigprocmask(SIG_SETMASK, &blocked.Previous(), nullptr);
            execv(arguments[0], const_cast<char* const*>(arguments));
            _exit(kNotRunnable);
        }
        if (process < 0) {
            *error = "the editor cannot be started: " + ErrnoText(errno);
            return false;
        }
        g_editorProcess = process;
    }
    while (waitpid(static_cast<pid_t>(g_editorProcess), &status, 0) < 0 && errno == EINTR) {
    }
    int signalNumber = 0;
    {
        const CleanupSignalsBlocked blocked;
        g_editorProcess = 0;
        signalNumber = g_pendingSignal;
    }
    if (signalNumber != 0) {
        std::string strIgnored;
        Remove(&strIgnored);
        g_cleanup.EndWithSignal(signalNumber);
    }
    RemoveLeftovers();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = EditorFailure(editor, status);
        return false;
    }
    return true;
}

bool PlainTextFile::ReadBack(std::string* content, std::string* error) {
    struct stat status;
    if (lstat(m_directory.c_str(), &status) != 0 || status.st_dev != m_held->device ||
        status.st_ino != m_held->inode) {
        *error = m_directory +
                 ": is no longer the private directory the settings were put in (another has "
                 "taken its name): not read back";
        return false;
    }
    const int descriptor = openat(m_held->descriptor, m_name.c_str(),
                                  O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        *error =
            m_path + ": " +
            (errno == ENOENT ? std::string("no such file") : "cannot be read: " + ErrnoText(errno));
        return false;
    }
    const std::string strProblem = ReadDescriptor(descriptor, kMaxInputSize, content);
    close(descriptor);
    if (!strProblem.empty()) {
        *error = m_path + ": " + strProblem;
        return false;
    }
    return true;
}

void PlainTextFile::Forget() {
    const CleanupSignalsBlocked blocked;
    g_cleanup.Restore();
    g_directoryDescriptor = -1;
    close(m_held->descriptor);
    m_held.reset();
    m_directory.clear();
    m_name.clear();
    m_path.clear();
}

std::string PlainTextFile::Keep() {
    std::string strPath = m_path;
    RemoveLeftovers();
    Forget();
    return strPath;
}

void PlainTextFile::RemoveLeftovers() {
    int iBudget = kEntriesPerPass;
    RemoveEntries(m_held->descriptor, m_name.c_str(), &iBudget);
}

bool PlainTextFile::Remove(std::string* error) {
    if (m_directory.empty()) {
        return true;
    }
    const CleanupSignalsBlocked blocked;
    bool bRemoved = false;
    int iError = 0;
    for (int pass = 0; pass < kRemovalPasses && !bRemoved; ++pass) {
        int iBudget = kEntriesPerPass;
        bRemoved = RemoveEntries(m_held->descriptor, nullptr, &iBudget);
        struct stat status;
        // The name goes only while it still names the directory made.
        if (bRemoved && lstat(m_directory.c_str(), &status) == 0 &&
            status.st_dev == m_held->device && status.st_ino == m_held->inode) {
            bRemoved = rmdir(m_directory.c_str()) == 0;
        }
        iError = bRemoved ? 0 : errno;
    }
    if (!bRemoved) {
        *error = m_directory + ": the private directory of the plain text cannot be removed (" +
                 ErrnoText(iError) +
                 "): something still writes into it; remove it once that has stopped";
    }
    Forget();
    return bRemoved;
}

std::string DefaultEditor() {
    return "vi";
}

bool StandardInputIsTerminal() {
    return isatty(0) == 1;
}

}  // namespace tool
