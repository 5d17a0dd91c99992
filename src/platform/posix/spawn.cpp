// Starting a program detached from the host without copying the host.
//
// A fork copies the host's page tables, so its cost grows with the host: a host with 1 GiB of
// touched heap pays about 0.15 s for the two forks a detached start needs. Here nothing of the
// host is copied. The calling thread starts a short-lived middle process with
// clone(CLONE_VM | CLONE_VFORK): it runs in the host's memory, on a stack of its own, while the
// calling thread waits for it to exit. The middle process makes a session of its own and starts
// the program with posix_spawn, which is itself such a step in glibc and returns only once
// execve has succeeded or failed, with the errno of a failure. The middle process writes that
// result into a pipe and exits; the calling thread collects it and reads the result. The
// program, orphaned at once, belongs to init (or the nearest subreaper): the host never has a
// child of ours left to collect, whether it ignores SIGCHLD or not.
//
// Why a middle process rather than one posix_spawn: a program the host starts is the host's
// child, and a host that never collects it keeps a zombie. The middle process also makes the
// session, so that the program is not its leader and cannot take a terminal by opening one.
// Why posix_spawn in it: its attributes put every signal back to its default action and empty
// the mask just before execve, and its file actions put /dev/null on the standard streams and
// close every other descriptor, all inside its own child, out of rules the calling thread
// prepared beforehand (preparing them allocates; nothing is allocated after the clone).
//
// The middle process shares the host's memory while the host's other threads run on. So it
// calls only setsid, posix_spawn and write, none of which takes a lock or touches the heap
// (posix_spawn maps its child's stack and unmaps it again); it writes to no memory of the host
// but its own stack and the waiting thread's errno and cancellation state (posix_spawn holds
// cancellation off around its own clone and puts it back); it starts with every signal blocked, so
// that no handler of the host runs in it (only glibc's own two signals stay open, whose
// handlers ignore what the process did not send itself), and posix_spawn's child blocks them
// all until it has reset them. It ends by returning, so that clone's own stub calls
// exit, past any hook a sanitizer has put on _exit. Its stack has an inaccessible page below
// it: an overflow faults instead of writing over the host's memory.
//
// The result travels through a pipe rather than through the shared memory, so that it arrives
// as well where a tool runs vfork-style steps as forks (valgrind does). posix_spawn's own report
// of a failed execve does travel through memory its child shares, so under such a tool a
// program that could not be started counts as started.

#include "platform/posix/spawn.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace platform {
namespace posix {
namespace {

// Far more than setsid and posix_spawn take, under any sanitizer; only the pages used are
// ever backed by memory.
constexpr std::size_t kMiddleStackBytes = 256 * 1024;

// How the program starts: its signals and its descriptors.
class StartRules {
public:
    StartRules() { m_nError = Prepare(); }
    ~StartRules() {
        if (m_hasActions) {
            posix_spawn_file_actions_destroy(&m_actions);
        }
        if (m_hasAttributes) {
            posix_spawnattr_destroy(&m_attributes);
        }
    }
    StartRules(const StartRules&) = delete;
    StartRules& operator=(const StartRules&) = delete;

