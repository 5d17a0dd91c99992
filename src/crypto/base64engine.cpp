#include "crypto/base64engine.h"

#include <atomic>

#include "crypto/base64simd.h"

#if VELMORA_BASE64_SSSE3_ENGINE
#include <cpuid.h>
#endif

namespace crypto {
namespace {

#if VELMORA_BASE64_AVX2_ENGINE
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

// The fastest engine this processor can run. SSSE3: CPUID leaf 1, ECX bit 9, with SSE2 in EDX
// bit 26 (which a 32-bit processor may lack); every system this library runs on saves the SSE
// state when the processor has it. AVX2: leaf 7, EBX bit 5, on top of SSSE3, whose blocks the
// engine also runs, and of the system's support.
Base64Engine DetectFastestEngine() {
#if VELMORA_BASE64_SSSE3_ENGINE
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_SSSE3) == 0 ||
        (edx & bit_SSE2) == 0) {
        return Base64Engine::Portable;
    }
#if VELMORA_BASE64_AVX2_ENGINE
    const unsigned leaf1Ecx = ecx;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX2) != 0 &&
        SystemSavesAvxState(leaf1Ecx)) {
        return Base64Engine::Avx2;
    }
#endif
    return Base64Engine::Ssse3;
#else
    return Base64Engine::Portable;
#endif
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
