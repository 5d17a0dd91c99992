// Shared pieces of the POSIX implementation of the Windows API subset.
#ifndef VELMORA_PLATFORM_POSIX_INTERNAL_H
#define VELMORA_PLATFORM_POSIX_INTERNAL_H

#include <string>

#include "platform/posix/winapi.h"

namespace platform {
namespace posix {

// Every HANDLE the POSIX layer hands out points to one of these; CloseHandle and FindClose
// delete it. Each kind of handle (open file, listing, snapshot, process) derives from it.
// A handle object is known to the layer from construction to destruction, so that a closed
// or made-up handle is refused with ERROR_INVALID_HANDLE instead of being used.
class HandleObject {
public:
    HandleObject();
    virtual ~HandleObject();
    HandleObject(const HandleObject&) = delete;
    HandleObject& operator=(const HandleObject&) = delete;
};

// The live handle object behind `handle`; null for null, INVALID_HANDLE_VALUE, pseudo-handles
// and handles that were closed or never handed out.
HandleObject* LookupHandle(HANDLE handle);

// The live handle object behind `handle` when it is of kind T, else null.
template <typename T>
T* LookupHandleAs(HANDLE handle) {
    return dynamic_cast<T*>(LookupHandle(handle));
}

// The descriptor behind a handle that CreateFileW opened; -1 for any other handle. It stays
// the handle's: CloseHandle closes it.
int FileDescriptorOf(HANDLE file);

// A zero-terminated UTF-16 path as the UTF-8 bytes the system calls take. A null path gives
// the empty text; an unpaired surrogate becomes U+FFFD.
std::string PathToUtf8(LPCWSTR path);

// UTF-8 bytes from the system (file names, /proc entries) as UTF-16 text. Every byte takes
// part, NULs included; invalid sequences become U+FFFD.
std::wstring Utf8ToUtf16(const std::string& text);

// Sets the last-error value to the Windows code closest to an errno value.
void SetLastErrorFromErrno(int error);

}  // namespace posix
}  // namespace platform

#endif  // VELMORA_PLATFORM_POSIX_INTERNAL_H
