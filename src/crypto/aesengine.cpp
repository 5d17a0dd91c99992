#include "crypto/aesengine.h"

#include <atomic>

#include "crypto/aesni.h"

#if VELMORA_AESNI_ENGINE
#include <cpuid.h>
#endif

namespace crypto {
namespace {

std::atomic<bool> g_forcePortable{false};

// CPUID leaf 1: AES in ECX bit 25 and SSE2 in EDX bit 26 (which a 32-bit processor may lack;
// the engine moves its data with SSE2). Every system this library runs on saves the SSE state
// when the processor has it, so the processor's word is enough.
bool DetectHardwareAes() {
#if VELMORA_AESNI_ENGINE
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    return (ecx & bit_AES) != 0 && (edx & bit_SSE2) != 0;
#else
    return false;
#endif
}

}  // namespace

bool HardwareAesAvailable() {
    // Asked once; the guarded initialisation makes the first calls from several threads safe.
    static const bool s_available = DetectHardwareAes();
    return s_available;
}

AesEngine ActiveAesEngine() {
    if (g_forcePortable.load(std::memory_order_relaxed) || !HardwareAesAvailable()) {
        return AesEngine::Portable;
    }
    return AesEngine::AesNi;
}

void ForcePortableAes(bool force) {
    g_forcePortable.store(force, std::memory_order_relaxed);
}

}  // namespace crypto
