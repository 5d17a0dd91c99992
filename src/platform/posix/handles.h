// The table of the handles the POSIX layer hands out.
#ifndef VELMORA_PLATFORM_POSIX_HANDLES_H
#define VELMORA_PLATFORM_POSIX_HANDLES_H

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

}  // namespace posix
}  // namespace platform

#endif  // VELMORA_PLATFORM_POSIX_HANDLES_H
