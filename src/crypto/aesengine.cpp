#include "crypto/aesengine.h"

#include "crypto/aesni.h"

#if VELMORA_AESNI_ENGINE
#include <cpuid.h>
#endif

namespace crypto {
namespace {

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

#if VELMORA_AESNI_ENGINE
std::atomic<int> g_aesNiState{0};

// The automatic choice, unless ForcePortableAes came first.
int SettleAesNiState() {
    int state = 0;
    g_aesNiState.compare_exchange_strong(state, HardwareAesAvailable() ? kAesNiOn : kAesNiOff,
                                         std::memory_order_relaxed);
    return g_aesNiState.load(std::memory_order_relaxed);
}
#endif

bool HardwareAesAvailable() {
    // Asked once; the guarded initialisation makes the first calls from several threads safe.
    static const bool s_available = DetectHardwareAes();
    return s_available;
}

AesEngine ActiveAesEngine() {
#if VELMORA_AESNI_ENGINE
    return AesNiActive() ? AesEngine::AesNi : AesEngine::Portable;
#else
    return AesEngine::Portable;
#endif
}

void ForcePortableAes(bool force) {
#if VELMORA_AESNI_ENGINE
    g_aesNiState.store(!force && HardwareAesAvailable() ? kAesNiOn : kAesNiOff,
                       std::memory_order_relaxed);
#else
    static_cast<void>(force);
#endif
}

}  // namespace crypto
