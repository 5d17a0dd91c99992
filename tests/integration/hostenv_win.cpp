#include <windows.h>
// windows.h must come first.
#include <psapi.h>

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
// The address the import held before patching. StandInCreateFileW calls it unchecked, so it must
// be set before the library opens a file.
CreateFileWFunction g_realCreateFileW = nullptr;

std::string ToUtf8(LPCWSTR text) {
    if (text == nullptr || *text == L'\0') {
        return "";
    }
    // A length of -1 makes the size include the terminator: "abc" gives 4, the second call writes
    // all 4 bytes, and the resize cuts the string back to 3.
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
    // Parameters and directory must be empty strings, not null; each pointer is tested before it
    // is read.
    call.exactHandOver = owner == nullptr && operation != nullptr &&
                         std::wcscmp(operation, L"Open") == 0 && parameters != nullptr &&
                         *parameters == L'\0' && directory != nullptr && *directory == L'\0' &&
                         showCommand == 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_calls.push_back(call);
    // ShellExecuteW signals success with a value above 32, so the library sees a successful
    // opening although nothing was opened.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

HANDLE WINAPI StandInCreateFileW(LPCWSTR name, DWORD access, DWORD share,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                 HANDLE templateFile) {
    {
        // The inner block releases the lock before the real call, so a slow open holds up no other
        // thread. The real call comes last, which leaves its last-error value intact for the
        // library.
        std::lock_guard<std::mutex> lock(g_mutex);
        // A wide string cannot be built from a null pointer, so a null name is recorded as empty.
        g_openedFiles.push_back(name != nullptr ? name : L"");
    }
    return g_realCreateFileW(name, access, share, security, disposition, flags, templateFile);
}

// Replaces the import `function` from `dll` in the import table of `module`; returns the
// address it held.
void* PatchImport(HMODULE module, const char* dll, const char* function, void* replacement) {
    // A module handle is the address where the image is loaded, and the positions in its headers
    // are offsets from there.
    auto* base = reinterpret_cast<unsigned char*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
    // The descriptor array ends with an entry whose fields are zero.
    for (; descriptor->Name != 0; ++descriptor) {
        // DLL names are compared without regard to case, as an import table may spell them either
        // way.
        if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), dll) != 0) {
            continue;
        }
        // Two parallel arrays: the first keeps the imported names, the second holds the addresses
        // the loader filled in. Entry n of one therefore names the function whose address is entry
        // n of the other.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal has no name, and its value must not be followed as an offset.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                continue;
            }
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) {
                continue;
            }
            DWORD oldProtection = 0;
            // The table may lie in read-only memory, where the write would fault. The previous
            // protection is put back right after it.
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                           &oldProtection);
            void* original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, oldProtection,
                           &oldProtection);
            return original;
        }
    }
    // Throwing stops the tests here; with an unpatched import they would record nothing and could
    // pass for the wrong reason.
    throw std::runtime_error(std::string("the library does not import ") + function);
}

std::wstring ModuleDirectory() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring text(path);
    // Keeps the last backslash, so that callers can append a name directly: "C:\t\a.exe" gives
    // "C:\t\".
    return text.substr(0, text.rfind(L'\\') + 1);
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    // The length test comes first because the subtraction would wrap around for a text shorter
    // than the ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether a directory entry of that name exists: Wine gives a FIFO no attributes, but lists it.
bool Exists(const std::wstring& wsPath) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(wsPath.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(find);
    return true;
}

