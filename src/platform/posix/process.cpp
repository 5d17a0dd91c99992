// Processes on Linux: a snapshot read from /proc, and termination through a handle that pins
// the process it was opened for, with the results and last-error codes Windows gives.
#include "platform/posix/handles.h"
#include "platform/posix/internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace posix {
namespace {

constexpr DWORD kErrorBadLength = 24;  // ERROR_BAD_LENGTH: an entry record of the wrong size
constexpr DWORD kIdleProcessId = 0;

struct ProcessRecord {
    DWORD id;
    DWORD parentId;
    DWORD threads;
    std::wstring wsExeFile;
};

// Up to `limit` bytes of a file under /proc, with plain calls: a stream would throw when the
// process ends while it is read. False when the file cannot be read (the process has ended).
bool ReadProcFile(const std::string& strPath, std::size_t limit, std::string* content) {
    const int descriptor = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    content->clear();
    char buffer[4096];
    bool bRead = true;
    while (content->size() < limit) {
        const ssize_t count =
            read(descriptor, buffer, std::min(sizeof buffer, limit - content->size()));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            bRead = count == 0;
            break;
        }
        content->append(buffer, std::size_t(count));
    }
    close(descriptor);
    return bRead;
}

std::string BaseName(const std::string& strPath) {
    return strPath.substr(strPath.find_last_of('/') + 1);
}

// The file name of the process's executable image, as Windows reports it: no folder. The
// image's link is readable for our own processes. For others (and kernel threads) the kernel's
// command name stands in, which it cuts to 15 bytes; a longer name is taken from the start of
// the command line when that begins with the command name.
std::string ExecutableName(const std::string& strProcDir, const std::string& strCommand) {
    std::string strTarget(PATH_MAX, '\0');
    const ssize_t length = readlink((strProcDir + "/exe").c_str(), &strTarget[0], strTarget.size());
    if (length > 0 && std::size_t(length) < strTarget.size()) {
        strTarget.resize(std::size_t(length));
        static const std::string kDeleted = " (deleted)";
        if (strTarget.size() > kDeleted.size() &&
            strTarget.compare(strTarget.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
            strTarget.resize(strTarget.size() - kDeleted.size());
        }
        return BaseName(strTarget);
    }
    constexpr std::size_t kLongestCommand = 15;
    std::string strCommandLine;
    if (strCommand.size() == kLongestCommand &&
        ReadProcFile(strProcDir + "/cmdline", PATH_MAX, &strCommandLine)) {
        std::string strFirst = BaseName(strCommandLine.substr(0, strCommandLine.find('\0')));
        if (strFirst.compare(0, kLongestCommand, strCommand) == 0) {
            return strFirst;
        }
    }
    return strCommand;
}

// The fields of a line that are separated by spaces.
std::vector<std::string> SplitFields(const std::string& strLine) {
    std::vector<std::string> fields;
    std::string::size_type start = strLine.find_first_not_of(" \n");
    while (start != std::string::npos) {
        const std::string::size_type end = strLine.find_first_of(" \n", start);
        fields.push_back(strLine.substr(start, end - start));
        start = strLine.find_first_not_of(" \n", end);
    }
    return fields;
}

// A field that is a decimal number.
bool ParseNumber(const std::string& strField, unsigned long* value) {
    if (strField.empty() || strField[0] < '0' || strField[0] > '9') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    *value = std::strtoul(strField.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// The record of one live process, from /proc/<id>/stat; false for a process that has ended
// meanwhile or is a zombie (ended, not yet collected by its parent: Windows lists neither).
bool ReadProcessRecord(DWORD id, ProcessRecord* record) {
    const std::string strProcDir = "/proc/" + std::to_string(id);
    constexpr std::size_t kLongestStat = 4096;
    std::string strStat;
    if (!ReadProcFile(strProcDir + "/stat", kLongestStat, &strStat)) {
        return false;
    }
    // "<id> (<command>) <state> <parent> ...": the command may itself hold parentheses.
    const std::string::size_type open = strStat.find('(');
    const std::string::size_type close = strStat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    // After the command: the state (the line's 3rd field), the parent (4th) and, 17 fields on,
    // num_threads (20th).
    const std::vector<std::string> fields = SplitFields(strStat.substr(close + 1));
    constexpr std::size_t kState = 0;
    constexpr std::size_t kParent = 1;
    constexpr std::size_t kThreads = 17;
    unsigned long parentId = 0;
    unsigned long threads = 0;
    if (fields.size() <= kThreads || !ParseNumber(fields[kParent], &parentId) ||
        !ParseNumber(fields[kThreads], &threads) || fields[kState] == "Z" ||
        fields[kState] == "X") {
        return false;
    }
    const std::string strCommand = strStat.substr(open + 1, close - open - 1);
    record->id = id;
    record->parentId = static_cast<DWORD>(parentId);
    record->threads = static_cast<DWORD>(threads);
    // A file name: bytes that are not UTF-8 come through as the listing of its folder gives them.
    record->wsExeFile = Utf8ToPath(ExecutableName(strProcDir, strCommand));
    record->wsExeFile.resize(std::min<std::size_t>(record->wsExeFile.size(), MAX_PATH - 1));
    return true;
}

// The processes as they stood when the snapshot was taken, in process id order, headed by
// the idle process (id 0) as on Windows.
class SnapshotHandle : public HandleObject {
public:
    explicit SnapshotHandle(std::vector<ProcessRecord> records) : m_records(std::move(records)) {}

    // Fills the entry at the position and moves past it; false after the last one.
    bool Fill(std::size_t position, PROCESSENTRY32W* entry) {
        if (position >= m_records.size()) {
            SetLastError(ERROR_NO_MORE_FILES);
            return false;
        }
        const ProcessRecord& record = m_records[position];
        const DWORD size = entry->dwSize;
        std::memset(entry, 0, sizeof *entry);
        entry->dwSize = size;
        entry->th32ProcessID = record.id;
        entry->th32ParentProcessID = record.parentId;
        entry->cntThreads = record.threads;
        record.wsExeFile.copy(entry->szExeFile, record.wsExeFile.size());
        m_next = position + 1;
        return true;
    }
    std::size_t Next() const { return m_next; }

private:
    std::vector<ProcessRecord> m_records;
    std::size_t m_next = 0;
};

// A process opened for termination. Where the kernel offers process descriptors the handle
// holds one, so that a signal can never reach a later process that reuses the id.
class ProcessHandle : public HandleObject {
public:
    ProcessHandle(pid_t id, int descriptor) : m_id(id), m_descriptor(descriptor) {}
    ~ProcessHandle() override {
        if (m_descriptor >= 0) {
            close(m_descriptor);
        }
    }
    // 0, or the errno value of the failed sending.
    int Signal(int signalNumber) const {
#ifdef SYS_pidfd_send_signal
        if (m_descriptor >= 0) {
            return syscall(SYS_pidfd_send_signal, m_descriptor, signalNumber, nullptr, 0) == 0
                       ? 0
                       : errno;
        }
#endif
        return kill(m_id, signalNumber) == 0 ? 0 : errno;
    }

private:
    pid_t m_id;
    int m_descriptor;
};

// A descriptor for the process, or -1 where the kernel has none (the id is used then).
int OpenProcessDescriptor(pid_t id) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, id, 0));
#else
    (void)id;
    errno = ENOSYS;
    return -1;
#endif
}

