#include "platform/posix/internal.h"

#include <sys/stat.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <climits>
#include <cwchar>

#include "platform/utf16.h"

namespace platform {
namespace posix {
namespace {

struct ErrnoMapping {
    int errnoValue;
    DWORD windowsError;
};

// The Windows code a caller would meet on Windows for the same failure.
constexpr ErrnoMapping kErrnoMappings[] = {
    {0, ERROR_SUCCESS},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},  // Windows refuses to open a directory as a file
    {EEXIST, ERROR_ALREADY_EXISTS},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EBADF, ERROR_INVALID_HANDLE},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {ESRCH, ERROR_INVALID_PARAMETER},  // OpenProcess of an unknown process id
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
    {EIO, ERROR_IO_DEVICE},
    {EAGAIN, ERROR_NO_DATA},  // a read that would wait, as from an empty pipe without waiting
    {ENOSYS, ERROR_NOT_SUPPORTED},
    {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
};

}  // namespace

std::string PathToUtf8(LPCWSTR path) {
    std::string bytes;
    if (path == nullptr || !EncodeFileNameBytes(path, std::wcslen(path), &bytes)) {
        return std::string();
    }
    return bytes;
}

std::wstring Utf8ToPath(const std::string& bytes) {
    return DecodeFileNameBytes(bytes.data(), bytes.size());
}

bool PathBytes(LPCWSTR path, std::string* bytes) {
    *bytes = PathToUtf8(path);
    if (bytes->empty()) {
        SetLastError(path == nullptr || path[0] == 0 ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

DWORD MissingEntryError(const std::string& path) {
    const std::string::size_type end = path.find_last_not_of('/');
    const std::string::size_type slash = end == std::string::npos ? end : path.rfind('/', end);
    if (slash == std::string::npos || slash == 0) {
        return ERROR_FILE_NOT_FOUND;  // in the working directory or the root
    }
    struct stat status {};
    return stat(path.substr(0, slash).c_str(), &status) == 0 && S_ISDIR(status.st_mode)
               ? ERROR_FILE_NOT_FOUND
               : ERROR_PATH_NOT_FOUND;
}

std::wstring Utf8ToUtf16(const std::string& text) {
    if (text.empty() || text.size() > INT_MAX) {
        return std::wstring();
    }
    const int bytes = static_cast<int>(text.size());
    const ConversionResult measured = ConvertUtf8ToUtf16(text.data(), bytes, nullptr, 0);
    std::wstring result(std::size_t(measured.count), L'\0');
    if (measured.count == 0 ||
        ConvertUtf8ToUtf16(text.data(), bytes, &result[0], measured.count).count !=
            measured.count) {
        return std::wstring();
    }
    return result;
}

bool IsOnStorageFileSystem(int descriptor) {
#if defined(__linux__)
    struct statfs status {};
    if (fstatfs(descriptor, &status) != 0) {
        return false;
    }
    for (const auto kernelType :
         {PROC_SUPER_MAGIC, SYSFS_MAGIC, DEBUGFS_MAGIC, TRACEFS_MAGIC, SECURITYFS_MAGIC}) {
        if (status.f_type == static_cast<decltype(status.f_type)>(kernelType)) {
            return false;
        }
    }
#else
    static_cast<void>(descriptor);  // no procfs-like file system of the kind elsewhere
#endif
    return true;
}

void SetLastErrorFromErrno(int error) {
    for (const ErrnoMapping& mapping : kErrnoMappings) {
        if (mapping.errnoValue == error) {
            SetLastError(mapping.windowsError);
            return;
        }
    }
    SetLastError(ERROR_GEN_FAILURE);
}

}  // namespace posix
}  // namespace platform
