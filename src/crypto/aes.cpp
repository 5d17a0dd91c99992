#include "crypto/aes.h"

#include <cstring>

#include "base/debugassert.h"
#include "crypto/aesni.h"
#include "crypto/byteorder.h"

using crypto::LoadLe32;
using crypto::StoreLe32;

namespace crypto {
namespace {

// The cipher's tables, computed by the compiler: nothing to build or guard at run time, and a
// process whose processor runs AES-NI never touches the round tables at all.
struct AesTables {
    std::uint8_t log[256];
    std::uint8_t antilog[256];
    std::uint32_t rcon[10];
    std::uint8_t sbox[256];     // S
    std::uint8_t invSbox[256];  // R
    std::uint32_t ft[4][256];   // forward rounds
    std::uint32_t it[4][256];   // inverse rounds
    std::uint32_t fl[4][256];   // forward last round
    std::uint32_t il[4][256];   // inverse last round
};

constexpr std::uint8_t XTime(std::uint32_t x) {
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

constexpr std::uint32_t FieldProduct(const AesTables& t, std::uint32_t a, std::uint32_t b) {
    if (a == 0 || b == 0) {
        return 0;
    }
    return t.antilog[(t.log[a] + t.log[b]) % 255];
}

constexpr std::uint8_t Rotl8(std::uint32_t x, unsigned steps) {
    return static_cast<std::uint8_t>((x << steps) | (x >> (8 - steps)));
}

constexpr AesTables MakeAesTables() {
    AesTables t{};
    std::uint32_t x = 1;
    for (int i = 0; i < 256; ++i) {
        t.antilog[i] = static_cast<std::uint8_t>(x);
        t.log[x] = static_cast<std::uint8_t>(i);
        x ^= XTime(x);
    }
    // The last step wrote log[1] = 255 because the generator's powers wrap round to 1.
    t.log[1] = 0;

    x = 1;
    for (std::uint32_t& rcon : t.rcon) {
        rcon = x;
        x = XTime(x);
    }

    for (int i = 0; i < 256; ++i) {
        const std::uint32_t p = (i == 0) ? 0 : t.antilog[255 - t.log[i]];
        const std::uint8_t s = static_cast<std::uint8_t>(p ^ Rotl8(p, 1) ^ Rotl8(p, 2) ^
                                                         Rotl8(p, 3) ^ Rotl8(p, 4) ^ 0x63);
        t.sbox[i] = s;
        t.invSbox[s] = static_cast<std::uint8_t>(i);
    }

    for (int i = 0; i < 256; ++i) {
        const std::uint32_t s = t.sbox[i];
        const std::uint32_t r = t.invSbox[i];
        t.ft[0][i] = FieldProduct(t, 2, s) | (s << 8) | (s << 16) | (FieldProduct(t, 3, s) << 24);
        t.it[0][i] = FieldProduct(t, 14, r) | (FieldProduct(t, 9, r) << 8) |
                     (FieldProduct(t, 13, r) << 16) | (FieldProduct(t, 11, r) << 24);
        t.fl[0][i] = s;
        t.il[0][i] = r;
        for (unsigned k = 1; k < 4; ++k) {
            t.ft[k][i] = Rotl32(t.ft[0][i], 8 * k);
            t.it[k][i] = Rotl32(t.it[0][i], 8 * k);
            t.fl[k][i] = Rotl32(t.fl[0][i], 8 * k);
            t.il[k][i] = Rotl32(t.il[0][i], 8 * k);
        }
    }
    return t;
}

constexpr AesTables g_tables = MakeAesTables();

// The key expansion reads the S-box alone: 256 bytes, where the last-round tables would be 4 KiB.
std::uint32_t SubWord(std::uint32_t word) {
    return static_cast<std::uint32_t>(g_tables.sbox[word & 0xFF]) |
           (static_cast<std::uint32_t>(g_tables.sbox[(word >> 8) & 0xFF]) << 8) |
           (static_cast<std::uint32_t>(g_tables.sbox[(word >> 16) & 0xFF]) << 16) |
           (static_cast<std::uint32_t>(g_tables.sbox[word >> 24]) << 24);
}

bool IsValidKeyLength(unsigned keyBytes) {
    return keyBytes == 16 || keyBytes == 24 || keyBytes == 32;
}

// The encryption key expansion in whole steps: 44, 54 or 64 words for nk 4, 6 or 8.
void AesExpandKey(const unsigned char* key, int nk, std::uint32_t* words) {
    for (int i = 0; i < nk; ++i) {
        words[i] = LoadLe32(key + 4 * i);
    }
    const int steps = (nk == 4) ? 10 : (nk == 6) ? 8 : 7;
    std::uint32_t* next = words + nk;
    for (int step = 0; step < steps; ++step) {
        std::uint32_t t = SubWord(Rotr32(next[-1], 8)) ^ g_tables.rcon[step];
        for (int j = 0; j < nk; ++j, ++next) {
            if (nk == 8 && j == 4) {
                t = SubWord(t);
            }
            t ^= next[-nk];
            *next = t;
        }
    }
}

// InvMixColumns of one packed column, without tables.
std::uint32_t InvMixColumn(std::uint32_t x) {
    auto doubleBytes = [](std::uint32_t y) {
        return ((y & 0x7F7F7F7Fu) << 1) ^ (((y & 0x80808080u) >> 7) * 0x1B);
    };
    const std::uint32_t u = doubleBytes(x);
    const std::uint32_t v = doubleBytes(u);
    const std::uint32_t w = doubleBytes(v);
    const std::uint32_t t = w ^ x;
    return u ^ v ^ w ^ Rotr32(u ^ t, 8) ^ Rotr32(v ^ t, 16) ^ Rotr32(t, 24);
}

}  // namespace
}  // namespace crypto

using crypto::AesExpandKey;
using crypto::g_tables;
using crypto::InvMixColumn;
using crypto::IsValidKeyLength;

int AesSetEncryptKey(const unsigned char* key, unsigned keyBytes, AesContext* context) {
    if (!IsValidKeyLength(keyBytes)) {
        return AesErrKeyLength;
    }
    const int nk = static_cast<int>((keyBytes + 3) / 4);
    context->keySchedule.nk = nk;
    AesExpandKey(key, nk, context->keySchedule.words);
    return AesOk;
}

int AesSetDecryptKey(const unsigned char* key, unsigned keyBytes, AesContext* context) {
    if (!IsValidKeyLength(keyBytes)) {
        return AesErrKeyLength;
    }
    const int nk = static_cast<int>((keyBytes + 3) / 4);
    const int rounds = nk + 6;
    std::uint32_t enc[64];
    AesExpandKey(key, nk, enc);

    AesKeySchedule& schedule = context->keySchedule;
    schedule.nk = nk;
    std::memcpy(schedule.words, enc + 4 * rounds, 4 * sizeof(std::uint32_t));
    for (int i = 4; i < 4 * rounds; ++i) {
        schedule.words[i] = InvMixColumn(enc[4 * rounds - (i - i % 4) + i % 4]);
    }
    std::memcpy(schedule.words + 4 * rounds, enc, 4 * sizeof(std::uint32_t));
    return AesOk;
}

// One full round from (s0..s3) into (t0..t3) with the next four round keys.
#define AES_FROUND(t0, t1, t2, t3, s0, s1, s2, s3)                                   \
    do {                                                                             \
        t0 = ft[0][s0 & 0xFF] ^ ft[1][(s1 >> 8) & 0xFF] ^ ft[2][(s2 >> 16) & 0xFF] ^ \
             ft[3][s3 >> 24] ^ rk[0];                                                \
        t1 = ft[0][s1 & 0xFF] ^ ft[1][(s2 >> 8) & 0xFF] ^ ft[2][(s3 >> 16) & 0xFF] ^ \
             ft[3][s0 >> 24] ^ rk[1];                                                \
        t2 = ft[0][s2 & 0xFF] ^ ft[1][(s3 >> 8) & 0xFF] ^ ft[2][(s0 >> 16) & 0xFF] ^ \
             ft[3][s1 >> 24] ^ rk[2];                                                \
        t3 = ft[0][s3 & 0xFF] ^ ft[1][(s0 >> 8) & 0xFF] ^ ft[2][(s1 >> 16) & 0xFF] ^ \
             ft[3][s2 >> 24] ^ rk[3];                                                \
        rk += 4;                                                                     \
    } while (0)

#define AES_RROUND(t0, t1, t2, t3, s0, s1, s2, s3)                                   \
    do {                                                                             \
        t0 = it[0][s0 & 0xFF] ^ it[1][(s3 >> 8) & 0xFF] ^ it[2][(s2 >> 16) & 0xFF] ^ \
             it[3][s1 >> 24] ^ rk[0];                                                \
        t1 = it[0][s1 & 0xFF] ^ it[1][(s0 >> 8) & 0xFF] ^ it[2][(s3 >> 16) & 0xFF] ^ \
             it[3][s2 >> 24] ^ rk[1];                                                \
        t2 = it[0][s2 & 0xFF] ^ it[1][(s1 >> 8) & 0xFF] ^ it[2][(s0 >> 16) & 0xFF] ^ \
             it[3][s3 >> 24] ^ rk[2];                                                \
        t3 = it[0][s3 & 0xFF] ^ it[1][(s2 >> 8) & 0xFF] ^ it[2][(s1 >> 16) & 0xFF] ^ \
             it[3][s0 >> 24] ^ rk[3];                                                \
        rk += 4;                                                                     \
    } while (0)

void AesEncryptBlock(const AesKeySchedule* schedule, unsigned char block[16]) {
#if VELMORA_AESNI_ENGINE
    if (crypto::AesNiAccepts(schedule)) {
        crypto::AesNiEncryptBlock(schedule, block);
        return;
    }
#endif
    const std::uint32_t(*const ft)[256] = g_tables.ft;
    const std::uint32_t(*const fl)[256] = g_tables.fl;
    const std::uint32_t* rk = schedule->words;
    std::uint32_t s0 = LoadLe32(block) ^ rk[0];
    std::uint32_t s1 = LoadLe32(block + 4) ^ rk[1];
    std::uint32_t s2 = LoadLe32(block + 8) ^ rk[2];
    std::uint32_t s3 = LoadLe32(block + 12) ^ rk[3];
    std::uint32_t t0, t1, t2, t3;
    rk += 4;

    // Each longer key adds two round pairs to the next shorter one's: the cases fall through
    // and look alike.
    switch (schedule->nk) {
        // NOLINTNEXTLINE(bugprone-branch-clone)
        case 8:
            AES_FROUND(t0, t1, t2, t3, s0, s1, s2, s3);
            AES_FROUND(s0, s1, s2, s3, t0, t1, t2, t3);
            [[fallthrough]];
        case 6:
            AES_FROUND(t0, t1, t2, t3, s0, s1, s2, s3);
            AES_FROUND(s0, s1, s2, s3, t0, t1, t2, t3);
            [[fallthrough]];
        case 4:
            break;
        default:
            // Only a key setup makes a schedule; without one there is nothing to encrypt with.
            VELMORA_ASSERT(false);
            std::memset(block, 0, 16);
            return;
    }
    AES_FROUND(t0, t1, t2, t3, s0, s1, s2, s3);
    AES_FROUND(s0, s1, s2, s3, t0, t1, t2, t3);
    AES_FROUND(t0, t1, t2, t3, s0, s1, s2, s3);
    AES_FROUND(s0, s1, s2, s3, t0, t1, t2, t3);
    AES_FROUND(t0, t1, t2, t3, s0, s1, s2, s3);
    AES_FROUND(s0, s1, s2, s3, t0, t1, t2, t3);
    AES_FROUND(t0, t1, t2, t3, s0, s1, s2, s3);
    AES_FROUND(s0, s1, s2, s3, t0, t1, t2, t3);
    AES_FROUND(t0, t1, t2, t3, s0, s1, s2, s3);

    s0 = fl[0][t0 & 0xFF] ^ fl[1][(t1 >> 8) & 0xFF] ^ fl[2][(t2 >> 16) & 0xFF] ^ fl[3][t3 >> 24] ^
         rk[0];
    s1 = fl[0][t1 & 0xFF] ^ fl[1][(t2 >> 8) & 0xFF] ^ fl[2][(t3 >> 16) & 0xFF] ^ fl[3][t0 >> 24] ^
         rk[1];
    s2 = fl[0][t2 & 0xFF] ^ fl[1][(t3 >> 8) & 0xFF] ^ fl[2][(t0 >> 16) & 0xFF] ^ fl[3][t1 >> 24] ^
         rk[2];
    s3 = fl[0][t3 & 0xFF] ^ fl[1][(t0 >> 8) & 0xFF] ^ fl[2][(t1 >> 16) & 0xFF] ^ fl[3][t2 >> 24] ^
         rk[3];
    StoreLe32(block, s0);
    StoreLe32(block + 4, s1);
    StoreLe32(block + 8, s2);
    StoreLe32(block + 12, s3);
}

void AesDecryptBlock(const AesKeySchedule* schedule, unsigned char block[16]) {
#if VELMORA_AESNI_ENGINE
    if (crypto::AesNiAccepts(schedule)) {
        crypto::AesNiDecryptBlock(schedule, block);
        return;
    }
#endif
    const std::uint32_t(*const it)[256] = g_tables.it;
    const std::uint32_t(*const il)[256] = g_tables.il;
    const std::uint32_t* rk = schedule->words;
    std::uint32_t s0 = LoadLe32(block) ^ rk[0];
    std::uint32_t s1 = LoadLe32(block + 4) ^ rk[1];
    std::uint32_t s2 = LoadLe32(block + 8) ^ rk[2];
    std::uint32_t s3 = LoadLe32(block + 12) ^ rk[3];
    std::uint32_t t0, t1, t2, t3;
    rk += 4;

    // Each longer key adds two round pairs to the next shorter one's: the cases fall through
    // and look alike.
    switch (schedule->nk) {
        // NOLINTNEXTLINE(bugprone-branch-clone)
        case 8:
            AES_RROUND(t0, t1, t2, t3, s0, s1, s2, s3);
            AES_RROUND(s0, s1, s2, s3, t0, t1, t2, t3);
            [[fallthrough]];
        case 6:
            AES_RROUND(t0, t1, t2, t3, s0, s1, s2, s3);
            AES_RROUND(s0, s1, s2, s3, t0, t1, t2, t3);
            [[fallthrough]];
        case 4:
            break;
        default:
            VELMORA_ASSERT(false);
            std::memset(block, 0, 16);
            return;
    }
    AES_RROUND(t0, t1, t2, t3, s0, s1, s2, s3);
    AES_RROUND(s0, s1, s2, s3, t0, t1, t2, t3);
    AES_RROUND(t0, t1, t2, t3, s0, s1, s2, s3);
    AES_RROUND(s0, s1, s2, s3, t0, t1, t2, t3);
    AES_RROUND(t0, t1, t2, t3, s0, s1, s2, s3);
    AES_RROUND(s0, s1, s2, s3, t0, t1, t2, t3);
    AES_RROUND(t0, t1, t2, t3, s0, s1, s2, s3);
    AES_RROUND(s0, s1, s2, s3, t0, t1, t2, t3);
    AES_RROUND(t0, t1, t2, t3, s0, s1, s2, s3);

    s0 = il[0][t0 & 0xFF] ^ il[1][(t3 >> 8) & 0xFF] ^ il[2][(t2 >> 16) & 0xFF] ^ il[3][t1 >> 24] ^
         rk[0];
    s1 = il[0][t1 & 0xFF] ^ il[1][(t0 >> 8) & 0xFF] ^ il[2][(t3 >> 16) & 0xFF] ^ il[3][t2 >> 24] ^
         rk[1];
    s2 = il[0][t2 & 0xFF] ^ il[1][(t1 >> 8) & 0xFF] ^ il[2][(t0 >> 16) & 0xFF] ^ il[3][t3 >> 24] ^
         rk[2];
    s3 = il[0][t3 & 0xFF] ^ il[1][(t2 >> 8) & 0xFF] ^ il[2][(t1 >> 16) & 0xFF] ^ il[3][t0 >> 24] ^
         rk[3];
    StoreLe32(block, s0);
    StoreLe32(block + 4, s1);
    StoreLe32(block + 8, s2);
    StoreLe32(block + 12, s3);
}
