#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "files.h"
#include "signalcleanup.h"

namespace tool {
namespace {

// Symbolic links followed before the chain counts as a loop, as the kernel counts them.
constexpr int kMaxLinkHops = 40;

// The temporary file a signal removes; the handler reads it without any call that could block
// or allocate.
char g_szTemporaryPath[PATH_MAX + 1];
volatile sig_atomic_t g_bTemporaryRecorded = 0;
CleanupHandler g_cleanup;

extern "C" void RemoveTemporaryAndReraise(int signalNumber) {
    if (g_bTemporaryRecorded != 0) {
        unlink(g_szTemporaryPath);
    }
    // Then the action before this one: the default, or the cleanup of what edit left.
    g_cleanup.EndWithSignal(signalNumber);
}

void RemoveCleanup() {
    g_cleanup.Restore();
    g_bTemporaryRecorded = 0;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t posSlash = path.rfind('/');
    if (posSlash == std::string::npos) {
        return ".";
    }
    return posSlash == 0 ? "/" : path.substr(0, posSlash);
}

// The names under /proc are links to open descriptors, not to paths that could be replaced.
bool IsUnderProc(const std::string& path) {
    char szDirectory[PATH_MAX + 1];
    if (realpath(DirectoryOf(path).c_str(), szDirectory) == nullptr) {
        return false;
    }
    const std::string strDirectory = szDirectory;
    return strDirectory == "/proc" || strDirectory.rfind("/proc/", 0) == 0;
}

struct Target {
    std::string path;     // what the chain of links ends at
    bool direct = false;  // written in place: no regular file, or a descriptor under /proc
    bool exists = false;
    struct stat status = {};  // of an existing file, when not under /proc
};

// Follows the symbolic links that path names, to the file the output replaces or goes to.
bool FindTarget(const std::string& path, Target* target, std::string* reason) {
    std::string strPath = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        if (IsUnderProc(strPath)) {
            target->path = path;
            target->direct = true;
            target->exists = true;
            return true;
        }
        struct stat linkStatus;
        if (lstat(strPath.c_str(), &linkStatus) != 0) {
            if (errno != ENOENT) {
                *reason = ErrnoText(errno);
                return false;
            }
            // A new name, or a link to one: the file is created where the chain ends.
            target->path = strPath;
            target->direct = false;
            target->exists = false;
            return true;
        }
        if (!S_ISLNK(linkStatus.st_mode)) {
            target->path = strPath;
            target->exists = true;
            target->status = linkStatus;
            target->direct = !S_ISREG(linkStatus.st_mode);
            return true;
        }
        char szLink[PATH_MAX + 1];
        const ssize_t nLength = readlink(strPath.c_str(), szLink, PATH_MAX);
        if (nLength < 0) {
            *reason = ErrnoText(errno);
            return false;
        }
        const std::string strLink(szLink, static_cast<std::size_t>(nLength));
        strPath = strLink[0] == '/' ? strLink : DirectoryOf(strPath) + "/" + strLink;
    }
    *reason = ErrnoText(ELOOP);
    return false;
}

}  // namespace

bool WriteToDescriptor(int descriptor, const char* data, std::size_t size, std::string* error) {
    while (size > 0) {
        const ssize_t nWritten = write(descriptor, data, size);
        if (nWritten < 0 && errno == EINTR) {
            continue;
        }
        if (nWritten < 0) {
            *error = ErrnoText(errno);
            return false;
        }
        if (nWritten == 0) {
            *error = "nothing could be written";
            return false;
        }
        data += nWritten;
        size -= static_cast<std::size_t>(nWritten);
    }
    return true;
}

bool OutputFile::Open(const std::string& path, std::string* error) {
    Discard();
    m_path = path;
    Target target;
    std::string strReason;
    if (!FindTarget(path, &target, &strReason)) {
        return Fail(strReason, error);
    }
    if (target.exists && S_ISDIR(target.status.st_mode)) {
        *error = path + ": is a directory, not a file";
        return false;
    }
    if (target.direct) {
        // A FIFO's open waits for its reader, as every writer's does.
        m_descriptor = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        return m_descriptor >= 0 || Fail(ErrnoText(errno), error);
    }
    // Renaming over a file that may not be written would bypass its permissions.
    if (target.exists && access(target.path.c_str(), W_OK) != 0) {
        return Fail(ErrnoText(errno), error);
    }
    m_targetPath = target.path;
    std::random_device randomDevice;
    for (;;) {
        const std::string strCandidate =
            m_targetPath + ".tmp" + std::to_string(randomDevice() % 1000000);
        if (strCandidate.size() > PATH_MAX) {
            return Fail(ErrnoText(ENAMETOOLONG), error);
        }
        const CleanupSignalsBlocked blocked;
        // New files get the permissions that the umask leaves, as any created file does.
        m_descriptor =
            open(strCandidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (m_descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return Fail(ErrnoText(errno), error);
        }
        m_temporaryPath = strCandidate;
        std::memcpy(g_szTemporaryPath, strCandidate.c_str(), strCandidate.size() + 1);
        g_bTemporaryRecorded = 1;
        g_cleanup.Install(RemoveTemporaryAndReraise);
        break;
    }
    if (target.exists) {
        // Ownership first: changing it clears the set-user-ID bits that the mode then restores.
        // Only root may give a file away: for everyone else it stays their own.
        static_cast<void>(fchown(m_descriptor, target.status.st_uid, target.status.st_gid) == 0);
        if (fchmod(m_descriptor, target.status.st_mode & 07777) != 0) {
            return Fail(ErrnoText(errno), error);
        }
    }
    return true;
}

bool OutputFile::Commit(std::string* error) {
    const bool bReplace = !m_temporaryPath.empty();
    // The data reaches the disk before the rename makes it the file's.
    if (bReplace && fsync(m_descriptor) != 0) {
        return Fail(ErrnoText(errno), error);
    }
    const int iClosed = close(m_descriptor);
    m_descriptor = -1;
    if (iClosed != 0) {
        return Fail(ErrnoText(errno), error);
    }
    if (!bReplace) {
        return true;
    }
    if (rename(m_temporaryPath.c_str(), m_targetPath.c_str()) != 0) {
        return Fail(ErrnoText(errno), error);
    }
    const CleanupSignalsBlocked blocked;
    m_temporaryPath.clear();
    RemoveCleanup();
    return true;
}

void OutputFile::Discard() {
    if (m_descriptor >= 0) {
        close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_temporaryPath.empty()) {
        const CleanupSignalsBlocked blocked;
        unlink(m_temporaryPath.c_str());
        m_temporaryPath.clear();
        RemoveCleanup();
    }
}

}  // namespace tool