// Runs `command` + the Linux path of `wsPath` + `after` in Linux's shell; its exit status, or
// -1 outside Wine. Wine starts a Linux program detached, so the end is awaited through a status
// file that the shell leaves beside `wsPath`, with a deadline as a safety net only.
int RunLinuxCommand(const std::wstring& wsPath, const std::string& command,
                    const std::string& after) {
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    // Looked up at run time because only Wine exports this function; a direct import would keep
    // the executable from starting on Windows.
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* szUnixPath = unixFileName != nullptr ? unixFileName(wsPath.c_str()) : nullptr;
    if (szUnixPath == nullptr) {
        return -1;
    }
    std::string path;  // quoted for the shell, less the closing quote
    for (const char* at = szUnixPath; *at != '\0'; ++at) {
        // A single quote cannot stand inside a single-quoted shell word, so the word is closed, an
        // escaped quote added and the word reopened: a'b becomes a'\''b.
        path += *at == '\'' ? std::string("'\\''") : std::string(1, *at);
    }
    // Wine allocates the returned path on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, szUnixPath);
    const std::wstring wsStatus = wsPath + L".status";
    // A status file left by an earlier run would end the wait below at once with an old result.
    DeleteFileW(wsStatus.c_str());
    // For "mkfifo " and /t/p this runs mkfifo '/t/p', writes its exit status to /t/p.status.tmp
    // and renames that to /t/p.status. The rename makes the file appear with its content complete.
    const std::string script = command + "'" + path + "'" + after + "; echo $? > '" + path +
                               ".status.tmp' && mv '" + path + ".status.tmp' '" + path + ".status'";
    std::wstring wsCommandLine =
        L"/bin/sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may modify the command line it is given, hence the pointer into a writable
    // string.
    if (!CreateProcessW(nullptr, &wsCommandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return -1;
    }
    // Neither handle is needed, as the result comes through the status file; closing them does not
    // affect the process.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Exists(wsStatus)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(wsStatus.c_str());
    int status = -1;
    in >> status;
    // An open stream could keep the file from being deleted, so it is closed first.
    in.close();
    DeleteFileW(wsStatus.c_str());
    return status;
}

}  // namespace

std::string ExecutableDirectory() {
    return ToUtf8(ModuleDirectory().c_str());
}

