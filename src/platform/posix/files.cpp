// File calls on POSIX: opening and reading files, existence, attributes, directory creation,
// copying, listing and 64-bit status, with the results and last-error codes Windows gives.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/posix/handles.h"
#include "platform/posix/internal.h"

namespace platform {
namespace posix {
namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr DWORD kLargestRead = 1u << 30;

// The one rule for a failed call on a path: a missing entry is told apart as Windows tells it
// (a missing file, or a missing folder on the way to it), any other failure maps as usual.
void SetLastErrorForPath(int error, const std::string& path) {
    if (error == ENOENT) {
        SetLastError(MissingEntryError(path));
        return;
    }
    SetLastErrorFromErrno(error);
}

// Closes a descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~FileDescriptor() {
        if (m_descriptor >= 0) {
            close(m_descriptor);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_descriptor; }
    // Gives the descriptor up: whoever takes it closes it.
    int Release() { return std::exchange(m_descriptor, -1); }
    // Closes now; close can report a write that failed late (on network file systems).
    int Close() {
        const int result = close(m_descriptor);
        m_descriptor = -1;
        return result;
    }

private:
    int m_descriptor;
};

// Opens a file for reading. Neither the open nor any read waits: a FIFO without a writer
// cannot hang the open, and a file that waits for data gives EAGAIN instead. A regular file on a
// disk ignores the flag. -1, with errno set, on failure.
int OpenForReading(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

// An open file, as CreateFileW hands it out.
class FileHandle : public HandleObject {
public:
    explicit FileHandle(int descriptor) : m_descriptor(descriptor) {}
    int Descriptor() const { return m_descriptor.Get(); }

private:
    FileDescriptor m_descriptor;
};

DWORD AttributesFromMode(mode_t mode) {
    if (S_ISDIR(mode)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    // A file nobody may write is what Windows calls read-only.
    return (mode & kWriteBits) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

FILETIME FileTimeFromTimespec(const timespec& time) {
    // FILETIME counts 100-nanosecond intervals since 1601-01-01.
    constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600LL;
    const std::int64_t ticks =
        (std::int64_t(time.tv_sec) + kSecondsFrom1601To1970) * 10000000LL + time.tv_nsec / 100;
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(std::uint64_t(ticks) & 0xFFFFFFFFu);
    result.dwHighDateTime = static_cast<DWORD>(std::uint64_t(ticks) >> 32);
    return result;
}

// '*' stands for any run of units and '?' for one unit.
bool MatchesWildcards(const std::wstring& pattern, const std::wstring& name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::wstring::npos;
    std::size_t starMatch = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            starAt = p++;
            starMatch = n;
        } else if (starAt != std::wstring::npos) {
            p = starAt + 1;
            n = ++starMatch;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') {
        ++p;
    }
    return p == pattern.size();
}

// As on Windows, a pattern ending in ".*" also matches the names without a full stop, so
// "*.*" lists every entry.
bool MatchesPattern(const std::wstring& pattern, const std::wstring& name) {
    const std::size_t size = pattern.size();
    if (size >= 2 && pattern.compare(size - 2, 2, L".*") == 0 &&
        MatchesWildcards(pattern.substr(0, size - 2), name)) {
        return true;
    }
    return MatchesWildcards(pattern, name);
}

class FindHandle : public HandleObject {
public:
    FindHandle(DIR* dir, std::string directory, std::wstring pattern)
        : m_dir(dir), m_directory(std::move(directory)), m_pattern(std::move(pattern)) {}
    ~FindHandle() override { closedir(m_dir); }

    // Fills `data` with the next entry that matches, in the directory's own order. False at
    // the end, with the last-error value set.
    bool Next(WIN32_FIND_DATAW* data) {
        for (;;) {
            errno = 0;
            const dirent* entry = readdir(m_dir);
            if (entry == nullptr) {
                if (errno != 0) {
                    SetLastErrorFromErrno(errno);
                } else {
                    SetLastError(ERROR_NO_MORE_FILES);
                }
                return false;
            }
            const std::wstring wsName = Utf8ToPath(entry->d_name);
            // NAME_MAX (255 bytes) keeps every name below MAX_PATH units.
            if (wsName.size() < MAX_PATH && MatchesPattern(m_pattern, wsName)) {
                Fill(entry->d_name, wsName, data);
                return true;
            }
        }
    }

private:
    void Fill(const char* name, const std::wstring& wsName, WIN32_FIND_DATAW* data) const {
        std::memset(data, 0, sizeof *data);
        const std::string strPath = m_directory + "/" + name;
        struct stat status;
        // A link is described by what it points to; a dangling one by the link itself.
        if (stat(strPath.c_str(), &status) != 0 && lstat(strPath.c_str(), &status) != 0) {
            data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        } else {
            data->dwFileAttributes = AttributesFromMode(status.st_mode);
            data->ftCreationTime = FileTimeFromTimespec(status.st_ctim);
            data->ftLastAccessTime = FileTimeFromTimespec(status.st_atim);
            data->ftLastWriteTime = FileTimeFromTimespec(status.st_mtim);
            if (!S_ISDIR(status.st_mode)) {
                const std::uint64_t size = std::uint64_t(status.st_size);
                data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
                data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
            }
        }
        wsName.copy(data->cFileName, wsName.size());
    }

    DIR* m_dir;
    std::string m_directory;
    std::wstring m_pattern;
};

// Copies every byte; 0 or the errno value of the failing call.
int CopyContents(int source, int target) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = write(target, buffer + written, std::size_t(got - written));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            written += put;
        }
    }
}

}  // namespace
}  // namespace posix
}  // namespace platform

