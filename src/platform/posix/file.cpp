// Reading existing files, and closing every kind of handle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
// glibc spells these as macros over struct stat; the Windows record declares them as fields.
#undef st_atime
#undef st_mtime
#undef st_ctime

#include <cerrno>
#include <string>

#include "platform/posix/internal.h"

namespace {

constexpr DWORD kLargestRead = 1u << 30;

class FileHandle : public platform::posix::HandleObject {
public:
    explicit FileHandle(int descriptor) : m_descriptor(descriptor) {}
    ~FileHandle() override { close(m_descriptor); }
    int Descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

// Windows tells a missing file (2) from a missing directory on the way to it (3).
DWORD MissingFileError(const std::string& path) {
    return platform::posix::MissingEntryError(path);
}

}  // namespace

HANDLE CreateFileW(LPCWSTR filename, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD, HANDLE) {
    // Only reading an existing file is provided. POSIX has no share modes to honour: any
    // share mode is accepted, as if every other opener shared the file fully.
    if (access != GENERIC_READ || disposition != OPEN_EXISTING) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = platform::posix::PathToUtf8(filename);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Non-blocking only while opening, so that a FIFO without a writer cannot hang the open.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        if (errno == ENOENT) {
            SetLastError(MissingFileError(path));
        } else {
            platform::posix::SetLastErrorFromErrno(errno);
        }
        return INVALID_HANDLE_VALUE;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
        close(descriptor);
        platform::posix::SetLastErrorFromErrno(error);
        return INVALID_HANDLE_VALUE;
    }
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) {
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    }
    // A lack of memory passes to the caller, and leaks no descriptor.
    try {
        return new FileHandle(descriptor);
    } catch (...) {
        close(descriptor);
        throw;
    }
}

int platform::posix::FileDescriptorOf(HANDLE file) {
    const FileHandle* handle = LookupHandleAs<FileHandle>(file);
    return handle != nullptr ? handle->Descriptor() : -1;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped) {
    if (read != nullptr) {
        *read = 0;
    }
    FileHandle* handle = platform::posix::LookupHandleAs<FileHandle>(file);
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
        const DWORD chunk = toRead - total < kLargestRead ? toRead - total : kLargestRead;
        const ssize_t count = ::read(handle->Descriptor(), position + total, chunk);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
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
    FileHandle* handle = platform::posix::LookupHandleAs<FileHandle>(file);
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
        return FILE_TYPE_DISK;
    }
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        return FILE_TYPE_PIPE;
    }
    return S_ISCHR(status.st_mode) ? FILE_TYPE_CHAR : FILE_TYPE_UNKNOWN;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
    FileHandle* handle = platform::posix::LookupHandleAs<FileHandle>(file);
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

BOOL CloseHandle(HANDLE handle) {
    if (handle == GetCurrentProcess()) {
        return TRUE;  // the pseudo-handle needs no closing
    }
    platform::posix::HandleObject* object = platform::posix::LookupHandle(handle);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete object;
    return TRUE;
}
