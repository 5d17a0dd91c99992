#include "signalcleanup.h"

#include <cstring>

namespace tool {
namespace {

// The signals whose default action ends the process and that a handler may catch; the
// real-time signals, which also end it by default, follow them.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

template <typename Visit>
void ForEachCleanupSignal(Visit visit) {
    for (const int signalNumber : kEndingSignals) {
        visit(signalNumber);
    }
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
        visit(signalNumber);
    }
}

}  // namespace

CleanupSignalsBlocked::CleanupSignalsBlocked() {
    sigset_t signals;
    sigemptyset(&signals);
    ForEachCleanupSignal([&signals](int signalNumber) { sigaddset(&signals, signalNumber); });
    sigprocmask(SIG_BLOCK, &signals, &m_previous);
}

CleanupSignalsBlocked::~CleanupSignalsBlocked() {
    sigprocmask(SIG_SETMASK, &m_previous, nullptr);
}

void CleanupHandler::Install(void (*handler)(int)) {
    ForEachCleanupSignal([this, handler](int signalNumber) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = handler;
        // Every other cleanup signal waits while the handler runs.
        sigemptyset(&action.sa_mask);
        ForEachCleanupSignal([&action](int other) { sigaddset(&action.sa_mask, other); });
        sigaction(signalNumber, nullptr, &m_previous[signalNumber]);
        if (m_previous[signalNumber].sa_handler != SIG_IGN) {
            sigaction(signalNumber, &action, nullptr);
        }
    });
}

void CleanupHandler::Restore() {
    ForEachCleanupSignal(
        [this](int signalNumber) { sigaction(signalNumber, &m_previous[signalNumber], nullptr); });
}

void CleanupHandler::EndWithSignal(int signalNumber) {
    if (signalNumber > 0 && signalNumber < NSIG) {
        sigaction(signalNumber, &m_previous[signalNumber], nullptr);
    }
    raise(signalNumber);
}

std::string ErrnoText(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

}  // namespace tool
