// The subset of the Windows API that the library's logic calls, under the Windows names and
// with Windows semantics. On Windows this is the real API; elsewhere our POSIX implementation.
#ifndef VELMORA_PLATFORM_PLATFORM_H
#define VELMORA_PLATFORM_PLATFORM_H

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h must come first.
#include <shellapi.h>
#include <shlwapi.h>
#include <sys/stat.h>
#include <tlhelp32.h>

namespace platform {
constexpr wchar_t kPathSeparator = L'\\';
// Characters of the root that begins an absolute local path: a drive letter, a colon and a
// backslash.
constexpr unsigned kPathRootLength = 3;
}  // namespace platform
#else
#include "posix/winapi.h"

namespace platform {
constexpr wchar_t kPathSeparator = L'/';
// Characters of the root that begins an absolute path: the slash.
constexpr unsigned kPathRootLength = 1;
}  // namespace platform
#endif

#endif  // VELMORA_PLATFORM_PLATFORM_H
