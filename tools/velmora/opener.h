// Handing an address to the desktop's opener as the library does, and learning what became of
// it where the platform tells.
#ifndef VELMORA_TOOL_OPENER_H
#define VELMORA_TOOL_OPENER_H

#include <string>

namespace tool {

struct OpenerResult {
    enum class State {
        NotStarted,  // the opener could not be started
        Started,     // started; what became of the address is not known
        Succeeded,   // the opener ended reporting success
        Failed,      // the opener ended reporting a failure
    };
    State state;
    std::string reason;  // but for Succeeded: why, or what is known, in words
};

// Starts the opener with the address as one argument, without a shell. On POSIX, waits a few
// seconds for its exit status; the library's shell call itself never waits.
OpenerResult HandToOpener(const std::string& address);

// Why the opener could not be started, from the Windows error code that tells it, with the
// code: the same words on every platform.
std::string StartFailureReason(unsigned long windowsError);

}  // namespace tool

#endif  // VELMORA_TOOL_OPENER_H
