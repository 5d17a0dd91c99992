// Common utilities. Everything here reaches the operating system through the Windows API
// subset of platform/platform.h, so the same logic runs on Windows and on POSIX.
#include "public/util/common.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr wchar_t kBackslash = L'\\';
constexpr wchar_t kQuotationMark = L'"';

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    return folder + platform::kPathSeparator + name;
}

// The attributes of an entry; INVALID_FILE_ATTRIBUTES when it does not exist, and for the empty
// path, which names no entry.
DWORD AttributesOf(const std::wstring& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
}

// Process names compare without regard to the case of A to Z only, as the C run-time's
// towlower does in its default locale, whatever locale the host has set.
void FoldAsciiCase(std::wstring& text) {
    for (wchar_t& unit : text) {
        if (unit >= L'A' && unit <= L'Z') {
            unit = static_cast<wchar_t>(unit - L'A' + L'a');
        }
    }
}

// Calls `onMatch(processId)` for every process, in snapshot order, whose executable file name
// equals `name` up to case, until it returns true; true when it did.
template <typename OnMatch>
bool VisitProcessesNamed(std::wstring name, OnMatch onMatch) {
    FoldAsciiCase(name);
    HANDLE hSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE) {
        return false;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool bStopped = false;
    // The first entry is the idle process, never a match.
    if (Process32FirstW(hSnapshot, &entry)) {
        while (!bStopped && Process32NextW(hSnapshot, &entry)) {
            const WCHAR* pName = entry.szExeFile;
            std::wstring wsExeFile(pName, std::find(pName, pName + MAX_PATH, L'\0'));
            FoldAsciiCase(wsExeFile);
            if (wsExeFile == name) {
                bStopped = onMatch(entry.th32ProcessID);
            }
        }
    }
    CloseHandle(hSnapshot);
    return bStopped;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Version text

std::wstring GetVersionText(std::wstring path, int fieldCount) {
    std::wstring wsVersion;
    DWORD dwSize = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    if (dwSize == 0) {
        return wsVersion;
    }
    std::vector<unsigned char> buffer(dwSize);
    if (!GetFileVersionInfoW(path.c_str(), 0, dwSize, buffer.data())) {
        return wsVersion;
    }
    LPVOID pBlock = nullptr;
    UINT nLength = 0;
    if (!VerQueryValueW(buffer.data(), L"\\", &pBlock, &nLength) || pBlock == nullptr ||
        nLength < sizeof(VS_FIXEDFILEINFO)) {
        return wsVersion;
    }
    const auto* pVersionInfo = static_cast<const VS_FIXEDFILEINFO*>(pBlock);
    const WORD numbers[4] = {
        HIWORD(pVersionInfo->dwProductVersionMS), LOWORD(pVersionInfo->dwProductVersionMS),
        HIWORD(pVersionInfo->dwProductVersionLS), LOWORD(pVersionInfo->dwProductVersionLS)};
    // 1, 2 and 3 ask for that many numbers; every other count asks for all four.
    int nFields = (fieldCount >= 1 && fieldCount <= 3) ? fieldCount : 4;
    for (int index = 0; index < nFields; ++index) {
        if (index > 0) {
            wsVersion += L'.';
        }
        wsVersion += std::to_wstring(numbers[index]);
    }
    return wsVersion;
}

// ---------------------------------------------------------------------------------------------
// File-system helpers

bool CopyFolder(std::wstring to, std::wstring from) {
    // Only this one level is created: a missing parent makes the copies below fail and report.
    if (!PathFileExistsW(to.c_str())) {
        CreateDirectoryW(to.c_str(), nullptr);
    }
    if (!PathFileExistsW(from.c_str())) {
        return true;
    }
    WIN32_FIND_DATAW findData;
    HANDLE hFind = FindFirstFileW(JoinPath(from, L"*.*").c_str(), &findData);
    if (hFind == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool bCopied = true;
    DWORD dwError = ERROR_SUCCESS;
    do {
        const std::wstring wsName = findData.cFileName;
        const std::wstring wsTarget = JoinPath(to, wsName);
        const std::wstring wsSource = JoinPath(from, wsName);
        if ((findData.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            bCopied = CopyFileW(wsSource.c_str(), wsTarget.c_str(), FALSE) != FALSE;
        } else if (wsName.empty() || wsName[0] != L'.') {
            // Folders whose names begin with a full stop, "." and ".." among them, are skipped.
            if (!PathFileExistsW(wsTarget.c_str())) {
                CreateDirectoryW(wsTarget.c_str(), nullptr);
            }
            bCopied = CopyFolder(wsTarget, wsSource);
        }
        if (!bCopied) {
            dwError = GetLastError();
        }
    } while (bCopied && FindNextFileW(hFind, &findData));
    FindClose(hFind);
    // The first failure's code, however deep, is what the outermost caller sees.
    if (!bCopied) {
        SetLastError(dwError);
    }
    return bCopied;
}

// Every level is attempted; only a full disk ends the walk early, since no later level could
// be created either.
std::uint32_t CreateDirectoryChain(std::wstring path) {
    if (path.empty()) {
        return ERROR_SUCCESS;
    }
    std::wstring wsPrefix;
    for (wchar_t unit : path) {
        wsPrefix += unit;
        if (platform::IsPathSeparator(unit) && !CreateDirectoryW(wsPrefix.c_str(), nullptr) &&
            GetLastError() == ERROR_DISK_FULL) {
            return ERROR_DISK_FULL;
        }
    }
    // A success is reported as such, whatever an earlier level left as the last-error value.
    return CreateDirectoryW(path.c_str(), nullptr) ? ERROR_SUCCESS : GetLastError();
}

bool IsDirectory(std::wstring path) {
    const DWORD dwAttributes = AttributesOf(path);
    return dwAttributes != INVALID_FILE_ATTRIBUTES &&
           (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Every existing entry that is not a directory counts as a file.
bool IsFile(std::wstring path) {
    const DWORD dwAttributes = AttributesOf(path);
    return dwAttributes != INVALID_FILE_ATTRIBUTES &&
           (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// 0 for a path that cannot be examined: the record stays zeroed.
std::int64_t GetFileSizeByPath(std::wstring path) {
    if (path.empty()) {
        return 0;
    }
    struct _stat64 status;
    std::memset(&status, 0, sizeof status);
    _wstat64(path.c_str(), &status);
    return status.st_size;
}

// ---------------------------------------------------------------------------------------------
// Process and platform helpers

int IsProcessRunning(std::wstring name) {
    return VisitProcessesNamed(name, [](DWORD) { return true; }) ? 1 : 0;
}

// A match we may not terminate (another user's process) is passed over; the first one we may
// is terminated, and no later one is looked at.
bool KillProcessByName(std::wstring name) {
    bool bTerminated = false;
    VisitProcessesNamed(name, [&bTerminated](DWORD processId) {
        HANDLE hProcess = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
        if (hProcess == nullptr) {
            return false;
        }
        bTerminated = TerminateProcess(hProcess, 0) != FALSE;
        CloseHandle(hProcess);
        return true;
    });
    return bTerminated;
}

bool IsWow64() {
    // Looked up at run time: systems without 64-bit support may lack the function.
    using IsWow64ProcessFunction = decltype(&IsWow64Process);
    HMODULE hKernel = GetModuleHandleW(L"kernel32");
    FARPROC pFunction = hKernel != nullptr ? GetProcAddress(hKernel, "IsWow64Process") : nullptr;
    if (pFunction == nullptr) {
        return false;
    }
    // Through the generic function type, which converts to any other without complaint.
    auto pIsWow64Process =
        reinterpret_cast<IsWow64ProcessFunction>(reinterpret_cast<void (*)()>(pFunction));
    BOOL bWow64 = FALSE;
    pIsWow64Process(GetCurrentProcess(), &bWow64);
    return bWow64 != FALSE;
}

// The host executable's path begins with its root: "C:\" on Windows, "/" elsewhere. A path
// that fills the buffer need not end in a NUL on every Windows version.
std::string GetHostDriveRoot() {
    char szPath[512] = {};
    GetModuleFileNameA(nullptr, szPath, sizeof szPath);
    const std::string strPath(szPath, strnlen(szPath, sizeof szPath));
    return strPath.substr(0, platform::kPathRootLength);
}

// ---------------------------------------------------------------------------------------------
// String helpers

// Command-line parsers read 2n backslashes before a quotation mark as n backslashes and the
// closing quote, and 2n+1 as n backslashes and a literal quote; elsewhere backslashes are
// literal. So each run of backslashes is doubled where a quote follows it (plus one for the
// quote itself) and where it ends the text (the caller's closing quote follows it there).
std::wstring EscapeQuotedArgument(std::wstring text) {
    std::wstring wsResult;
    wsResult.reserve(text.size() + 2);
    std::size_t nBackslashes = 0;
    for (wchar_t unit : text) {
        if (unit == kBackslash) {
            ++nBackslashes;
            continue;
        }
        if (unit == kQuotationMark) {
            wsResult.append(2 * nBackslashes + 1, kBackslash);
        } else {
            wsResult.append(nBackslashes, kBackslash);
        }
        nBackslashes = 0;
        wsResult += unit;
    }
    wsResult.append(2 * nBackslashes, kBackslash);
    return wsResult;
}

// The first unit is never examined: a path whose only separator leads it comes back whole.
std::wstring GetFileName(std::wstring path) {
    for (std::size_t index = path.size(); index-- > 1;) {
        if (platform::IsPathSeparator(path[index])) {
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
        if (platform::IsPathSeparator(path[index])) {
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
    std::size_t posLast = 0;
    for (std::size_t index = 0; index < path.size(); ++index) {
        if (platform::IsPathSeparator(path[index])) {
            posLast = index;
        }
    }
    constexpr std::size_t kDriveRootSeparator = 2;
    if (posLast == kDriveRootSeparator) {
        return path.size() <= kDriveRootSeparator + 1 ? std::wstring()
                                                      : path.substr(0, kDriveRootSeparator + 1);
    }
    return path.substr(0, posLast);
}
