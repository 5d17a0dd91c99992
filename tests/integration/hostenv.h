// What the integration tests need from the machine they run on: the directory of their own
// executable, and a view of what the library hands to the operating system. Each platform
// observes at its own boundary: on POSIX a stand-in opener first on PATH, on Windows stand-ins
// placed in the loaded DLL's import table. Nothing in the library knows about them.
#ifndef VELMORA_TESTS_INTEGRATION_HOSTENV_H
#define VELMORA_TESTS_INTEGRATION_HOSTENV_H

#include <chrono>
#include <cstddef>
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
// Call once, before the first call into the library.
void StartObserving();

// Waits until at least `count` openings were recorded, at most `timeout`; returns all so far.
std::vector<OpenCall> WaitForOpenCalls(std::size_t count, std::chrono::milliseconds timeout);

// How many times the library opened a file whose name ends in `fileName` since StartObserving.
int CountFileOpens(const std::string& fileName);

// The product version that the test executable's version resource or package note gives (three
// numbers).
std::string ExpectedHostVersion();

}  // namespace hostenv

#endif  // VELMORA_TESTS_INTEGRATION_HOSTENV_H
