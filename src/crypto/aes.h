// The AES block cipher for 128-, 192- and 256-bit keys: key setup for either direction and the
// encryption or decryption of one 16-byte block in place.
//
// A 32-bit word holds four consecutive bytes of a key, block or round key, the first byte in its
// least significant 8 bits. The cipher is the 32-bit T-table form; its tables are computed in
// memory on the first key setup and shared by every context. Where the processor has AES
// instructions, the block operations run on them instead, with the same schedules and results
// (aesengine.h).
#ifndef VELMORA_CRYPTO_AES_H
#define VELMORA_CRYPTO_AES_H

#include <cstdint>

// Result codes of the AES layer: 0 is success.
enum AesResult : int {
    AesOk = 0,
    AesErrParam = 0x1001,         // bad mode, padding or arguments
    AesErrKeyLength = 0x1002,     // key of other than 16, 24 or 32 bytes
    AesErrPadding = 0x1003,       // PKCS#7 padding of a decrypted block is malformed
    AesErrPartialBlock = 0x1004,  // unpadded encryption ends with a partial block
    AesErrCipherLength = 0x1005,  // cipher text is not a whole number of blocks
};

// Round keys of one direction. `nk` is the key length in words (4, 6 or 8); the cipher runs
// nk + 6 rounds and uses 4 * (nk + 7) words. The expansion runs in whole steps and writes up to
// 64 words, so the array holds 64.
struct AesKeySchedule {
    std::int32_t nk;
    std::uint32_t words[64];
};

// The cipher context shared with the mode layer (aesmodes.h), which owns all fields but the key
// schedule. Callers zero a new context before use; it holds no pointers and no heap memory.
struct AesContext {
    std::int32_t mode;
    std::int32_t padding;
    std::uint8_t iv[16];
    std::uint8_t feedback[16];
    std::uint8_t pending[16];
    std::uint32_t pendingCount;
    AesKeySchedule keySchedule;
};

// Expands a key of keyBytes (16, 24 or 32) bytes into the context's encryption schedule.
// AesErrKeyLength for any other length, with the context unchanged.
int AesSetEncryptKey(const unsigned char* key, unsigned keyBytes, AesContext* context);

// The same for the decryption schedule (the equivalent inverse cipher).
int AesSetDecryptKey(const unsigned char* key, unsigned keyBytes, AesContext* context);

// Encrypts one block in place with an encryption schedule.
void AesEncryptBlock(const AesKeySchedule* schedule, unsigned char block[16]);

// Decrypts one block in place with a decryption schedule.
void AesDecryptBlock(const AesKeySchedule* schedule, unsigned char block[16]);

#endif  // VELMORA_CRYPTO_AES_H
