// The first call in a fresh process, for the library and its peers; see firstcall_bench.cpp.
#pragma once

#include <filesystem>

namespace firstcall {

// "fresh-first-call-20KB/..." and "fresh-first-call-200KB/...": ours, peer (RapidJSON and
// OpenSSL), peer-simdjson, and both peers with OpenSSL's initialisation inside the timed part
// (peer-openssl-cold, peer-simdjson-openssl-cold), reading the QNConfig.json files at these
// paths.
void RegisterFirstCallBenchmarks(const std::filesystem::path& smallConfig,
                                 const std::filesystem::path& largeConfig);

}  // namespace firstcall
