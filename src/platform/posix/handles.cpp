// The handle table, and CloseHandle for every kind of handle in it.
#include "platform/posix/handles.h"

#include <mutex>
#include <unordered_set>

namespace platform {
namespace posix {
namespace {

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<const HandleObject*>& Registry() {
    static std::unordered_set<const HandleObject*> live;
    return live;
}

}  // namespace

HandleObject::HandleObject() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().insert(this);
}

HandleObject::~HandleObject() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(this);
}

HandleObject* LookupHandle(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    HandleObject* object = static_cast<HandleObject*>(handle);
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return Registry().count(object) != 0 ? object : nullptr;
}

}  // namespace posix
}  // namespace platform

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
