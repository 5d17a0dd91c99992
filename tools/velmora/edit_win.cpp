/*
 * Keeps plain text in a file within a fresh temporary directory while an outside editor changes
 * it. Create makes both, Edit runs the editor and waits for it, ReadBack fetches the result, and
 * Keep or Remove ends the file's time here. The directory's name lives in the object and also in a
 * global under a mutex, where the console handler finds it on Ctrl-C. That global has room for one
 * directory, so one object at a time is covered.
 */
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

// TRUE ends the handling here and the tool lives on; FALSE passes the event to the next handler,
// by default the one that ends the process.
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

// Takes the handler's mutex, so the flag cannot change while a removal is under way.
void SetEditing(bool editing) {
    const std::lock_guard<std::mutex> lock(g_cleanupMutex);
    g_bEditing = editing;
}

}  // namespace

// A handle on the directory that shares no deletion: while it is held, nobody can rename the
// directory away or put another in its place.
struct PlainTextFile::Held {
    HANDLE directory = INVALID_HANDLE_VALUE;
    ~Held() {
        if (directory != INVALID_HANDLE_VALUE) {
            CloseHandle(directory);
        }
    }
};

PlainTextFile::PlainTextFile() = default;

// After Keep or Remove the directory's name is empty and this does nothing. A failure has nobody
// to go to here.
PlainTextFile::~PlainTextFile() {
    std::string strIgnored;
    Remove(&strIgnored);
}

bool PlainTextFile::Create(const std::string& name, const std::string& content,
                           std::string* error) {
    std::string strIgnored;
    Remove(&strIgnored);
    wchar_t wsTemporary[MAX_PATH + 1];
    const DWORD nLength = GetTempPathW(MAX_PATH + 1, wsTemporary);
    // On success the length leaves out the terminator; a larger value is the size needed, and the
    // buffer then holds no usable path.
    if (nLength == 0 || nLength > MAX_PATH) {
        *error = "the user's temporary directory cannot be found (error " +
                 std::to_string(GetLastError()) + ")";
        return false;
    }
    std::random_device randomDevice;
    // CreateDirectoryW fails on a name that exists, so success means the directory is new. Drawing
    // 1234567 gives velmora-edit-234567; if that is taken, another number is drawn, while any
    // other error ends the search.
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
        // Recorded before the handler is registered and before any text is written.
        const std::lock_guard<std::mutex> lock(g_cleanupMutex);
        g_wsDirectory = Utf8ToWide(m_directory);
    }
    SetConsoleCtrlHandler(RemovePlainText, TRUE);
    m_held.reset(new Held);
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS.
    m_held->directory = CreateFileW(Utf8ToWide(m_directory).c_str(), FILE_LIST_DIRECTORY,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    m_name = name;
    m_path = m_directory + "\\" + name;
    // _O_EXCL refuses a file that is already there, and _O_BINARY keeps line ends from being
    // translated.
    const int descriptor = _wopen(PathOf(m_path).c_str(),
                                  _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        *error = m_path + ": cannot be written: " + std::strerror(errno);
        Remove(&strIgnored);
        return false;
    }
    std::string strReason;
    const bool bWritten = WriteToDescriptor(descriptor, content.data(), content.size(), &strReason);
    // The descriptor is closed whether or not the write succeeded, but a close error counts only
    // after a good write, so the first reason is the one reported.
    if (_close(descriptor) != 0 && bWritten) {
        strReason = std::strerror(errno);
    } else if (bWritten) {
        return true;
    }
    *error = m_path + ": cannot be written: " + strReason;
    Remove(&strIgnored);
    return false;
}

bool PlainTextFile::Edit(const std::string& editor, std::string* error) {
    // A Windows program splits its own command line; a path holds no quotation mark.
    std::wstring wsCommandLine = Utf8ToWide(editor + " \"" + m_path + "\"");
    STARTUPINFOW startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    // Set before the editor starts, so that no Ctrl-C meant for it can delete the text it is
    // opening.
    SetEditing(true);
    // With no program name given, the first word of the command line is the program, so editor may
    // carry options: "edit -w" becomes edit -w "path". CreateProcessW may write into the command
    // line, hence the mutable buffer.
    if (!CreateProcessW(nullptr, &wsCommandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        // Read first, since the locking in SetEditing could overwrite it.
        const DWORD nError = GetLastError();
        SetEditing(false);
        *error = "the editor \"" + editor + "\" could not be started (error " +
                 std::to_string(nError) + "; set VISUAL or EDITOR to one that can)";
        return false;
    }
    // Waits for the started process alone, so the editor command must keep running until the
    // editing is done.
    WaitForSingleObject(process.hProcess, INFINITE);
    // Stays a failure if the exit code cannot be read.
    DWORD nExit = 1;
    GetExitCodeProcess(process.hProcess, &nExit);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    SetEditing(false);
    // Backup and swap files may hold the plain text too, so they go even when the editor failed.
    RemoveLeftovers();
    if (nExit != 0) {
        *error = "the editor \"" + editor + "\" failed with status " + std::to_string(nExit);
        return false;
    }
    return true;
}

bool PlainTextFile::ReadBack(std::string* content, std::string* error) {
    const std::string strProblem = ReadRegularFile(m_path, kMaxInputSize, content);
    if (!strProblem.empty()) {
        *error = m_path + ": " + strProblem;
        return false;
    }
    return true;
}

void PlainTextFile::RemoveLeftovers() {
    std::error_code ec;
    for (fs::directory_iterator entry(PathOf(m_directory), ec), end; !ec && entry != end;
         entry.increment(ec)) {
        if (entry->path() != PathOf(m_path)) {
            // An error of its own for each entry: one that cannot be deleted does not stop the
            // walk.
            std::error_code ecEntry;
            fs::remove_all(entry->path(), ecEntry);
        }
    }
}

// No longer anything for Ctrl-C to remove.
void PlainTextFile::Forget() {
    {
        // Emptied first, so that a handler still waiting for the mutex finds nothing to delete.
        const std::lock_guard<std::mutex> lock(g_cleanupMutex);
        g_wsDirectory.clear();
    }
    SetConsoleCtrlHandler(RemovePlainText, FALSE);
    m_held.reset();
    m_directory.clear();
    m_name.clear();
    m_path.clear();
}

std::string PlainTextFile::Keep() {
    // Copied before Forget clears it.
    const std::string strPath = m_path;
    RemoveLeftovers();
    Forget();
    return strPath;
}

bool PlainTextFile::Remove(std::string* error) {
    if (m_directory.empty()) {
        return true;
    }
    const std::string strDirectory = m_directory;
    // Forget closes the held handle, which would otherwise block the directory's deletion. It also
    // clears the name, hence the copy above, and a later Remove returns true without trying again.
    Forget();
    std::error_code ec;
    fs::remove_all(PathOf(strDirectory), ec);
    std::error_code ecExists;
    if (ec || fs::exists(PathOf(strDirectory), ecExists)) {
        *error = strDirectory + ": the private directory of the plain text cannot be removed (" +
                 (ec ? ec.message() : std::string("it is not empty")) +
                 "): something still writes into it; remove it once that has stopped";
        return false;
    }
    return true;
}

std::string DefaultEditor() {
    return "notepad";
}

// _isatty answers yes for any character device, with a nonzero value that need not be 1.
bool StandardInputIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

}  // namespace tool
