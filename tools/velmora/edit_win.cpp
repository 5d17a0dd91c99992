#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

#include "edit.h"
#include "files.h"
#include "public/textconversion.h"

namespace tool {
namespace fs = std::filesystem;

namespace {

// What Ctrl-C and Ctrl-Break remove; the console runs the handler on a thread of its own.
std::mutex g_cleanupMutex;
std::wstring g_wsDirectory;
bool g_bEditing = false;

BOOL WINAPI RemovePlainText(DWORD) {
    const std::lock_guard<std::mutex> lock(g_cleanupMutex);
    if (g_bEditing) {
        // The editor shares the console and decides what its Ctrl-C means.
        return TRUE;
    }
    if (!g_wsDirectory.empty()) {
        std::error_code ec;
        fs::remove_all(fs::path(g_wsDirectory), ec);
        g_wsDirectory.clear();
    }
    return FALSE;
}

void SetEditing(bool editing) {
    const std::lock_guard<std::mutex> lock(g_cleanupMutex);
    g_bEditing = editing;
}

}  // namespace

PlainTextFile::~PlainTextFile() {
    Remove();
}

bool PlainTextFile::Create(const std::string& name, const std::string& content,
                           std::string* error) {
    Remove();
    wchar_t wsTemporary[MAX_PATH + 1];
    const DWORD nLength = GetTempPathW(MAX_PATH + 1, wsTemporary);
    if (nLength == 0 || nLength > MAX_PATH) {
        *error = "the user's temporary directory cannot be found (error " +
                 std::to_string(GetLastError()) + ")";
        return false;
    }
    std::random_device randomDevice;
    for (;;) {
        const std::wstring wsCandidate = std::wstring(wsTemporary) + L"velmora-edit-" +
                                         std::to_wstring(randomDevice() % 1000000);
        if (CreateDirectoryW(wsCandidate.c_str(), nullptr)) {
            m_directory = WideToUtf8(wsCandidate);
            break;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            *error = "no private temporary directory in " + WideToUtf8(wsTemporary) + " (error " +
                     std::to_string(GetLastError()) + ")";
            return false;
        }
    }
    {
        const std::lock_guard<std::mutex> lock(g_cleanupMutex);
        g_wsDirectory = Utf8ToWide(m_directory);
    }
    SetConsoleCtrlHandler(RemovePlainText, TRUE);
    m_path = m_directory + "\\" + name;
    const int descriptor = _wopen(PathOf(m_path).c_str(),
                                  _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        *error = m_path + ": cannot be written: " + std::strerror(errno);
        Remove();
        return false;
    }
    std::string strReason;
    const bool bWritten = WriteToDescriptor(descriptor, content.data(), content.size(), &strReason);
    if (_close(descriptor) != 0 && bWritten) {
        strReason = std::strerror(errno);
    } else if (bWritten) {
        return true;
    }
    *error = m_path + ": cannot be written: " + strReason;
    Remove();
    return false;
}

bool PlainTextFile::Edit(const std::string& editor, std::string* error) {
    // A Windows program splits its own command line; a path holds no quotation mark.
    std::wstring wsCommandLine = Utf8ToWide(editor + " \"" + m_path + "\"");
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    SetEditing(true);
    if (!CreateProcessW(nullptr, &wsCommandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        const DWORD nError = GetLastError();
        SetEditing(false);
        *error = "the editor \"" + editor + "\" could not be started (error " +
                 std::to_string(nError) + "; set VISUAL or EDITOR to one that can)";
        return false;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD nExit = 1;
    GetExitCodeProcess(process.hProcess, &nExit);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    SetEditing(false);
    RemoveLeftovers();
    if (nExit != 0) {
        *error = "the editor \"" + editor + "\" failed with status " + std::to_string(nExit);
        return false;
    }
    return true;
}

void PlainTextFile::Remove() {
    if (m_directory.empty()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(g_cleanupMutex);
        g_wsDirectory.clear();
    }
    SetConsoleCtrlHandler(RemovePlainText, FALSE);
    std::error_code ec;
    fs::remove_all(PathOf(m_directory), ec);
    m_directory.clear();
    m_path.clear();
}

std::string DefaultEditor() {
    return "notepad";
}

bool StandardInputIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

}  // namespace tool
