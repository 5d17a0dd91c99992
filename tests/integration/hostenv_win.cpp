#include <windows.h>

#include <cstring>
#include <cwchar>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "integration/hostenv.h"

namespace hostenv {
namespace {

std::mutex g_mutex;
std::vector<OpenCall> g_calls;
std::vector<std::wstring> g_openedFiles;

using CreateFileWFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                                            DWORD, HANDLE);
CreateFileWFunction g_realCreateFileW = nullptr;

std::string ToUtf8(LPCWSTR text) {
    if (text == nullptr || *text == L'\0') {
        return "";
    }
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], size, nullptr, nullptr);
    result.resize(static_cast<std::size_t>(size - 1));
    return result;
}

HINSTANCE WINAPI StandInShellExecuteW(HWND owner, LPCWSTR operation, LPCWSTR file,
                                      LPCWSTR parameters, LPCWSTR directory, INT showCommand) {
    OpenCall call;
    call.address = ToUtf8(file);
    call.exactHandOver = owner == nullptr && operation != nullptr &&
                         std::wcscmp(operation, L"Open") == 0 && parameters != nullptr &&
                         *parameters == L'\0' && directory != nullptr && *directory == L'\0' &&
                         showCommand == 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back(call);
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

HANDLE WINAPI StandInCreateFileW(LPCWSTR name, DWORD access, DWORD share,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                 HANDLE templateFile) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_openedFiles.push_back(name != nullptr ? name : L"");
    }
    return g_realCreateFileW(name, access, share, security, disposition, flags, templateFile);
}

// Replaces the import `function` from `dll` in the import table of `module`; returns the
// address it held.
void* PatchImport(HMODULE module, const char* dll, const char* function, void* replacement) {
    auto* base = reinterpret_cast<unsigned char*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
    for (; descriptor->Name != 0; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0) {
            continue;
        }
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) {
                continue;
            }
            DWORD oldProtection = 0;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                           &oldProtection);
            void* original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, oldProtection,
                           &oldProtection);
            return original;
        }
    }
    throw std::runtime_error(std::string("Velmora.dll does not import ") + function);
}

std::wstring ModuleDirectory() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring text(path);
    return text.substr(0, text.rfind(L'\\') + 1);
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string ExecutableDirectory() {
    return ToUtf8(ModuleDirectory().c_str());
}

void WriteBesideExecutable(const std::string& name, const std::string& bytes) {
    const std::wstring wsPath = ModuleDirectory() + std::wstring(name.begin(), name.end());
    std::ofstream out(wsPath.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
}

void RemoveBesideExecutable(const std::string& name) {
    DeleteFileW((ModuleDirectory() + std::wstring(name.begin(), name.end())).c_str());
}

void StartObserving() {
    HMODULE library = GetModuleHandleW(L"Velmora.dll");
    if (library == nullptr) {
        throw std::runtime_error("Velmora.dll is not loaded");
    }
    PatchImport(library, "shell32.dll", "ShellExecuteW",
                reinterpret_cast<void*>(&StandInShellExecuteW));
    g_realCreateFileW = reinterpret_cast<CreateFileWFunction>(PatchImport(
        library, "kernel32.dll", "CreateFileW", reinterpret_cast<void*>(&StandInCreateFileW)));
}

std::vector<OpenCall> WaitForOpenCalls(std::size_t, std::chrono::milliseconds) {
    // The stand-in records synchronously: whatever was handed over is there already.
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_calls;
}

int CountFileOpens(const std::string& fileName) {
    std::wstring wideName(fileName.begin(), fileName.end());
    std::lock_guard<std::mutex> lock(g_mutex);
    int count = 0;
    for (const std::wstring& opened : g_openedFiles) {
        if (EndsWith(opened, L"\\" + wideName)) {
            ++count;
        }
    }
    return count;
}

std::string ExpectedHostVersion() {
    return "2.5.14";
}

}  // namespace hostenv
