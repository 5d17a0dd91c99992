// What the first call costs a process that has just started: every sample starts a program
// anew (posix_spawn) that times its own first call and counts its page faults around it, and
// hands both back through a pipe. Nothing of the library or its peers is warm in that process
// but the page cache: code pages are mapped, relocated and touched on the way, as in a host's
// first call. The time is the program's own (UseManualTime); the faults are counters.
#include "firstcall_bench.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace firstcall {
namespace {

// Samples per repetition: each is a process start of a few milliseconds.
constexpr int kSamples = 25;

struct Sample {
    long long nanoseconds = 0;
    long minorFaults = 0;
    long majorFaults = 0;
};

// Runs the program with these arguments, its standard output a pipe; false unless it exits 0
// after writing its figures.
bool RunSample(const std::vector<std::string>& arguments, Sample* sample) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    char chunk[256];
    ssize_t nRead = 0;
    while (error == 0 && (nRead = read(fds[0], chunk, sizeof chunk)) > 0) {
        output.append(chunk, static_cast<std::size_t>(nRead));
    }
    close(fds[0]);
    int status = 0;
    if (error != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return false;
    }
    return std::sscanf(output.c_str(), "%lld %ld %ld", &sample->nanoseconds, &sample->minorFaults,
                       &sample->majorFaults) == 3;
}

void FreshFirstCall(benchmark::State& state, const std::vector<std::string>& arguments) {
    double minorFaults = 0;
    double majorFaults = 0;
    for (auto _ : state) {
        Sample sample;
        if (!RunSample(arguments, &sample)) {
            state.SkipWithError(("the first call failed in " + arguments[0]).c_str());
            return;
        }
        state.SetIterationTime(static_cast<double>(sample.nanoseconds) * 1e-9);
        minorFaults += static_cast<double>(sample.minorFaults);
        majorFaults += static_cast<double>(sample.majorFaults);
    }
    state.counters["minflt"] = benchmark::Counter(minorFaults, benchmark::Counter::kAvgIterations);
    state.counters["majflt"] = benchmark::Counter(majorFaults, benchmark::Counter::kAvgIterations);
}

// The programs beside this benchmark's executable.
std::filesystem::path ProgramPath(const char* szName) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / szName;
}

void Register(const std::string& strName, const std::vector<std::string>& arguments) {
    benchmark::RegisterBenchmark(strName.c_str(), FreshFirstCall, arguments)
        ->UseManualTime()
        ->Iterations(kSamples)
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace

void RegisterFirstCallBenchmarks(const std::filesystem::path& smallConfig,
                                 const std::filesystem::path& largeConfig) {
    const std::string strPeer = ProgramPath("firstcall_peer").string();
    for (const auto& [szSize, config] :
         {std::make_pair("20KB", &smallConfig), std::make_pair("200KB", &largeConfig)}) {
        const std::string strPair = std::string("fresh-first-call-") + szSize;
        // The host reads QNConfig.json beside itself: a copy in the file's directory.
        const std::filesystem::path host = config->parent_path() / "firstcall_host";
        std::filesystem::copy_file(ProgramPath("firstcall_host"), host,
                                   std::filesystem::copy_options::overwrite_existing);
        Register(strPair + "/ours", {host.string()});
        Register(strPair + "/peer", {strPeer, "rapidjson", "openssl-ready", config->string()});
        Register(strPair + "/peer-openssl-cold",
                 {strPeer, "rapidjson", "openssl-cold", config->string()});
        Register(strPair + "/peer-simdjson",
                 {strPeer, "simdjson", "openssl-ready", config->string()});
        Register(strPair + "/peer-simdjson-openssl-cold",
                 {strPeer, "simdjson", "openssl-cold", config->string()});
        Register(strPair + "/peer-file-read", {strPeer, "file-read", "-", config->string()});
    }
}

}  // namespace firstcall
