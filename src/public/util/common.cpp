// Common utilities. Everything here reaches the operating system through the Windows API
// subset of platform/platform.h, so the same logic runs on Windows and on POSIX.
#include "public/util/common.h"

#include <vector>

#include "platform/platform.h"

namespace {

constexpr wchar_t kBackslash = L'\\';
constexpr wchar_t kQuotationMark = L'"';

bool IsPathSeparator(wchar_t unit) {
    return unit == L'/' || unit == L'\\';
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Version text

std::wstring GetVersionText(std::wstring path, int fieldCount) {
    std::wstring res;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    if (size == 0) {
        return res;
    }
    std::vector<unsigned char> buffer(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, buffer.data())) {
        return res;
    }
    LPVOID block = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(buffer.data(), L"\\", &block, &length) || block == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return res;
    }
    const auto* versionInfo = static_cast<const VS_FIXEDFILEINFO*>(block);
    const WORD numbers[4] = {
        HIWORD(versionInfo->dwProductVersionMS), LOWORD(versionInfo->dwProductVersionMS),
        HIWORD(versionInfo->dwProductVersionLS), LOWORD(versionInfo->dwProductVersionLS)};
    // 1, 2 and 3 ask for that many numbers; every other count asks for all four.
    int count = (fieldCount >= 1 && fieldCount <= 3) ? fieldCount : 4;
    for (int index = 0; index < count; ++index) {
        if (index > 0) {
            res += L'.';
        }
        res += std::to_wstring(numbers[index]);
    }
    return res;
}

// ---------------------------------------------------------------------------------------------
// String helpers

// Command-line parsers read 2n backslashes before a quotation mark as n backslashes and the
// closing quote, and 2n+1 as n backslashes and a literal quote; elsewhere backslashes are
// literal. So each run of backslashes is doubled where a quote follows it (plus one for the
// quote itself) and where it ends the text (the caller's closing quote follows it there).
std::wstring EscapeQuotedArgument(std::wstring text) {
    std::wstring res;
    res.reserve(text.size() + 2);
    std::size_t backslashes = 0;
    for (wchar_t unit : text) {
        if (unit == kBackslash) {
            ++backslashes;
            continue;
        }
        if (unit == kQuotationMark) {
            res.append(2 * backslashes + 1, kBackslash);
        } else {
            res.append(backslashes, kBackslash);
        }
        backslashes = 0;
        res += unit;
    }
    res.append(2 * backslashes, kBackslash);
    return res;
}

// The first unit is never examined: a path whose only separator leads it comes back whole.
std::wstring GetFileName(std::wstring path) {
    for (std::size_t index = path.size(); index-- > 1;) {
        if (IsPathSeparator(path[index])) {
            return path.substr(index + 1);
        }
    }
    return path;
}

// The first unit is never examined, so a lone ".name" has no extension.
std::wstring GetFileExtension(std::wstring path) {
    for (std::size_t index = path.size(); index-- > 1;) {
        if (path[index] == L'.') {
            return path.substr(index);
        }
        if (IsPathSeparator(path[index])) {
            break;
        }
    }
    return std::wstring();
}

// Empty unless the file name has a full stop after its first unit.
std::wstring GetFileBaseName(std::wstring path) {
    std::wstring wsName = GetFileName(path);
    for (std::size_t index = wsName.size(); index-- > 1;) {
        if (wsName[index] == L'.') {
            return wsName.substr(0, index);
        }
    }
    return std::wstring();
}

// A last separator at position 2 ends a drive root ("C:\"), which is kept with its separator.
std::wstring GetParentPath(std::wstring path) {
    std::size_t position = 0;
    for (std::size_t index = 0; index < path.size(); ++index) {
        if (IsPathSeparator(path[index])) {
            position = index;
        }
    }
    constexpr std::size_t kDriveRootSeparator = 2;
    if (position == kDriveRootSeparator) {
        return path.size() <= kDriveRootSeparator + 1 ? std::wstring()
                                                      : path.substr(0, kDriveRootSeparator + 1);
    }
    return path.substr(0, position);
}