BOOL FillEntry(HANDLE snapshot, PROCESSENTRY32W* entry, bool bFirst) {
    auto* handle = LookupHandleAs<SnapshotHandle>(snapshot);
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (entry == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (entry->dwSize < sizeof *entry) {
        SetLastError(kErrorBadLength);
        return FALSE;
    }
    return handle->Fill(bFirst ? 0 : handle->Next(), entry) ? TRUE : FALSE;
}

}  // namespace
}  // namespace posix
}  // namespace platform

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
    using platform::posix::ProcessRecord;
    // Only the process list is provided; threads, modules and heaps are not.
    if ((flags & TH32CS_SNAPPROCESS) == 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        platform::posix::SetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<DWORD> ids;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(entry->d_name, &end, 10);
        if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9' && *end == '\0' && id <= INT_MAX) {
            ids.push_back(static_cast<DWORD>(id));
        }
    }
    closedir(proc);
    std::sort(ids.begin(), ids.end());

    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    std::vector<ProcessRecord> records;
    records.reserve(ids.size() + 1);
    // Windows' idle process has one thread per processor.
    records.push_back({platform::posix::kIdleProcessId, 0,
                       static_cast<DWORD>(processors > 0 ? processors : 1), L"[System Process]"});
    for (DWORD id : ids) {
        ProcessRecord record;
        if (platform::posix::ReadProcessRecord(id, &record)) {
            records.push_back(std::move(record));
        }
    }
    return new platform::posix::SnapshotHandle(std::move(records));
}

BOOL Process32FirstW(HANDLE snapshot, PROCESSENTRY32W* entry) {
    return platform::posix::FillEntry(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, PROCESSENTRY32W* entry) {
    return platform::posix::FillEntry(snapshot, entry, false);
}

HANDLE OpenProcess(DWORD access, BOOL, DWORD processId) {
    // Termination is the one right provided.
    if (access != PROCESS_TERMINATE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // Id 0 is the idle process. kill() would read 0 and negative ids as process groups, so
    // they must never reach it.
    if (processId == platform::posix::kIdleProcessId || processId > INT_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const pid_t id = static_cast<pid_t>(processId);
    const int descriptor = platform::posix::OpenProcessDescriptor(id);
    if (descriptor < 0 && errno != ENOSYS) {
        platform::posix::SetLastErrorFromErrno(errno);
        return nullptr;
    }
    auto* handle = new platform::posix::ProcessHandle(id, descriptor);
    // Signal 0 asks only whether we may signal the process: EPERM for another user's process.
    const int error = handle->Signal(0);
    if (error != 0) {
        delete handle;
        platform::posix::SetLastErrorFromErrno(error);
        return nullptr;
    }
    return handle;
}

BOOL TerminateProcess(HANDLE process, UINT) {
    // A process ended by a signal reports the signal, not an exit code, so the code is unused.
    if (process == GetCurrentProcess()) {
        return kill(getpid(), SIGKILL) == 0 ? TRUE : FALSE;
    }
    auto* handle = platform::posix::LookupHandleAs<platform::posix::ProcessHandle>(process);
    if (handle == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const int error = handle->Signal(SIGKILL);
    if (error != 0) {
        // Windows refuses to terminate a process that has already ended with access denied.
        platform::posix::SetLastErrorFromErrno(error == ESRCH ? EACCES : error);
        return FALSE;
    }
    return TRUE;
}