using platform::posix::PathBytes;
using platform::posix::PathToUtf8;

int platform::posix::FileDescriptorOf(HANDLE file) {
    const FileHandle* handle = LookupHandleAs<FileHandle>(file);
    return handle != nullptr ? handle->Descriptor() : -1;
}

HANDLE CreateFileW(LPCWSTR filename, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD, HANDLE) {
    using platform::posix::FileDescriptor;
    // Only reading an existing file is provided. POSIX has no share modes to honour: any
    // share mode is accepted, as if every other opener shared the file fully.
    if (access != GENERIC_READ || disposition != OPEN_EXISTING) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    std::string strPath;
    if (!PathBytes(filename, &strPath)) {
        return INVALID_HANDLE_VALUE;
    }
    FileDescriptor descriptor(platform::posix::OpenForReading(strPath));
    if (descriptor.Get() < 0) {
        platform::posix::SetLastErrorForPath(errno, strPath);
        return INVALID_HANDLE_VALUE;
    }
    struct stat status {};
    if (fstat(descriptor.Get(), &status) != 0) {
        platform::posix::SetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    if (S_ISDIR(status.st_mode)) {
        platform::posix::SetLastErrorFromErrno(EISDIR);
        return INVALID_HANDLE_VALUE;
    }
    // A lack of memory passes to the caller, and leaks no descriptor: the guard gives the
    // descriptor up only once the handle holds it.
    auto* handle = new platform::posix::FileHandle(descriptor.Get());
    descriptor.Release();
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped) {
    if (read != nullptr) {
        *read = 0;
    }
    auto* handle = platform::posix::LookupHandleAs<platform::posix::FileHandle>(file);
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Overlapped reads are not provided; a synchronous read reports its count.
    if (overlapped != nullptr || read == nullptr || (buffer == nullptr && toRead > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char* position = static_cast<char*>(buffer);
    DWORD total = 0;
    while (total < toRead) {
        const DWORD chunk = std::min(toRead - total, platform::posix::kLargestRead);
        const ssize_t count = ::read(handle->Descriptor(), position + total, chunk);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A file that has no more data yet gives what it had, as a pipe does on Windows;
            // with nothing at all, the read fails instead of waiting.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && total > 0) {
                break;
            }
            platform::posix::SetLastErrorFromErrno(errno);
            *read = total;
            return FALSE;
        }
        if (count == 0) {
            break;
        }
        total += static_cast<DWORD>(count);
    }
    *read = total;
    return TRUE;
}

DWORD GetFileType(HANDLE file) {
    auto* handle = platform::posix::LookupHandleAs<platform::posix::FileHandle>(file);
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    struct stat status {};
    if (fstat(handle->Descriptor(), &status) != 0) {
        platform::posix::SetLastErrorFromErrno(errno);
        return FILE_TYPE_UNKNOWN;
    }
    // As Windows does, an unknown type that is no failure comes with the last error cleared.
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(status.st_mode)) {
        return platform::posix::IsOnStorageFileSystem(handle->Descriptor()) ? FILE_TYPE_DISK
                                                                            : FILE_TYPE_UNKNOWN;
    }
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        return FILE_TYPE_PIPE;
    }
    return S_ISCHR(status.st_mode) ? FILE_TYPE_CHAR : FILE_TYPE_UNKNOWN;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
    auto* handle = platform::posix::LookupHandleAs<platform::posix::FileHandle>(file);
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat status {};
    if (fstat(handle->Descriptor(), &status) != 0) {
        platform::posix::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    // Pipes and devices have no size: 0, as Windows reports for them.
    size->QuadPart = S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : 0;
    return TRUE;
}

