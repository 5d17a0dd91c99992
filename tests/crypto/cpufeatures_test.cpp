// The processor's features as the engines see them, against CPUID asked here directly.
#include "crypto/cpufeatures.h"

#include <gtest/gtest.h>

#if VELMORA_X86_CPU_FEATURES
#include <cpuid.h>
#endif

namespace {

TEST(CpuFeatures, AgreeWithCpuid) {
    const crypto::CpuFeatures& features = crypto::ProcessorFeatures();
#if VELMORA_X86_CPU_FEATURES
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    ASSERT_NE(__get_cpuid(1, &eax, &ebx, &ecx, &edx), 0);
    const bool hasSse2 = (edx & (1u << 26)) != 0;
    EXPECT_EQ(features.sse2, hasSse2);
    EXPECT_EQ(features.ssse3, hasSse2 && (ecx & (1u << 9)) != 0);
    EXPECT_EQ(features.aes, hasSse2 && (ecx & (1u << 25)) != 0);
    // AVX2 needs the system to save the AVX state: OSXSAVE, AVX, and XCR0's SSE and AVX bits.
    bool hasAvx2 = false;
    const bool hasOsAvx = (ecx & (1u << 27)) != 0 && (ecx & (1u << 28)) != 0;
    const unsigned leaf1Ecx = ecx;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && hasOsAvx) {
        unsigned xcr0Low = 0;
        unsigned xcr0High = 0;
        asm volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
        hasAvx2 = (ebx & (1u << 5)) != 0 && (xcr0Low & 6) == 6;
    }
    EXPECT_EQ(features.avx2, features.ssse3 && hasAvx2) << "leaf 1 ECX " << leaf1Ecx;
#else
    EXPECT_FALSE(features.sse2 || features.ssse3 || features.aes || features.avx2);
#endif
}

}  // namespace