    // 0 when the rules are ready, else errno.
    int Error() const { return m_nError; }
    const posix_spawn_file_actions_t* Actions() const { return &m_actions; }
    const posix_spawnattr_t* Attributes() const { return &m_attributes; }

private:
    int Prepare() {
        int nError = posix_spawnattr_init(&m_attributes);
        m_hasAttributes = nError == 0;
        // Every signal back to its default, glibc's own two among them: sigfillset leaves
        // those out, and posix_spawn would then leave them ignored in the program.
        sigset_t signalsEvery;
        std::memset(&signalsEvery, 0xFF, sizeof signalsEvery);
        sigset_t signalsNone;
        sigemptyset(&signalsNone);
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#if defined(__APPLE__)
        flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;  // no closefrom action there
#endif
        if (nError == 0) {
            nError = posix_spawnattr_setflags(&m_attributes, flags);
        }
        if (nError == 0) {
            nError = posix_spawnattr_setsigdefault(&m_attributes, &signalsEvery);
        }
        if (nError == 0) {
            nError = posix_spawnattr_setsigmask(&m_attributes, &signalsNone);
        }
        if (nError == 0) {
            nError = posix_spawn_file_actions_init(&m_actions);
            m_hasActions = nError == 0;
        }
        // Whatever the host left on 0, 1 and 2 (its own streams, or the report pipe of a host
        // that closed them), the program gets /dev/null; these act in the program's process
        // only.
        if (nError == 0) {
            nError = posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDWR, 0);
        }
        for (int nStream = 1; nStream < 3 && nError == 0; ++nStream) {
            nError = posix_spawn_file_actions_adddup2(&m_actions, 0, nStream);
        }
#if !defined(__APPLE__)
        if (nError == 0) {
            nError = posix_spawn_file_actions_addclosefrom_np(&m_actions, 3);
        }
#endif
        return nError;
    }

    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
    bool m_hasActions = false;
    bool m_hasAttributes = false;
    int m_nError = 0;
};

// The middle process's stack, above a guard page.
class MiddleStack {
public:
    MiddleStack() {
        m_nGuardBytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* pMapping = mmap(nullptr, m_nGuardBytes + kMiddleStackBytes, PROT_NONE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (pMapping == MAP_FAILED) {
            m_nError = errno;
            return;
        }
        m_pMapping = static_cast<char*>(pMapping);
        if (mprotect(m_pMapping + m_nGuardBytes, kMiddleStackBytes, PROT_READ | PROT_WRITE) != 0) {
            m_nError = errno;
        }
    }
    ~MiddleStack() {
        if (m_pMapping != nullptr) {
            munmap(m_pMapping, m_nGuardBytes + kMiddleStackBytes);
        }
    }
    MiddleStack(const MiddleStack&) = delete;
    MiddleStack& operator=(const MiddleStack&) = delete;

    // 0 when the stack is ready, else errno.
    int Error() const { return m_nError; }
    // The stack grows down from its end on every processor the library builds for.
    void* Top() const { return m_pMapping + m_nGuardBytes + kMiddleStackBytes; }

private:
    char* m_pMapping = nullptr;
    std::size_t m_nGuardBytes = 0;
    int m_nError = 0;
};

// What the middle process reads, in the waiting thread's frame.
struct MiddleStep {
    const char* szProgram;
    char* const* argv;
    char* const* envp;
    const StartRules* rules;
    int nReport;  // the pipe's writing end
};

// The middle process: a session of its own, the program started in it, the result reported.
int RunMiddleStep(void* pStep) {
    const MiddleStep& step = *static_cast<const MiddleStep*>(pStep);
    int nError = 0;
    if (setsid() < 0) {
        nError = errno;
    } else {
        pid_t pidProgram = 0;
        nError = posix_spawn(&pidProgram, step.szProgram, step.rules->Actions(),
                             step.rules->Attributes(), step.argv, step.envp);
    }
    // One word into an empty pipe, with every signal blocked: written whole or not at all.
    const ssize_t nWritten = write(step.nReport, &nError, sizeof nError);
    static_cast<void>(nWritten);
    return 0;
}

// Starts the middle process and waits for it to exit. Its pid, or -1 with errno.
pid_t RunMiddleProcess(MiddleStep* step, void* pStackTop) {
#if defined(__linux__)
    return clone(RunMiddleStep, pStackTop, CLONE_VM | CLONE_VFORK | SIGCHLD, step);
#else
    // vfork: the child borrows the waiting thread's stack below its frame.
    static_cast<void>(pStackTop);
    const pid_t pidMiddle = vfork();
    if (pidMiddle == 0) {
        _exit(RunMiddleStep(step));
    }
    return pidMiddle;
#endif
}

}  // namespace

int SpawnDetached(const char* szProgram, char* const* argv, char* const* envp) {
    const StartRules rules;
    if (rules.Error() != 0) {
        return rules.Error();
    }
    const MiddleStack stack;
    if (stack.Error() != 0) {
        return stack.Error();
    }
    // Close-on-exec, so that no program another thread starts meanwhile holds it open; and
    // non-blocking, since it is read only after the middle process has exited, when its report
    // is in the pipe or never will be.
    int report[2];
#if defined(__APPLE__)
    // No pipe2 there: the flags follow at once, which only another thread's fork can race.
    if (pipe(report) != 0) {
        return errno;
    }
    for (const int nDescriptor : report) {
        fcntl(nDescriptor, F_SETFD, FD_CLOEXEC);
        fcntl(nDescriptor, F_SETFL, O_NONBLOCK);
    }
#else
    if (pipe2(report, O_CLOEXEC | O_NONBLOCK) != 0) {
        return errno;
    }
#endif
    MiddleStep step = {szProgram, argv, envp, &rules, report[1]};

    sigset_t signalsAll;
    sigset_t signalsBefore;
    sigfillset(&signalsAll);
    pthread_sigmask(SIG_SETMASK, &signalsAll, &signalsBefore);
    const pid_t pidMiddle = RunMiddleProcess(&step, stack.Top());
    const int nStartError = errno;
    pthread_sigmask(SIG_SETMASK, &signalsBefore, nullptr);
    close(report[1]);
    if (pidMiddle < 0) {
        close(report[0]);
        return nStartError;
    }
    // A host that ignores SIGCHLD, or reaps every child itself, leaves ECHILD here; the middle
    // process has exited all the same.
    while (waitpid(pidMiddle, nullptr, 0) < 0 && errno == EINTR) {
    }
    int nError = kSpawnNoReport;
    const ssize_t nRead = read(report[0], &nError, sizeof nError);
    close(report[0]);
    return nRead == static_cast<ssize_t>(sizeof nError) ? nError : kSpawnNoReport;
}

}  // namespace posix
}  // namespace platform
