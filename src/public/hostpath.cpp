// The host executable's path, however long.
#include "public/hostpath.h"

#include <vector>

#include "platform/platform.h"

namespace {

// Longer than any path Windows can hand out (32767 units plus the terminator).
constexpr DWORD kLargestPathBuffer = 65536;

}  // namespace

std::wstring GetHostExecutablePath() {
    // GetModuleFileNameW truncates silently when the buffer is too small and then reports the
    // full buffer size, so the buffer grows until the path and its terminator fit.
    for (DWORD dwSize = MAX_PATH; dwSize <= kLargestPathBuffer; dwSize *= 2) {
        std::vector<wchar_t> szPath(dwSize, L'\0');
        const DWORD dwLength = GetModuleFileNameW(nullptr, szPath.data(), dwSize);
        if (dwLength < dwSize) {
            return std::wstring(szPath.data());
        }
    }
    return std::wstring();
}
