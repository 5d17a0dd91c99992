#include "crypto/base64engine.h"

#include <atomic>

#include "crypto/base64simd.h"
#include "crypto/cpufeatures.h"

namespace crypto {
namespace {

// The fastest engine this processor can run: AVX2 runs SSSE3's blocks too, so it needs both.
Base64Engine DetectFastestEngine() {
    const CpuFeatures& features = ProcessorFeatures();
    if (VELMORA_BASE64_AVX2_ENGINE && features.ssse3 && features.avx2) {
        return Base64Engine::Avx2;
    }
    if (VELMORA_BASE64_SSSE3_ENGINE && features.ssse3) {
        return Base64Engine::Ssse3;
    }
    return Base64Engine::Portable;
}

// The active engine plus one; 0 until first asked, then the automatic choice unless a test
// chose first.
constexpr int kUnsettled = 0;
std::atomic<int> g_activeEngine{kUnsettled};

int StateOf(Base64Engine engine) {
    return static_cast<int>(engine) + 1;
}

}  // namespace

Base64Engine FastestBase64Engine() {
    // Asked once; the guarded initialisation makes the first calls from several threads safe.
    static const Base64Engine s_fastest = DetectFastestEngine();
    return s_fastest;
}

Base64Engine ActiveBase64Engine() {
    int state = g_activeEngine.load(std::memory_order_relaxed);
    if (state == kUnsettled) {
        g_activeEngine.compare_exchange_strong(state, StateOf(FastestBase64Engine()),
                                               std::memory_order_relaxed);
        state = g_activeEngine.load(std::memory_order_relaxed);
    }
    return static_cast<Base64Engine>(state - 1);
}

bool Base64EngineAvailable(Base64Engine engine) {
    // Each engine needs what the slower ones need.
    return static_cast<int>(engine) <= static_cast<int>(FastestBase64Engine());
}

bool UseBase64Engine(Base64Engine engine) {
    if (!Base64EngineAvailable(engine)) {
        return false;
    }
    g_activeEngine.store(StateOf(engine), std::memory_order_relaxed);
    return true;
}

void ForcePortableBase64(bool force) {
    g_activeEngine.store(StateOf(force ? Base64Engine::Portable : FastestBase64Engine()),
                         std::memory_order_relaxed);
}

Base64BlockDecoder ActiveBase64BlockDecoder() {
    switch (ActiveBase64Engine()) {
#if VELMORA_BASE64_SSSE3_ENGINE
        case Base64Engine::Ssse3:
            return Base64Ssse3DecodeBlocks;
#endif
#if VELMORA_BASE64_AVX2_ENGINE
        case Base64Engine::Avx2:
            return Base64Avx2DecodeBlocks;
#endif
        default:
            return nullptr;
    }
}

}  // namespace crypto
