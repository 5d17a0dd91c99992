#include "platform/posix/winapi.h"

namespace platform {
namespace posix {
namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

}  // namespace
}  // namespace posix
}  // namespace platform

using platform::posix::t_lastError;

DWORD GetLastError() {
    return t_lastError;
}

void SetLastError(DWORD error) {
    t_lastError = error;
}