BOOL PathFileExistsW(LPCWSTR path) {
    std::string strPath;
    if (!PathBytes(path, &strPath)) {
        return FALSE;
    }
    struct stat status;
    if (stat(strPath.c_str(), &status) != 0) {
        platform::posix::SetLastErrorForPath(errno, strPath);
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
    std::string strPath;
    if (!PathBytes(path, &strPath)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat status;
    if (stat(strPath.c_str(), &status) != 0) {
        platform::posix::SetLastErrorForPath(errno, strPath);
        return INVALID_FILE_ATTRIBUTES;
    }
    return platform::posix::AttributesFromMode(status.st_mode);
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
    std::string strPath;
    if (!PathBytes(path, &strPath)) {
        return FALSE;
    }
    if (mkdir(strPath.c_str(), 0777) != 0) {
        // mkdir's ENOENT always means a missing folder on the way.
        if (errno == ENOENT) {
            SetLastError(ERROR_PATH_NOT_FOUND);
        } else {
            platform::posix::SetLastErrorFromErrno(errno);
        }
        return FALSE;
    }
    return TRUE;
}

BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists) {
    using platform::posix::FileDescriptor;
    std::string strSource;
    std::string strTarget;
    if (!PathBytes(existing, &strSource) || !PathBytes(target, &strTarget)) {
        return FALSE;
    }
    FileDescriptor source(platform::posix::OpenForReading(strSource));
    struct stat sourceStatus;
    if (source.Get() < 0 || fstat(source.Get(), &sourceStatus) != 0) {
        platform::posix::SetLastErrorForPath(errno, strSource);
        return FALSE;
    }
    // Windows folders hold only files and folders; a FIFO or a device has no contents to copy
    // (reading /dev/zero would never end).
    if (!S_ISREG(sourceStatus.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat targetStatus;
    if (stat(strTarget.c_str(), &targetStatus) == 0) {
        if (failIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        // Truncating the source itself would lose it.
        if (targetStatus.st_dev == sourceStatus.st_dev &&
            targetStatus.st_ino == sourceStatus.st_ino) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        // A read-only file is never replaced, whatever the process may do (root may write
        // to any file). Only a regular file is replaced: a folder never is on Windows, and
        // opening a FIFO for writing would wait for a reader.
        if (!S_ISREG(targetStatus.st_mode) ||
            (targetStatus.st_mode & platform::posix::kWriteBits) == 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    FileDescriptor copy(open(strTarget.c_str(), flags, sourceStatus.st_mode & 0777));
    if (copy.Get() < 0) {
        if (errno == EEXIST) {
            SetLastError(ERROR_FILE_EXISTS);
        } else {
            platform::posix::SetLastErrorForPath(errno, strTarget);
        }
        return FALSE;
    }
    int error = platform::posix::CopyContents(source.Get(), copy.Get());
    // The copy keeps the source's last-write time, as on Windows.
    const timespec times[2] = {{0, UTIME_OMIT}, sourceStatus.st_mtim};
    if (error == 0 && futimens(copy.Get(), times) != 0) {
        error = errno;
    }
    // The copy takes the source's read-only state, as the attribute travels on Windows.
    struct stat copyStatus;
    if (error == 0 && (sourceStatus.st_mode & platform::posix::kWriteBits) == 0 &&
        (fstat(copy.Get(), &copyStatus) != 0 ||
         fchmod(copy.Get(), copyStatus.st_mode & 07777 & ~platform::posix::kWriteBits) != 0)) {
        error = errno;
    }
    if (copy.Close() != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        // A partial copy must not pass for the file.
        unlink(strTarget.c_str());
        platform::posix::SetLastErrorFromErrno(error);
        return FALSE;
    }
    return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring wsPattern = pattern;
    const std::wstring::size_type slash = wsPattern.rfind(L'/');
    std::string strDirectory = ".";
    if (slash == 0) {
        strDirectory = "/";
    } else if (slash != std::wstring::npos &&
               !PathBytes(wsPattern.substr(0, slash).c_str(), &strDirectory)) {
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(strDirectory.c_str());
    if (dir == nullptr) {
        // A missing folder, or a file, on the way is "path not found"; a file where the folder
        // to list should be makes the name invalid, as on Windows.
        struct stat status;
        if (errno == ENOTDIR && stat(strDirectory.c_str(), &status) == 0) {
            SetLastError(ERROR_INVALID_NAME);
        } else if (errno == ENOENT || errno == ENOTDIR) {
            SetLastError(ERROR_PATH_NOT_FOUND);
        } else {
            platform::posix::SetLastErrorFromErrno(errno);
        }
        return INVALID_HANDLE_VALUE;
    }
    auto* find = new platform::posix::FindHandle(
        dir, strDirectory, slash == std::wstring::npos ? wsPattern : wsPattern.substr(slash + 1));
    if (!find->Next(data)) {
        if (GetLastError() == ERROR_NO_MORE_FILES) {
            SetLastError(ERROR_FILE_NOT_FOUND);
        }
        delete find;
        return INVALID_HANDLE_VALUE;
    }
    return find;
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
    auto* handle = platform::posix::LookupHandleAs<platform::posix::FindHandle>(find);
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return handle->Next(data) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE find) {
    auto* handle = platform::posix::LookupHandleAs<platform::posix::FindHandle>(find);
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete handle;
    return TRUE;
}

int _wstat64(const wchar_t* path, struct _stat64* buffer) {
    if (path == nullptr || buffer == nullptr) {
        errno = EINVAL;
        return -1;
    }
    const std::string strPath = PathToUtf8(path);
    struct stat status;
    if (strPath.empty()) {
        errno = ENOENT;
        return -1;
    }
    if (stat(strPath.c_str(), &status) != 0) {
        return -1;
    }
    // The Windows run-time gives a folder the size 0.
    buffer->st_size = S_ISDIR(status.st_mode) ? 0 : status.st_size;
    return 0;
}
