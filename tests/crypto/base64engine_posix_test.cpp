#include "crypto/base64engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The words of the kernel's first "flags" line, the x86 features it found and enabled; none
// where there is no such line (other processors).
std::set<std::string> KernelFlags(std::ifstream& cpuinfo) {
    std::set<std::string> flags;
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.compare(0, 5, "flags") == 0) {
            std::istringstream words(line.substr(line.find(':') + 1));
            std::string word;
            while (words >> word) {
                flags.insert(word);
            }
            break;
        }
    }
    return flags;
}

// The automatic choice is the fastest engine the kernel's flags allow; the kernel lists AVX2
// only where it saves the AVX state. An emulator shows the host's /proc/cpuinfo, so a run under
// one states the emulated processor's answer in VELMORA_TEST_CPU_BASE64_ENGINE (portable,
// ssse3 or avx2).
TEST(Base64EnginePosixTest, DefaultIsTheFastestTheKernelLists) {
    std::string expected;
    if (const char* szStated = std::getenv("VELMORA_TEST_CPU_BASE64_ENGINE")) {
        expected = szStated;
    } else {
        std::ifstream cpuinfo("/proc/cpuinfo");
        if (!cpuinfo) {
            GTEST_SKIP() << "no /proc/cpuinfo";
        }
        const std::set<std::string> flags = KernelFlags(cpuinfo);
        expected = flags.count("ssse3") == 0  ? "portable"
                   : flags.count("avx2") == 0 ? "ssse3"
                                              : "avx2";
    }
    const crypto::Base64Engine fastest = expected == "avx2"    ? crypto::Base64Engine::Avx2
                                         : expected == "ssse3" ? crypto::Base64Engine::Ssse3
                                                               : crypto::Base64Engine::Portable;
    EXPECT_EQ(fastest, crypto::FastestBase64Engine()) << expected;
    crypto::ForcePortableBase64(false);
    EXPECT_EQ(fastest, crypto::ActiveBase64Engine());
}

}  // namespace
