// Shared pieces of the POSIX implementation of the Windows API subset.
#ifndef VELMORA_PLATFORM_POSIX_INTERNAL_H
#define VELMORA_PLATFORM_POSIX_INTERNAL_H

#include <string>

#include "platform/posix/winapi.h"

namespace platform {
namespace posix {

// Every HANDLE the POSIX layer hands out points to one of these; CloseHandle and FindClose
// delete it. Each kind of handle (open file, listing, snapshot, process) derives from it.
class HandleObject {
public:
    virtual ~HandleObject() = default;
};

// A zero-terminated UTF-16 path as the UTF-8 bytes the system calls take.
std::string PathToUtf8(LPCWSTR path);

// UTF-8 bytes from the system (file names, /proc entries) as UTF-16 text.
std::wstring Utf8ToUtf16(const std::string& text);

// Sets the last-error value to the Windows code closest to an errno value.
void SetLastErrorFromErrno(int error);

}  // namespace posix
}  // namespace platform

#endif  // VELMORA_PLATFORM_POSIX_INTERNAL_H
