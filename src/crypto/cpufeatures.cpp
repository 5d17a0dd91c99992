#include "crypto/cpufeatures.h"

#if VELMORA_X86_CPU_FEATURES && !defined(__ELF__)
#include <cpuid.h>
#endif

namespace crypto {
namespace {

#if VELMORA_X86_CPU_FEATURES && defined(__ELF__)
// On ELF systems every C++ process has loaded libgcc_s, which probed the processor as it loaded
// (AVX2 only where the system saves its state): reading its table runs no CPUID.
CpuFeatures DetectFeatures() {
    __builtin_cpu_init();
    CpuFeatures features;
    features.sse2 = __builtin_cpu_supports("sse2") != 0;
    features.ssse3 = features.sse2 && __builtin_cpu_supports("ssse3") != 0;
    features.aes = features.sse2 && __builtin_cpu_supports("aes") != 0;
    features.avx2 = features.ssse3 && __builtin_cpu_supports("avx2") != 0;
    return features;
}
#else
#if VELMORA_X86_CPU_FEATURES
// Whether the system saves the vector registers' upper halves: CPUID leaf 1 reports OSXSAVE
// (ECX bit 27) and AVX (bit 28), and XCR0 has the SSE and AVX state bits (1 and 2) set. A
// processor with AVX2 on a system that does not save that state cannot run it.
bool SystemSavesAvxState(unsigned leaf1Ecx) {
    if ((leaf1Ecx & bit_OSXSAVE) == 0 || (leaf1Ecx & bit_AVX) == 0) {
        return false;
    }
    unsigned xcr0Low = 0;
    unsigned xcr0High = 0;
    asm volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    return (xcr0Low & 6) == 6;
}
#endif

// Leaf 1: SSE2 in EDX bit 26 (which a 32-bit processor may lack), SSSE3 in ECX bit 9, AES in
// ECX bit 25; leaf 7: AVX2 in EBX bit 5. Every system this library runs on saves the SSE
// state when the processor has it, so the processor's word is enough for all but AVX2.
CpuFeatures DetectFeatures() {
    CpuFeatures features;
#if VELMORA_X86_CPU_FEATURES
    const unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (maxLeaf < 1) {
        return features;
    }
    __cpuid(1, eax, ebx, ecx, edx);
    features.sse2 = (edx & bit_SSE2) != 0;
    features.ssse3 = features.sse2 && (ecx & bit_SSSE3) != 0;
    features.aes = features.sse2 && (ecx & bit_AES) != 0;
    const unsigned leaf1Ecx = ecx;
    if (maxLeaf >= 7 && features.ssse3) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        features.avx2 = (ebx & bit_AVX2) != 0 && SystemSavesAvxState(leaf1Ecx);
    }
#endif
    return features;
}
#endif

}  // namespace

const CpuFeatures& ProcessorFeatures() {
    // Asked once; the guarded initialisation makes the first calls from several threads safe.
    static const CpuFeatures s_features = DetectFeatures();
    return s_features;
}

}  // namespace crypto
