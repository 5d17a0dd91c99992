// Starting a program detached from the host, at a cost that does not grow with the host.
#pragma once

namespace platform {
namespace posix {

// No errno at all: the step between the host and the program ended before it could report.
constexpr int kSpawnNoReport = -1;

// Starts `szProgram` (a full path) with `argv` and `envp`, without a shell, in a session of its
// own, as a process the host never has to collect: standard streams on /dev/null, no other
// descriptor, every signal at its default and none blocked. Returns once execve has succeeded
// or failed, never waiting for the program itself: 0 when it started, else errno (or
// kSpawnNoReport). Only async-signal-safe calls run between the host and the program.
int SpawnDetached(const char* szProgram, char* const* argv, char* const* envp);

}  // namespace posix
}  // namespace platform
