// Which engine decodes Base64: the portable code of base64.cpp alone, or with the processor's
// vector instructions (SSSE3, 16 characters at a time, or AVX2, 32 at a time) taking the long
// stretches of alphabet characters where an x86 processor has them. The choice is made at run
// time from CPUID, once per process; every engine gives the portable decoder's bytes for every
// text, so callers never need to know. Tests and benchmarks may choose another engine.
#ifndef VELMORA_CRYPTO_BASE64ENGINE_H
#define VELMORA_CRYPTO_BASE64ENGINE_H

namespace crypto {

// In order of speed: the automatic choice is the last one this processor can run.
enum class Base64Engine { Portable, Ssse3, Avx2 };

// The engine the decoders use now.
Base64Engine ActiveBase64Engine();

// The automatic choice: the fastest engine this processor can run (the portable one where no
// other is built for this target).
Base64Engine FastestBase64Engine();

// Whether this processor can run the engine: always the portable one, and each other one up to
// the fastest.
bool Base64EngineAvailable(Base64Engine engine);

// Decodes with engine from now on when this processor can run it; false, and nothing changed,
// when it cannot. For tests and benchmarks; switch only between decodings, never while another
// thread is inside one.
bool UseBase64Engine(Base64Engine engine);

// Forces the portable engine, or with false returns to the automatic choice. The same rules.
void ForcePortableBase64(bool force);

}  // namespace crypto

#endif  // VELMORA_CRYPTO_BASE64ENGINE_H
