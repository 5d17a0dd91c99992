#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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

// The kernel's protected-symlinks rule, which it applies only to the links it follows itself:
// in a sticky world-writable directory, a link is followed only when its owner is the
// follower or the directory's owner, so that no other user can aim our writes.
bool IsPlantedLink(const std::string& link, const struct stat& linkStatus) {
    struct stat directoryStatus;
    if (stat(DirectoryOf(link).c_str(), &directoryStatus) != 0) {
        return true;
    }
    const bool bStickyShared =
        (directoryStatus.st_mode & S_ISVTX) != 0 && (directoryStatus.st_mode & S_IWOTH) != 0;
    return bStickyShared && linkStatus.st_uid != geteuid() &&
           linkStatus.st_uid != directoryStatus.st_uid;
}

// A temporary name beside the target's.
std::string TemporaryName(const std::string& targetPath, unsigned number) {
    const std::size_t posName = targetPath.rfind('/') + 1;
    return targetPath.substr(0, posName) + TemporaryFileName(targetPath.substr(posName), number);
}

// The permissions a new file gets from the umask, which can only be read by setting it.
mode_t CreationMode() {
    const mode_t mask = umask(077);
    umask(mask);
    return 0666 & ~mask;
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
        if (IsPlantedLink(strPath, linkStatus)) {
            *reason =
                "is a symbolic link that another user owns in a sticky world-writable "
                "directory: not followed, as the kernel follows none there";
            return false;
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

// The kernel's file systems, whose files are made as they are read: a size of 0 or 4096 that
// says nothing, reads that may wait (/proc/kmsg) or take something away as they go.
constexpr long kProcSuperMagic = 0x9fa0;
constexpr long kSysfsMagic = 0x62656572;

// Opens path for reading without waiting (a FIFO or a device would hold the open itself) and
// without reading anything; the descriptor, or -1 with *problem saying why.
int OpenRegularFile(const std::string& path, struct stat* status, std::string* problem) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        *problem = errno == ENOENT   ? std::string("no such file")
                   : errno == EISDIR ? std::string("is a directory, not a file")
                                     : "cannot be read: " + ErrnoText(errno);
        return -1;
    }
    struct statfs fileSystem;
    if (fstat(descriptor, status) != 0 || fstatfs(descriptor, &fileSystem) != 0) {
        *problem = "cannot be read: " + ErrnoText(errno);
    } else if (S_ISDIR(status->st_mode)) {
        *problem = "is a directory, not a file";
    } else if (!S_ISREG(status->st_mode)) {
        *problem = "is not a regular file";
    } else if (static_cast<long>(fileSystem.f_type) == kProcSuperMagic ||
               static_cast<long>(fileSystem.f_type) == kSysfsMagic) {
        *problem = std::string("is on ") +
                   (static_cast<long>(fileSystem.f_type) == kSysfsMagic ? "sysfs" : "procfs") +
                   ", where the kernel makes a file as it is read: not read";
    } else {
        return descriptor;
    }
    close(descriptor);
    return -1;
}

// Everything a descriptor gives until its end, at most maxSize bytes: empty, with *content
// holding them, or why they cannot be had (*content then empty).
std::string ReadToEnd(int descriptor, std::uintmax_t maxSize, std::string* content) {
    content->clear();
    std::string strProblem;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t nRead = read(descriptor, buffer, sizeof buffer);
        if (nRead < 0 && errno == EINTR) {
            continue;
        }
        if (nRead < 0) {
            strProblem = "cannot be read: " + ErrnoText(errno);
            break;
        }
        if (nRead == 0) {
            break;
        }
        content->append(buffer, static_cast<std::size_t>(nRead));
        if (content->size() > maxSize) {
            strProblem = TooLargeProblem(content->size(), maxSize);
            break;
        }
    }
    if (!strProblem.empty()) {
        content->clear();
    }
    return strProblem;
}

}  // namespace

std::string RegularFileProblem(const std::string& path) {
    struct stat status;
    std::string strProblem;
    const int descriptor = OpenRegularFile(path, &status, &strProblem);
    if (descriptor >= 0) {
        close(descriptor);
    }
    return strProblem;
}

std::string ReadRegularFile(const std::string& path, std::uintmax_t maxSize, std::string* content) {
    struct stat status;
    std::string strProblem;
    const int descriptor = OpenRegularFile(path, &status, &strProblem);
    if (descriptor < 0) {
        return strProblem;
    }
    strProblem = ReadDescriptor(descriptor, maxSize, content);
    close(descriptor);
    return strProblem;
}

std::string ReadDescriptor(int descriptor, std::uintmax_t maxSize, std::string* content) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        return "cannot be read: " + ErrnoText(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return "is not a regular file";
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maxSize) {
        return TooLargeProblem(static_cast<std::uintmax_t>(status.st_size), maxSize);
    }
    // Reads that would wait fail instead (EAGAIN): the descriptor is non-blocking.
    const int iFlags = fcntl(descriptor, F_GETFL);
    if (iFlags < 0 ||
        ((iFlags & O_NONBLOCK) == 0 && fcntl(descriptor, F_SETFL, iFlags | O_NONBLOCK) != 0)) {
        return "cannot be read: " + ErrnoText(errno);
    }
    // A file that grew since fstat meets the ceiling as it is read.
    return ReadToEnd(descriptor, maxSize, content);
}

std::string ReadStandardInput(std::uintmax_t maxSize, std::string* content) {
    // A pipe or a terminal has no size to check first, and its reads wait, as a user who
    // names standard input means them to: the ceiling is met as it is read.
    return ReadToEnd(STDIN_FILENO, maxSize, content);
}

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

bool OutputFile::Open(const std::string& path, std::string* error, NewFileMode newFileMode) {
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
        const std::string strCandidate = TemporaryName(m_targetPath, randomDevice());
        if (strCandidate.size() > PATH_MAX) {
            return Fail(ErrnoText(ENAMETOOLONG), error);
        }
        const CleanupSignalsBlocked blocked;
        // Private from its creation: nobody else may open it before it has its final mode.
        m_descriptor =
            open(strCandidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        if (m_descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            if (errno == EACCES || errno == EPERM || errno == EROFS) {
                return Fail(UnwritableDirectoryReason(ErrnoText(errno), DirectoryOf(m_targetPath)),
                            error);
            }
            return Fail(ErrnoText(errno), error);
        }
        m_temporaryPath = strCandidate;
        std::memcpy(g_szTemporaryPath, strCandidate.c_str(), strCandidate.size() + 1);
        g_bTemporaryRecorded = 1;
        g_cleanup.Install(RemoveTemporaryAndReraise);
        break;
    }
    mode_t mode = newFileMode == NewFileMode::OwnerOnly ? 0600 : CreationMode();
    if (target.exists) {
        // Ownership first: changing it clears the set-user-ID bits that the mode then restores.
        // Only root may give a file away: for everyone else it stays their own.
        static_cast<void>(fchown(m_descriptor, target.status.st_uid, target.status.st_gid) == 0);
        mode = target.status.st_mode & 07777;
    }
    // Before any byte is written.
    if (fchmod(m_descriptor, mode) != 0) {
        return Fail(ErrnoText(errno), error);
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
