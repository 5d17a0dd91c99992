// The AES-NI engine: the block cipher and the whole-block runs of ECB and CBC on the processor's
// AES instructions. It uses the key schedules of aes.h as they stand: on a little-endian x86
// the encryption schedule is the round keys in order, and the decryption schedule of the
// equivalent inverse cipher is exactly what AESDEC takes (InvMixColumns of the inner round
// keys, in reverse order).
//
// Built on x86 and x86-64 only. Call these only when ActiveAesEngine() (aesengine.h) is AesNi,
// and only with a schedule whose nk is 4, 6 or 8 (AesNiAccepts). in and out may be the same
// area; other overlaps are not allowed.
#ifndef VELMORA_CRYPTO_AESNI_H
#define VELMORA_CRYPTO_AESNI_H

#include <atomic>
#include <cstddef>

#include "crypto/aes.h"
#include "crypto/aesengine.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define VELMORA_AESNI_ENGINE 1
#else
#define VELMORA_AESNI_ENGINE 0
#endif

#if VELMORA_AESNI_ENGINE
namespace crypto {

// The active engine, asked before every block: 0 until first asked, then kAesNiOff or kAesNiOn
// (aesengine.cpp keeps it).
constexpr int kAesNiOff = 1;
constexpr int kAesNiOn = 2;
extern std::atomic<int> g_aesNiState;
int SettleAesNiState();

inline bool AesNiActive() {
    const int state = g_aesNiState.load(std::memory_order_relaxed);
    return (state != 0 ? state : SettleAesNiState()) == kAesNiOn;
}

// Whether the AES-NI engine is to run with this schedule; a schedule no key setup made is left
// to the portable code, which reports it.
inline bool AesNiAccepts(const AesKeySchedule* schedule) {
    return (schedule->nk == 4 || schedule->nk == 6 || schedule->nk == 8) && AesNiActive();
}

void AesNiEncryptBlock(const AesKeySchedule* schedule, unsigned char block[16]);
void AesNiDecryptBlock(const AesKeySchedule* schedule, unsigned char block[16]);

// blocks whole blocks from in to out.
void AesNiEcbEncrypt(const AesKeySchedule* schedule, const unsigned char* in, unsigned char* out,
                     std::size_t blocks);
void AesNiEcbDecrypt(const AesKeySchedule* schedule, const unsigned char* in, unsigned char* out,
                     std::size_t blocks);

// CBC with the chaining block in feedback, which ends as the last cipher block.
void AesNiCbcEncrypt(const AesKeySchedule* schedule, unsigned char feedback[16],
                     const unsigned char* in, unsigned char* out, std::size_t blocks);
void AesNiCbcDecrypt(const AesKeySchedule* schedule, unsigned char feedback[16],
                     const unsigned char* in, unsigned char* out, std::size_t blocks);

}  // namespace crypto
#endif

#endif  // VELMORA_CRYPTO_AESNI_H
