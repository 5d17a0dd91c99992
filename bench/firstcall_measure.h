// What a fresh process measures of its first call, for the benchmark that started it: the wall
// time (CLOCK_MONOTONIC) and the page faults (getrusage) around the call, written to stdout as
// "<nanoseconds> <minor faults> <major faults>".
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <cstdio>

namespace firstcall {

// Runs call() once, timed, then check(), untimed, which tells whether the call did its work.
// The process's exit status: 0 when it did and the figures are written, else 1.
template <typename Call, typename Check>
int MeasureFirstCall(Call call, Check check) {
    rusage before = {};
    rusage after = {};
    timespec start = {};
    timespec end = {};
    getrusage(RUSAGE_SELF, &before);
    clock_gettime(CLOCK_MONOTONIC, &start);
    call();
    clock_gettime(CLOCK_MONOTONIC, &end);
    getrusage(RUSAGE_SELF, &after);
    if (!check()) {
        return 1;
    }
    const long long nanoseconds =
        (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
    std::printf("%lld %ld %ld\n", nanoseconds, after.ru_minflt - before.ru_minflt,
                after.ru_majflt - before.ru_majflt);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace firstcall
