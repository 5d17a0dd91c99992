// The opener's start in hosts of several sizes, against the fork-based start; see spawn_bench.cpp.
#pragma once

namespace spawnbench {

// "spawn-opener-<n>GiB/ours" and ".../peer" for 0, 1 and 4 GiB of touched host heap.
void RegisterSpawnBenchmarks();

}  // namespace spawnbench
