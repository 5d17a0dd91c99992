// Module and process identity: the host executable's path, the kernel's pseudo module with the
// one export the library looks up, and the current process's pseudo-handle.
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/posix/internal.h"

namespace platform {
namespace posix {
namespace {

// Stand-ins for module handles: the host executable and the kernel. Only their addresses count.
char g_hostModule;
char g_kernelModule;

HMODULE HostModule() {
    return &g_hostModule;
}
HMODULE KernelModule() {
    return &g_kernelModule;
}

bool IsHostModule(HMODULE module) {
    return module == nullptr || module == HostModule();
}

// The executable's path as the kernel reports it, or empty with the last error set.
std::string ExecutablePath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", &path[0], path.size());
        if (length < 0) {
            platform::posix::SetLastErrorFromErrno(errno);
            return std::string();
        }
        if (std::size_t(length) < path.size()) {
            path.resize(std::size_t(length));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Copies `text` into a caller's buffer of `size` characters with Windows' rules: the whole
// text and a NUL when they fit (the result is the text's length); otherwise the first size - 1
// characters and a NUL, the result is `size` and the last error ERROR_INSUFFICIENT_BUFFER.
template <typename Char>
DWORD CopyModuleName(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
    if (text.size() < size) {
        std::memcpy(buffer, text.data(), text.size() * sizeof(Char));
        buffer[text.size()] = 0;
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(text.size());
    }
    if (size > 0) {
        std::memcpy(buffer, text.data(), (size - 1) * sizeof(Char));
        buffer[size - 1] = 0;
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// The path a module-name call answers with, or empty with the last error set: only the host
// module has a file name, and a size needs a buffer.
std::string ModuleFileName(HMODULE module, const void* filename, DWORD size) {
    if (!IsHostModule(module)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return std::string();
    }
    if (filename == nullptr && size > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::string();
    }
    return ExecutablePath();
}

// True when the name, without case and with or without ".dll", is "kernel32".
bool IsKernelName(LPCWSTR name) {
    static const char kName[] = "kernel32.dll";
    std::size_t i = 0;
    for (; name[i] != 0; ++i) {
        if (i >= sizeof(kName) - 1) {
            return false;
        }
        WCHAR c = name[i];
        if (c >= L'A' && c <= L'Z') {
            c = static_cast<WCHAR>(c - L'A' + L'a');
        }
        if (c != static_cast<WCHAR>(kName[i])) {
            return false;
        }
    }
    return i == 8 || i == sizeof(kName) - 1;
}

// Whether the running kernel is a 64-bit one, from the machine name it reports.
bool KernelIs64Bit() {
    utsname names{};
    if (uname(&names) != 0) {
        return false;
    }
    const std::string machine = names.machine;
    return machine.find("64") != std::string::npos || machine == "s390x" || machine == "alpha";
}

}  // namespace
}  // namespace posix
}  // namespace platform

using platform::posix::CopyModuleName;
using platform::posix::HostModule;
using platform::posix::IsKernelName;
using platform::posix::KernelIs64Bit;
using platform::posix::KernelModule;
using platform::posix::ModuleFileName;

DWORD GetModuleFileNameW(HMODULE module, LPWSTR filename, DWORD size) {
    const std::string path = ModuleFileName(module, filename, size);
    return path.empty() ? 0 : CopyModuleName(platform::posix::Utf8ToPath(path), filename, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR filename, DWORD size) {
    const std::string path = ModuleFileName(module, filename, size);
    return path.empty() ? 0 : CopyModuleName(path, filename, size);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName == nullptr) {
        return HostModule();
    }
    if (IsKernelName(moduleName)) {
        return KernelModule();
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    // Names below 0x10000 are ordinals, not text.
    const bool isName = (reinterpret_cast<std::uintptr_t>(procName) >> 16) != 0;
    if (module == KernelModule() && isName && std::strcmp(procName, "IsWow64Process") == 0) {
        // Through the generic function type, which converts to any other without complaint.
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&IsWow64Process));
    }
    SetLastError(module == KernelModule() || module == HostModule() ? ERROR_PROC_NOT_FOUND
                                                                    : ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HANDLE GetCurrentProcess() {
    return INVALID_HANDLE_VALUE;
}

BOOL IsWow64Process(HANDLE process, PBOOL wow64Process) {
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (wow64Process == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *wow64Process = sizeof(void*) == 4 && KernelIs64Bit() ? TRUE : FALSE;
    return TRUE;
}