void WriteBesideExecutable(const std::string& name, const std::string& bytes) {
    // Each byte of the name becomes one wide character, which is right for ASCII names only.
    const std::wstring wsPath = ModuleDirectory() + std::wstring(name.begin(), name.end());
    std::ofstream out(wsPath.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
}

void RemoveBesideExecutable(const std::string& name) {
    const std::wstring wsPath = ModuleDirectory() + std::wstring(name.begin(), name.end());
    // Each call simply fails on the kind of entry it does not handle, and a missing name is no
    // error. RemoveDirectoryW removes only an empty directory.
    DeleteFileW(wsPath.c_str());
    RemoveDirectoryW(wsPath.c_str());
    if (Exists(wsPath)) {
        RunLinuxCommand(wsPath, "rm -f ", "");  // Wine deletes no FIFO: the Linux side does
    }
}

void StartObserving() {
    // Finds the DLL only if it is already loaded into the process; it does not load it.
    HMODULE library = GetModuleHandleW(L"Velmora.dll");
    if (library == nullptr) {
        library = GetModuleHandleW(nullptr);  // linked into the executable itself
    }
    // Only this module's table changes. Calls from other modules still reach the system directly.
    PatchImport(library, "shell32.dll", "ShellExecuteW",
                reinterpret_cast<void*>(&StandInShellExecuteW));
    g_realCreateFileW = reinterpret_cast<CreateFileWFunction>(PatchImport(
        library, "kernel32.dll", "CreateFileW", reinterpret_cast<void*>(&StandInCreateFileW)));
}

std::vector<OpenCall> WaitForOpenCalls(std::size_t, std::chrono::milliseconds) {
    // The stand-in records synchronously: whatever was handed over is there already.
    std::lock_guard<std::mutex> lock(g_mutex);
    // The copy is made before the lock is released, so the caller can use it while recording goes
    // on.
    return g_calls;
}

int CountFileOpens(const std::string& fileName) {
    std::wstring wideName(fileName.begin(), fileName.end());
    std::lock_guard<std::mutex> lock(g_mutex);
    int count = 0;
    for (const std::wstring& opened : g_openedFiles) {
        // The added backslash demands a whole file name: "QNConfig.json" matches
        // "C:\t\QNConfig.json" but not "C:\t\MyQNConfig.json". The comparison respects case, and a
        // name passed without a directory does not count.
        if (EndsWith(opened, L"\\" + wideName)) {
            ++count;
        }
    }
    return count;
}

std::string ExpectedHostVersion() {
    return "2.5.14";
}

int RunBesideExecutable(const std::string& program, const std::vector<std::string>& arguments,
                        std::chrono::seconds watchdog) {
    const std::wstring wsProgram =
        ModuleDirectory() + std::wstring(program.begin(), program.end()) + L".exe";
    // Quotes keep paths and arguments with spaces in one piece. Nothing is escaped, so an argument
    // must contain no double quote and must not end in a backslash.
    std::wstring wsCommandLine = L"\"" + wsProgram + L"\"";
    for (const std::string& argument : arguments) {
        wsCommandLine += L" \"" + std::wstring(argument.begin(), argument.end()) + L"\"";
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(wsProgram.c_str(), &wsCommandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        throw std::runtime_error("cannot start " + program);
    }
    CloseHandle(process.hThread);
    const DWORD milliseconds = static_cast<DWORD>(watchdog.count() * 1000);
    // Stands for the watchdog result: cast back to int it is -1, and it also serves as the exit
    // code of a terminated program.
    DWORD exitCode = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, milliseconds) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    } else {
        TerminateProcess(process.hProcess, exitCode);
        // TerminateProcess only starts the ending, so this waits until the process is really gone.
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

bool MakeSpecialBesideExecutable(const std::string& name, SpecialFile kind, std::string* reason) {
    // Windows has no such files; Wine maps them from the Linux side, where its own tools can
    // make them.
    const std::wstring wsPath = ModuleDirectory() + std::wstring(name.begin(), name.end());
    // The path goes between the two texts, which matters for the device node: mknod '/t/z' c 1 5.
    std::string command;
    std::string after;
    switch (kind) {
        case SpecialFile::Fifo:
            command = "mkfifo ";
            break;
        case SpecialFile::LinkToZeroDevice:
            command = "ln -s /dev/zero ";
            break;
        case SpecialFile::ZeroDeviceNode:
            command = "mknod ";
            after = " c 1 5";
            break;
        case SpecialFile::LinkToKernelLog:
            command = "ln -s /proc/kmsg ";
            break;
        case SpecialFile::LinkToProcFile:
            command = "ln -s /proc/self/status ";
            break;
    }
    // Outside Wine the status is -1, so the caller gets false and a reason ending in "gave -1".
    const int status = RunLinuxCommand(wsPath, command, after);
    if (status != 0) {
        *reason = "Linux's " + command + name + after + " gave " + std::to_string(status);
        return false;
    }
    return true;
}

SilentWriter::SilentWriter(const std::string& name) : m_handle(0) {
    // Reading too, so that opening a FIFO needs no reader on the other end.
    const std::wstring wsPath = ModuleDirectory() + std::wstring(name.begin(), name.end());
    // Full sharing lets others open, write or delete the file while this handle is held.
    HANDLE file = CreateFileW(wsPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not zero; it is mapped to 0,
    // the value that IsOpen and the destructor take as not open.
    m_handle = file == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<std::intptr_t>(file);
}

SilentWriter::~SilentWriter() {
    if (m_handle != 0) {
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    }
}

bool SilentWriter::IsOpen() const {
    return m_handle != 0;
}

std::uint64_t PeakMemoryUse() {
    PROCESS_MEMORY_COUNTERS counters = {};
    // The structure's size has to be filled in before the call. If the call fails, the zeroed
    // counters make the result 0.
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakPagefileUsage;
}

}  // namespace hostenv
