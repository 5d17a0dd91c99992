// What the integration tests need from the machine they run on: the directory of their own
// executable, and a view of what the library hands to the operating system. Each platform
// observes at its own boundary: on POSIX a stand-in opener first on PATH, on Windows stand-ins
// placed in the loaded DLL's import table. Nothing in the library knows about them.
#ifndef VELMORA_TESTS_INTEGRATION_HOSTENV_H
#define VELMORA_TESTS_INTEGRATION_HOSTENV_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostenv {

// One hand-over of an address to the operating system's opener.
struct OpenCall {
    std::string address;  // UTF-8
    // The address came as the opener's one argument (POSIX), or ShellExecuteW was called with no
    // owner window, the verb "Open", empty parameters and directory, and show command 0 (Windows).
    bool exactHandOver = false;
};

// The directory of the running test executable, with a trailing separator.
std::string ExecutableDirectory();

// Writes or removes a file beside the running test executable.
void WriteBesideExecutable(const std::string& name, const std::string& bytes);
void RemoveBesideExecutable(const std::string& name);

// Starts recording what reaches the opener and how often the library opens a file by name.
// Call once, before the first call into the library. Where the library is linked into the
// executable itself (no shared library is loaded), the executable's own calls are observed.
void StartObserving();

// Waits until at least `count` openings were recorded, at most `timeout`; returns all so far.
std::vector<OpenCall> WaitForOpenCalls(std::size_t count, std::chrono::milliseconds timeout);

// How many times the library opened a file whose name ends in `fileName` since StartObserving.
int CountFileOpens(const std::string& fileName);

// The product version that the test executable's version resource or package note gives (three
// numbers).
std::string ExpectedHostVersion();

// Runs `program`, an executable beside the running test executable named without the
// platform's suffix (.exe), with `arguments` and waits for
// its end. The watchdog is a safety net only: a program still running then is ended, and the
// result is -1; otherwise the result is its exit code.
int RunBesideExecutable(const std::string& program, const std::vector<std::string>& arguments,
                        std::chrono::seconds watchdog);

// Files that are no regular files, made beside the running test executable. Under Wine they
// are made by Linux's own tools on the Linux path of the executable's directory.
enum class SpecialFile {
    Fifo,              // a named pipe
    LinkToZeroDevice,  // a symbolic link to /dev/zero
    ZeroDeviceNode,    // a character device node with the numbers of /dev/zero
    LinkToKernelLog,   // a symbolic link to /proc/kmsg
    LinkToProcFile,    // a symbolic link to /proc/self/status
};

// Makes the file; false, with the reason, where this machine does not allow it.
bool MakeSpecialBesideExecutable(const std::string& name, SpecialFile kind, std::string* reason);

// Holds a file beside the running test executable open for writing and never writes: a reader
// of a FIFO then waits for data instead of meeting its end.
class SilentWriter {
public:
    explicit SilentWriter(const std::string& name);
    ~SilentWriter();
    SilentWriter(const SilentWriter&) = delete;
    SilentWriter& operator=(const SilentWriter&) = delete;
    bool IsOpen() const;

private:
    std::intptr_t m_handle;
};

// The most memory this process has used so far, in bytes: its peak resident set on POSIX, its
// peak committed private memory on Windows.
std::uint64_t PeakMemoryUse();

}  // namespace hostenv

#endif  // VELMORA_TESTS_INTEGRATION_HOSTENV_H
