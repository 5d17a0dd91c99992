// What the processor offers the crypto engines, found once per process for all of them, and
// on ELF systems read from the table libgcc_s made as it loaded rather than asked of CPUID:
// CPUID is slow in a virtual machine (a trip to the hypervisor each time), and the first call
// of a host pays for every one.
#ifndef VELMORA_CRYPTO_CPUFEATURES_H
#define VELMORA_CRYPTO_CPUFEATURES_H

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define VELMORA_X86_CPU_FEATURES 1
#else
#define VELMORA_X86_CPU_FEATURES 0
#endif

namespace crypto {

struct CpuFeatures {
    bool sse2 = false;
    bool ssse3 = false;  // and SSE2
    // AES-NI, and SSE2, with which the AES-NI engine moves its data.
    bool aes = false;
    // AVX2 on the processor, and a system that saves the AVX registers' upper halves.
    bool avx2 = false;
};

// All false where the build is not for x86 or x86-64.
const CpuFeatures& ProcessorFeatures();

}  // namespace crypto

#endif  // VELMORA_CRYPTO_CPUFEATURES_H
