#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "edit.h"
#include "files.h"
#include "signalcleanup.h"

namespace tool {
namespace {

// The shell's status for a command it cannot find or run.
constexpr int kNotRunnable = 127;

// What a signal removes, kept where the handler can read it without a call that could block
// or allocate.
char g_szDirectory[PATH_MAX + 1];
char g_szFile[PATH_MAX + 1];
volatile sig_atomic_t g_bRecorded = 0;
// While the editor runs: its process, and the SIGTERM that is to end the tool once it is gone.
volatile sig_atomic_t g_editorProcess = 0;
volatile sig_atomic_t g_pendingSignal = 0;
CleanupHandler g_cleanup;

extern "C" void RemovePlainTextAndReraise(int signalNumber) {
    if (g_editorProcess > 0) {
        // The terminal interrupts the editor itself, which decides what its Ctrl-C means.
        // SIGTERM ends the editor first, so that the directory can go with all it left.
        if (signalNumber == SIGTERM) {
            g_pendingSignal = signalNumber;
            kill(static_cast<pid_t>(g_editorProcess), SIGTERM);
        }
        return;
    }
    if (g_bRecorded != 0) {
        unlink(g_szFile);
        rmdir(g_szDirectory);
    }
    // The previous action (another cleanup, or the default) runs once the handler returns.
    g_cleanup.EndWithSignal(signalNumber);
}

void RemoveCleanup() {
    g_cleanup.Restore();
    g_bRecorded = 0;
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

}  // namespace

PlainTextFile::~PlainTextFile() {
    Remove();
}

bool PlainTextFile::Create(const std::string& name, const std::string& content,
                           std::string* error) {
    Remove();
    std::string strTemplate = TemporaryRoot() + "/velmora-edit-XXXXXX";
    if (strTemplate.size() + 1 + name.size() > PATH_MAX) {
        *error = strTemplate + ": " + ErrnoText(ENAMETOOLONG);
        return false;
    }
    {
        const CleanupSignalsBlocked blocked;
        // mkdtemp makes the directory with mode 700, whatever the umask.
        if (mkdtemp(&strTemplate[0]) == nullptr) {
            *error =
                "no private temporary directory in " + TemporaryRoot() + ": " + ErrnoText(errno);
            return false;
        }
        m_directory = strTemplate;
        m_path = m_directory + "/" + name;
        std::memcpy(g_szDirectory, m_directory.c_str(), m_directory.size() + 1);
        std::memcpy(g_szFile, m_path.c_str(), m_path.size() + 1);
        g_bRecorded = 1;
        g_cleanup.Install(RemovePlainTextAndReraise);
    }
    const int descriptor =
        open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        *error = m_path + ": cannot be written: " + ErrnoText(errno);
        Remove();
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
    Remove();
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
        Remove();
        g_cleanup.EndWithSignal(signalNumber);
    }
    RemoveLeftovers();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = EditorFailure(editor, status);
        return false;
    }
    return true;
}

void PlainTextFile::Remove() {
    if (m_directory.empty()) {
        return;
    }
    const CleanupSignalsBlocked blocked;
    std::error_code ec;
    std::filesystem::remove_all(m_directory, ec);
    m_directory.clear();
    m_path.clear();
    RemoveCleanup();
}

std::string DefaultEditor() {
    return "vi";
}

bool StandardInputIsTerminal() {
    return isatty(0) == 1;
}

}  // namespace tool
