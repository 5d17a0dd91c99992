#include "signalcleanup.h"

#include <cstring>

namespace tool {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM};

}  // namespace

CleanupSignalsBlocked::CleanupSignalsBlocked() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signalNumber : kCleanupSignals) {
        sigaddset(&signals, signalNumber);
    }
    sigprocmask(SIG_BLOCK, &signals, &m_previous);
}

CleanupSignalsBlocked::~CleanupSignalsBlocked() {
    sigprocmask(SIG_SETMASK, &m_previous, nullptr);
}

void CleanupHandler::Install(void (*handler)(int)) {
    for (int i = 0; i < 2; ++i) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(kCleanupSignals[i], nullptr, &m_previous[i]);
        if (m_previous[i].sa_handler != SIG_IGN) {
            sigaction(kCleanupSignals[i], &action, nullptr);
        }
    }
}

void CleanupHandler::Restore() {
    for (int i = 0; i < 2; ++i) {
        sigaction(kCleanupSignals[i], &m_previous[i], nullptr);
    }
}

void CleanupHandler::EndWithSignal(int signalNumber) {
    sigaction(signalNumber, &m_previous[signalNumber == kCleanupSignals[0] ? 0 : 1], nullptr);
    raise(signalNumber);
}

std::string ErrnoText(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

}  // namespace tool
