// Shared pieces of the POSIX implementation of the Windows API subset: paths as the system
// calls take them, text from the system, and the Windows codes of its failures.
#ifndef VELMORA_PLATFORM_POSIX_INTERNAL_H
#define VELMORA_PLATFORM_POSIX_INTERNAL_H

#include <string>

#include "platform/posix/winapi.h"

namespace platform {
namespace posix {

// The descriptor behind a handle that CreateFileW opened; -1 for any other handle. It stays
// the handle's: CloseHandle closes it.
int FileDescriptorOf(HANDLE file);

// A zero-terminated UTF-16 path as the bytes the system calls take: UTF-8, with each unpaired
// U+DC80 to U+DCFF standing for the byte 0x80 to 0xFF that Utf8ToPath read (see
// DecodeFileNameBytes). Empty for a null or empty path, and for a path that no file name gives
// back unchanged (another unpaired surrogate, such as U+D800): such a path names no file here,
// and no other file in its stead.
std::string PathToUtf8(LPCWSTR path);

// The bytes of a file name or path from the system as UTF-16 text that PathToUtf8 turns back
// into the same bytes, whether they are UTF-8 or not.
std::wstring Utf8ToPath(const std::string& bytes);

// PathToUtf8 for the file calls: false, with the last-error value Windows would give, when the
// path has no bytes: ERROR_PATH_NOT_FOUND for an empty one, ERROR_INVALID_NAME for one that no
// file name here can carry.
bool PathBytes(LPCWSTR path, std::string* bytes);

// The code for an entry that the system reports missing (ENOENT): Windows tells a missing last
// component (ERROR_FILE_NOT_FOUND) from a missing folder on the way to it
// (ERROR_PATH_NOT_FOUND). Trailing slashes belong to the last component.
DWORD MissingEntryError(const std::string& path);

// UTF-8 text from the system that is not a path (/proc entries) as UTF-16 text. Every byte
// takes part, NULs included; invalid sequences become U+FFFD.
std::wstring Utf8ToUtf16(const std::string& text);

// Whether an open file lies on a file system that holds files, not on one of the kernel's own
// (procfs, sysfs, debugfs, tracefs, securityfs). Their files call themselves regular and report
// the size 0, yet a read may wait for data without end (/proc/kmsg, trace_pipe) or take it from
// others (the kernel log): nothing of them is read. False, with errno set, when the file system
// cannot be told.
bool IsOnStorageFileSystem(int descriptor);

// Sets the last-error value to the Windows code closest to an errno value.
void SetLastErrorFromErrno(int error);

}  // namespace posix
}  // namespace platform

#endif  // VELMORA_PLATFORM_POSIX_INTERNAL_H
