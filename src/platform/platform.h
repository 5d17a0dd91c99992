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
// The separator the library puts between a folder and a name, and the only one the
// configuration loader looks for in the host's path.
constexpr wchar_t kPathSeparator = L'\\';
// Whether a unit separates path components for the path and file helpers: the backslash and,
// as the file API accepts it too, the slash.
constexpr bool IsPathSeparator(wchar_t unit) {
    return unit == L'\\' || unit == L'/';
}
// Characters of the root that begins an absolute local path: a drive letter, a colon and a
// backslash.
constexpr unsigned kPathRootLength = 3;
}  // namespace platform
#else
#include "platform/posix/winapi.h"

namespace platform {
constexpr wchar_t kPathSeparator = L'/';
// The slash alone separates: a backslash is an ordinary character of a file name.
constexpr bool IsPathSeparator(wchar_t unit) {
    return unit == L'/';
}
// Characters of the root that begins an absolute path: the slash.
constexpr unsigned kPathRootLength = 1;
}  // namespace platform
#endif

#endif  // VELMORA_PLATFORM_PLATFORM_H
