// POSIX: what a command leaves while it works (a temporary file, a private directory) goes when
// a signal ends the tool: every signal whose default action ends a process and that can be
// caught (SIGHUP of a closed terminal, SIGQUIT, SIGTERM, SIGPIPE, the real-time signals, ...).
// Each kind of cleanup installs a handler of its own over the actions before it, so that
// cleanups nest: the innermost runs first, then hands the signal on.
#ifndef VELMORA_TOOL_SIGNALCLEANUP_H
#define VELMORA_TOOL_SIGNALCLEANUP_H

#include <signal.h>

#include <string>

namespace tool {

// The cleanup signals held back for the object's lifetime, while a record that a handler reads
// changes.
class CleanupSignalsBlocked {
public:
    CleanupSignalsBlocked();
    ~CleanupSignalsBlocked();
    CleanupSignalsBlocked(const CleanupSignalsBlocked&) = delete;
    CleanupSignalsBlocked& operator=(const CleanupSignalsBlocked&) = delete;

    // The signal mask before the object blocked the signals.
    const sigset_t& Previous() const { return m_previous; }

private:
    sigset_t m_previous;
};

// One handler of the cleanup signals over the actions before it. Install and Restore with the
// signals blocked.
class CleanupHandler {
public:
    // A signal that the process ignores stays ignored.
    void Install(void (*handler)(int));
    // The actions before Install, as they were; also what a child should start with.
    void Restore();
    // For the handler: gives the signal to the action before this one and raises it again; it
    // takes effect once the handler returns (the default ends the process with the signal's
    // status). Async-signal-safe.
    void EndWithSignal(int signalNumber);

private:
    struct sigaction m_previous[NSIG] = {};
};

// The text of an errno value.
std::string ErrnoText(int error);

}  // namespace tool

#endif  // VELMORA_TOOL_SIGNALCLEANUP_H
