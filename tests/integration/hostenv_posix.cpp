/*
 * Observes openings on Linux through a script named xdg-open placed first on PATH, and file opens
 * through an inotify watch on the executable's directory. StartObserving creates the record
 * directory, the script and the watch, and the two reading functions depend on the state it sets.
 * The script runs in processes of its own and leaves one record file per call, which
 * WaitForOpenCalls polls for and parses, while CountFileOpens drains the queued events. The
 * remaining functions make, remove, hold or run files beside the executable, whose directory is
 * read from /proc/self/exe.
 */
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "integration/hostenv.h"

namespace hostenv {
namespace {

std::string g_recordDir;
int g_inotify = -1;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed open shows here too, since writing to an unopened stream leaves it failed.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// A stand-in xdg-open that records its argument count and first argument, one file per call,
// written under a temporary name and renamed so that a reader never sees half a record.
void InstallStandInOpener(const std::string& dir) {
    // One argument gives the record "1", a line feed and the address with nothing after it, so
    // line feeds inside the address survive. The file name joins the time in nanoseconds and the
    // shell's process id, which keeps simultaneous calls apart.
    std::string script =
        "#!/bin/sh\n"
        "record=\"" +
        dir +
        "/calls/$(date +%s%N).$$\"\n"
        "{ printf '%s\\n' \"$#\"; printf '%s' \"$1\"; } > \"$record.tmp\"\n"
        "mv \"$record.tmp\" \"$record\"\n";
    std::string opener = dir + "/bin/xdg-open";
    WriteFile(opener, script);
    // A newly written file is not executable, and a PATH search would pass over it.
    chmod(opener.c_str(), 0755);
    std::string path = dir + "/bin";
    // The old directories stay behind the new one, because the script itself needs date and mv.
    if (const char* old = std::getenv("PATH")) {
        path += ":" + std::string(old);
    }
    setenv("PATH", path.c_str(), 1);
}

// Returns full paths sorted by name; names begin with the time, so this is the order of the calls.
// A directory that cannot be opened gives an empty list.
std::vector<std::string> RecordFiles() {
    std::vector<std::string> names;
    std::string listing = g_recordDir + "/calls";
    if (DIR* dir = opendir(listing.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            // The length test comes first so that size() - 4 cannot wrap around on short names
            // such as ".". A record still ending in ".tmp" is left for a later poll.
            bool finished = name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") != 0;
            if (finished && name[0] != '.') {
                names.push_back(listing + "/" + name);
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        throw std::runtime_error("cannot read /proc/self/exe");
    }
    // readlink writes no terminator, so the text is built from the returned length.
    std::string text(path, static_cast<std::size_t>(length));
    return text.substr(0, text.rfind('/') + 1);
}

void WriteBesideExecutable(const std::string& name, const std::string& bytes) {
    WriteFile(ExecutableDirectory() + name, bytes);
}

void RemoveBesideExecutable(const std::string& name) {
    std::remove((ExecutableDirectory() + name).c_str());
}

void StartObserving() {
    char pattern[] = "/tmp/velmora-opener-XXXXXX";
    // mkdtemp replaces the X characters in place, which is why the pattern is a writable array and
    // serves as the name afterwards.
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    g_recordDir = pattern;
    // The records go with the process: the shared temporary directory keeps none of them.
    std::atexit([] {
        // With an error code remove_all reports failure without throwing; an exception leaving an
        // exit handler would end the process.
        std::error_code error;
        std::filesystem::remove_all(g_recordDir, error);
    });
    mkdir((g_recordDir + "/bin").c_str(), 0755);
    mkdir((g_recordDir + "/calls").c_str(), 0755);
    InstallStandInOpener(g_recordDir);

    g_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Watching the directory instead of one file also catches files created or replaced later.
    // Non-blocking mode lets CountFileOpens stop at an empty queue.
    if (g_inotify < 0 || inotify_add_watch(g_inotify, ExecutableDirectory().c_str(), IN_OPEN) < 0) {
        throw std::runtime_error("cannot watch the executable's directory");
    }
}

// Polls every 10 ms. A count of 0 returns at once with the records present, and after the timeout
// the result may be shorter than asked for.
std::vector<OpenCall> WaitForOpenCalls(std::size_t count, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> files = RecordFiles();
    while (files.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        files = RecordFiles();
    }
    std::vector<OpenCall> calls;
    for (const std::string& file : files) {
        std::string record = ReadFile(file);
        std::size_t lineEnd = record.find('\n');
        OpenCall call;
        call.address = record.substr(lineEnd + 1);
        call.exactHandOver = record.substr(0, lineEnd) == "1";
        calls.push_back(call);
    }
    return calls;
}

// Reading removes events from the queue, so the sum must outlive the call in a static variable.
int CountFileOpens(const std::string& fileName) {
    static int opens = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    ssize_t length;
    while ((length = read(g_inotify, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + length;) {
            auto* event = reinterpret_cast<inotify_event*>(at);
            // Events on the directory itself carry no name and have len 0.
            if (event->len > 0 && fileName == event->name) {
                ++opens;
            }
            // Events vary in size: len counts the name with its padding, so this lands on the next
            // header.
            at += sizeof(inotify_event) + event->len;
        }
    }
    return opens;
}

std::string ExpectedHostVersion() {
    return "2.5.14";  // of the host's package note, "2.5.14-1"
}

int RunBesideExecutable(const std::string& program, const std::vector<std::string>& arguments,
                        std::chrono::seconds watchdog) {
    std::string path = ExecutableDirectory() + program;
    // execv takes pointers to writable characters, so the arguments are copied. The copies must
    // not move once argv points into them.
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv = {&path[0]};
    for (std::string& text : texts) {
        argv.push_back(&text[0]);
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execv(path.c_str(), argv.data());
        // _exit skips the exit handlers inherited from the parent, one of which would delete the
        // record directory still in use. The parent sees 127 when the program could not be
        // executed.
        _exit(127);
    }
    if (child < 0) {
        throw std::runtime_error("cannot start " + program);
    }
    const auto deadline = std::chrono::steady_clock::now() + watchdog;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Collects the killed child, which would otherwise remain as a zombie.
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Death by a signal has no exit code and gives -1, like the watchdog.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MakeSpecialBesideExecutable(const std::string& name, SpecialFile kind, std::string* reason) {
    const std::string path = ExecutableDirectory() + name;
    int result = -1;
    switch (kind) {
        case SpecialFile::Fifo:
            result = mkfifo(path.c_str(), 0644);
            break;
        case SpecialFile::LinkToZeroDevice:
            result = symlink("/dev/zero", path.c_str());
            break;
        case SpecialFile::ZeroDeviceNode:
            result = mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 5));
            break;
        case SpecialFile::LinkToKernelLog:
            result = symlink("/proc/kmsg", path.c_str());
            break;
        case SpecialFile::LinkToProcFile:
            result = symlink("/proc/self/status", path.c_str());
            break;
    }
    // errno must be read before another call can change it. A name that already exists fails here
    // as well.
    if (result != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    return true;
}

// Opening for reading and writing lets a FIFO open on Linux without a reader; write-only and
// non-blocking it would fail. A failed open leaves -1, which IsOpen tests.
SilentWriter::SilentWriter(const std::string& name)
    : m_handle(open((ExecutableDirectory() + name).c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK)) {}

SilentWriter::~SilentWriter() {
    if (m_handle >= 0) {
        close(static_cast<int>(m_handle));
    }
}

bool SilentWriter::IsOpen() const {
    return m_handle >= 0;
}

// A high-water mark: releasing memory does not lower it.
std::uint64_t PeakMemoryUse() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

}  // namespace hostenv
