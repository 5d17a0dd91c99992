// Which engine runs the AES block cipher: the portable T-table code of aes.cpp, or the
// processor's AES instructions (AES-NI) where an x86 processor has them. The choice is made at
// run time from CPUID, once per process; both engines give the same bytes and results, so
// callers never need to know. Tests and benchmarks may force the portable engine.
#ifndef VELMORA_CRYPTO_AESENGINE_H
#define VELMORA_CRYPTO_AESENGINE_H

namespace crypto {

enum class AesEngine { Portable, AesNi };

// The engine the block and mode operations use now.
AesEngine ActiveAesEngine();

// Whether this processor can run the AES-NI engine (always false where it is not built).
bool HardwareAesAvailable();

// Forces the portable engine, or with false returns to the automatic choice. For tests and
// benchmarks; switch only between passes, never while another thread is inside a pass.
void ForcePortableAes(bool force);

}  // namespace crypto

#endif  // VELMORA_CRYPTO_AESENGINE_H
