#include "crypto/aesengine.h"

#include "crypto/aesni.h"
#include "crypto/cpufeatures.h"

namespace crypto {
namespace {

bool DetectHardwareAes() {
    return VELMORA_AESNI_ENGINE && ProcessorFeatures().aes;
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
