#include "crypto/aesengine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Whether the kernel's description of the processor lists the "aes" flag. Only x86 lists its
// features on "flags" lines; elsewhere there is none, and no AES-NI engine either.
bool KernelListsAesFlag(std::ifstream& cpuinfo) {
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.compare(0, 5, "flags") != 0) {
            continue;
        }
        std::istringstream words(line.substr(line.find(':') + 1));
        std::string word;
        while (words >> word) {
            if (word == "aes") {
                return true;
            }
        }
        return false;
    }
    return false;
}

// The processor's AES-NI engine is the default exactly when the kernel says the processor has
// AES. An emulator that hides AES from the program shows the host's /proc/cpuinfo, so a run
// under one states the emulated processor's answer in VELMORA_TEST_CPU_HAS_AES (0 or 1).
TEST(AesEnginePosixTest, DefaultIsHardwareExactlyWhenTheKernelListsAes) {
    bool bHasAes = false;
    if (const char* szStated = std::getenv("VELMORA_TEST_CPU_HAS_AES")) {
        bHasAes = std::string(szStated) == "1";
    } else {
        std::ifstream cpuinfo("/proc/cpuinfo");
        if (!cpuinfo) {
            GTEST_SKIP() << "no /proc/cpuinfo";
        }
        bHasAes = KernelListsAesFlag(cpuinfo);
    }
    EXPECT_EQ(bHasAes, crypto::HardwareAesAvailable());
    crypto::ForcePortableAes(false);
    EXPECT_EQ(bHasAes ? crypto::AesEngine::AesNi : crypto::AesEngine::Portable,
              crypto::ActiveAesEngine());
    crypto::ForcePortableAes(true);
    EXPECT_EQ(crypto::AesEngine::Portable, crypto::ActiveAesEngine());
    crypto::ForcePortableAes(false);
}

}  // namespace
