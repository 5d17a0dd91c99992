#include "crypto/aesmodes.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "base/debugassert.h"
#include "crypto/aesni.h"

namespace crypto {
namespace {

constexpr unsigned kBlockSize = 16;
// An update holds back up to this many bytes: encryption a partial block, decryption also a
// whole last block, which its final needs for the padding.
constexpr unsigned kEncryptHoldBack = 15;
constexpr unsigned kDecryptHoldBack = 16;

void Xor16(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b) {
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&a1, a + 8, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&b1, b + 8, 8);
    a0 ^= b0;
    a1 ^= b1;
    std::memcpy(out, &a0, 8);
    std::memcpy(out + 8, &a1, 8);
}

// One block X (x) into Y (y) for each mode and direction. x and y never overlap: x lies in the
// caller's input or in `pending`, y in the caller's output.
using BlockTransform = void (*)(AesContext* context, const std::uint8_t* x, std::uint8_t* y);

void EcbEncrypt(AesContext* context, const std::uint8_t* x, std::uint8_t* y) {
    std::memcpy(y, x, kBlockSize);
    AesEncryptBlock(&context->keySchedule, y);
}

void EcbDecrypt(AesContext* context, const std::uint8_t* x, std::uint8_t* y) {
    std::memcpy(y, x, kBlockSize);
    AesDecryptBlock(&context->keySchedule, y);
}

void CbcEncrypt(AesContext* context, const std::uint8_t* x, std::uint8_t* y) {
    Xor16(y, x, context->feedback);
    AesEncryptBlock(&context->keySchedule, y);
    std::memcpy(context->feedback, y, kBlockSize);
}

void CbcDecrypt(AesContext* context, const std::uint8_t* x, std::uint8_t* y) {
    std::memcpy(y, x, kBlockSize);
    AesDecryptBlock(&context->keySchedule, y);
    Xor16(y, y, context->feedback);
    std::memcpy(context->feedback, x, kBlockSize);
}

// OFB is its own inverse.
void OfbCrypt(AesContext* context, const std::uint8_t* x, std::uint8_t* y) {
    AesEncryptBlock(&context->keySchedule, context->feedback);
    Xor16(y, x, context->feedback);
}

void CfbEncrypt(AesContext* context, const std::uint8_t* x, std::uint8_t* y) {
    AesEncryptBlock(&context->keySchedule, context->feedback);
    Xor16(context->feedback, context->feedback, x);
    std::memcpy(y, context->feedback, kBlockSize);
}

void CfbDecrypt(AesContext* context, const std::uint8_t* x, std::uint8_t* y) {
    AesEncryptBlock(&context->keySchedule, context->feedback);
    Xor16(y, x, context->feedback);
    std::memcpy(context->feedback, x, kBlockSize);
}

// A run of whole blocks: count blocks from x into y, in order, as the mode's BlockTransform
// would one by one. ECB and CBC hand runs to the AES-NI engine, which works on several blocks at
// once where the mode allows; OFB and CFB chain every block to the one before.
using BlockRun = void (*)(AesContext* context, const std::uint8_t* x, std::uint8_t* y,
                          std::size_t count);

template <BlockTransform transform>
void RunBlocks(AesContext* context, const std::uint8_t* x, std::uint8_t* y, std::size_t count) {
    for (; count != 0; --count, x += kBlockSize, y += kBlockSize) {
        transform(context, x, y);
    }
}

void EcbEncryptRun(AesContext* context, const std::uint8_t* x, std::uint8_t* y, std::size_t count) {
#if VELMORA_AESNI_ENGINE
    if (AesNiAccepts(&context->keySchedule)) {
        AesNiEcbEncrypt(&context->keySchedule, x, y, count);
        return;
    }
#endif
    RunBlocks<EcbEncrypt>(context, x, y, count);
}

void EcbDecryptRun(AesContext* context, const std::uint8_t* x, std::uint8_t* y, std::size_t count) {
#if VELMORA_AESNI_ENGINE
    if (AesNiAccepts(&context->keySchedule)) {
        AesNiEcbDecrypt(&context->keySchedule, x, y, count);
        return;
    }
#endif
    RunBlocks<EcbDecrypt>(context, x, y, count);
}

void CbcEncryptRun(AesContext* context, const std::uint8_t* x, std::uint8_t* y, std::size_t count) {
#if VELMORA_AESNI_ENGINE
    if (AesNiAccepts(&context->keySchedule)) {
        AesNiCbcEncrypt(&context->keySchedule, context->feedback, x, y, count);
        return;
    }
#endif
    RunBlocks<CbcEncrypt>(context, x, y, count);
}

void CbcDecryptRun(AesContext* context, const std::uint8_t* x, std::uint8_t* y, std::size_t count) {
#if VELMORA_AESNI_ENGINE
    if (AesNiAccepts(&context->keySchedule)) {
        AesNiCbcDecrypt(&context->keySchedule, context->feedback, x, y, count);
        return;
    }
#endif
    RunBlocks<CbcDecrypt>(context, x, y, count);
}

// Whole blocks decrypted where they lie. The portable CBC keeps each cipher block before its
// decryption overwrites it, since it is the next block's feedback.
void EcbDecryptInPlace(AesContext* context, std::uint8_t* data, std::size_t count) {
#if VELMORA_AESNI_ENGINE
    if (AesNiAccepts(&context->keySchedule)) {
        AesNiEcbDecrypt(&context->keySchedule, data, data, count);
        return;
    }
#endif
    for (; count != 0; --count, data += kBlockSize) {
        AesDecryptBlock(&context->keySchedule, data);
    }
}

void CbcDecryptInPlace(AesContext* context, std::uint8_t* data, std::size_t count) {
#if VELMORA_AESNI_ENGINE
    if (AesNiAccepts(&context->keySchedule)) {
        AesNiCbcDecrypt(&context->keySchedule, context->feedback, data, data, count);
        return;
    }
#endif
    for (; count != 0; --count, data += kBlockSize) {
        std::uint8_t cipher[kBlockSize];
        std::memcpy(cipher, data, kBlockSize);
        AesDecryptBlock(&context->keySchedule, data);
        Xor16(data, data, context->feedback);
        std::memcpy(context->feedback, cipher, kBlockSize);
    }
}

// `pending` holds at most one block; a larger count means the context was never reset.
bool PendingCountIsValid(const AesContext* context) {
    if (context->pendingCount > kBlockSize) {
        VELMORA_ASSERT(false);
        return false;
    }
    return true;
}

// The update worker shared by every mode and direction: completes the pending block, runs
// whole blocks straight from the input and keeps the rest (more than holdBack bytes are never
// kept) for the next call.
template <BlockRun run, unsigned holdBack>
int RunUpdate(AesContext* context, const std::uint8_t* in, unsigned inLen, std::uint8_t* out,
              unsigned* outLen) {
    *outLen = 0;
    if (!PendingCountIsValid(context)) {
        return AesErrParam;
    }
    const std::uint64_t total = std::uint64_t{context->pendingCount} + inLen;
    if (total <= holdBack) {
        if (inLen != 0) {
            std::memcpy(context->pending + context->pendingCount, in, inLen);
        }
        context->pendingCount = static_cast<unsigned>(total);
        return AesOk;
    }
    // The output count must fit its unsigned result.
    if (total > UINT_MAX || in == out) {
        return AesErrParam;
    }

    unsigned remaining = inLen;
    std::uint8_t* next = out;
    if (context->pendingCount != 0) {
        const unsigned firstPart = kBlockSize - context->pendingCount;
        std::memcpy(context->pending + context->pendingCount, in, firstPart);
        run(context, context->pending, next, 1);
        in += firstPart;
        remaining -= firstPart;
        next += kBlockSize;
    }
    // Whole blocks while more than holdBack bytes remain.
    if (remaining > holdBack) {
        const unsigned count = (remaining - holdBack + kBlockSize - 1) / kBlockSize;
        run(context, in, next, count);
        in += std::size_t{count} * kBlockSize;
        remaining -= count * kBlockSize;
    }
    if (remaining != 0) {
        std::memcpy(context->pending, in, remaining);
    }
    context->pendingCount = remaining;
    *outLen = static_cast<unsigned>(total - remaining);
    return AesOk;
}

template <BlockRun run>
int PaddedEncryptFinal(AesContext* context, std::uint8_t* out, unsigned* outLen) {
    *outLen = 0;
    const unsigned padded =
        AesPadBlock(context->pending, context->pendingCount, kBlockSize, context->padding);
    if (padded > kBlockSize) {
        return static_cast<int>(padded);
    }
    if (padded == 0) {
        return AesOk;
    }
    run(context, context->pending, out, 1);
    *outLen = kBlockSize;
    return AesOk;
}

template <BlockRun run>
int PaddedDecryptFinal(AesContext* context, std::uint8_t* out, unsigned* outLen) {
    *outLen = 0;
    // No data at all decrypts to nothing, without a padding check.
    if (context->pendingCount == 0) {
        return AesOk;
    }
    if (context->pendingCount != kBlockSize) {
        return AesErrCipherLength;
    }
    run(context, context->pending, out, 1);
    const unsigned padding = AesUnpadBlock(out, kBlockSize, context->padding);
    if (padding > kBlockSize) {
        return static_cast<int>(padding);
    }
    *outLen = kBlockSize - padding;
    return AesOk;
}

// OFB and CFB end with the pending bytes XORed with one more key-stream block; they never pad.
int StreamFinal(AesContext* context, std::uint8_t* out, unsigned* outLen) {
    *outLen = 0;
    if (!PendingCountIsValid(context)) {
        return AesErrParam;
    }
    AesEncryptBlock(&context->keySchedule, context->feedback);
    for (unsigned i = 0; i < context->pendingCount; ++i) {
        out[i] = context->pending[i] ^ context->feedback[i];
    }
    *outLen = context->pendingCount;
    return AesOk;
}

int ResetPass(AesContext* context) {
    context->pendingCount = 0;
    if (context->mode != AesModeEcb) {
        std::memcpy(context->feedback, context->iv, kBlockSize);
    }
    return AesOk;
}

}  // namespace
}  // namespace crypto

using crypto::CbcDecryptInPlace;
using crypto::CbcDecryptRun;
using crypto::CbcEncryptRun;
using crypto::CfbDecrypt;
using crypto::CfbEncrypt;
using crypto::EcbDecryptInPlace;
using crypto::EcbDecryptRun;
using crypto::EcbEncryptRun;
using crypto::kBlockSize;
using crypto::kDecryptHoldBack;
using crypto::kEncryptHoldBack;
using crypto::OfbCrypt;
using crypto::PaddedDecryptFinal;
using crypto::PaddedEncryptFinal;
using crypto::ResetPass;
using crypto::RunBlocks;
using crypto::RunUpdate;
using crypto::StreamFinal;

void AesInitContext(int mode, int padding, const unsigned char* iv, AesContext* context) {
    context->mode = mode;
    context->padding = padding;
    if (iv != nullptr) {
        std::memcpy(context->iv, iv, kBlockSize);
    } else {
        std::memset(context->iv, 0, kBlockSize);
    }
}

int AesEncryptReset(AesContext* context) {
    return ResetPass(context);
}

int AesDecryptReset(AesContext* context) {
    return ResetPass(context);
}

int AesEncryptUpdate(AesContext* context, const unsigned char* in, unsigned inLen,
                     unsigned char* out, unsigned* outLen) {
    switch (context->mode) {
        case AesModeEcb:
            return RunUpdate<EcbEncryptRun, kEncryptHoldBack>(context, in, inLen, out, outLen);
        case AesModeCbc:
            return RunUpdate<CbcEncryptRun, kEncryptHoldBack>(context, in, inLen, out, outLen);
        case AesModeOfb:
            return RunUpdate<RunBlocks<OfbCrypt>, kEncryptHoldBack>(context, in, inLen, out,
                                                                    outLen);
        case AesModeCfb:
            return RunUpdate<RunBlocks<CfbEncrypt>, kEncryptHoldBack>(context, in, inLen, out,
                                                                      outLen);
        default:
            *outLen = 0;
            return AesErrParam;
    }
}

int AesDecryptUpdate(AesContext* context, const unsigned char* in, unsigned inLen,
                     unsigned char* out, unsigned* outLen) {
    switch (context->mode) {
        case AesModeEcb:
            return RunUpdate<EcbDecryptRun, kDecryptHoldBack>(context, in, inLen, out, outLen);
        case AesModeCbc:
            return RunUpdate<CbcDecryptRun, kDecryptHoldBack>(context, in, inLen, out, outLen);
        case AesModeOfb:
            return RunUpdate<RunBlocks<OfbCrypt>, kDecryptHoldBack>(context, in, inLen, out,
                                                                    outLen);
        case AesModeCfb:
            return RunUpdate<RunBlocks<CfbDecrypt>, kDecryptHoldBack>(context, in, inLen, out,
                                                                      outLen);
        default:
            *outLen = 0;
            return AesErrParam;
    }
}

int AesEncryptFinal(AesContext* context, unsigned char* out, unsigned* outLen) {
    switch (context->mode) {
        case AesModeEcb:
            return PaddedEncryptFinal<EcbEncryptRun>(context, out, outLen);
        case AesModeCbc:
            return PaddedEncryptFinal<CbcEncryptRun>(context, out, outLen);
        case AesModeOfb:
        case AesModeCfb:
            return StreamFinal(context, out, outLen);
        default:
            *outLen = 0;
            return AesErrParam;
    }
}

int AesDecryptFinal(AesContext* context, unsigned char* out, unsigned* outLen) {
    switch (context->mode) {
        case AesModeEcb:
            return PaddedDecryptFinal<EcbDecryptRun>(context, out, outLen);
        case AesModeCbc:
            return PaddedDecryptFinal<CbcDecryptRun>(context, out, outLen);
        case AesModeOfb:
        case AesModeCfb:
            return StreamFinal(context, out, outLen);
        default:
            *outLen = 0;
            return AesErrParam;
    }
}

int AesDecryptInPlace(AesContext* context, unsigned char* data, unsigned length, unsigned* outLen) {
    *outLen = 0;
    if (context->mode != AesModeEcb && context->mode != AesModeCbc) {
        return AesErrParam;
    }
    ResetPass(context);
    if (length % kBlockSize != 0) {
        return AesErrCipherLength;
    }
    if (length == 0) {
        return AesOk;
    }
    if (context->mode == AesModeEcb) {
        EcbDecryptInPlace(context, data, length / kBlockSize);
    } else {
        CbcDecryptInPlace(context, data, length / kBlockSize);
    }
    const unsigned padding =
        AesUnpadBlock(data + length - kBlockSize, kBlockSize, context->padding);
    if (padding > kBlockSize) {
        return static_cast<int>(padding);
    }
    *outLen = length - padding;
    return AesOk;
}

unsigned AesPadBlock(unsigned char* block, unsigned used, unsigned blockSize, int padding) {
    switch (padding) {
        case AesPaddingNone:
            return used != 0 ? static_cast<unsigned>(AesErrPartialBlock) : 0u;
        case AesPaddingPkcs7: {
            // The padding value must fit a byte and there must be room for at least one.
            if (used >= blockSize || blockSize > 255) {
                return AesErrParam;
            }
            const unsigned count = blockSize - used;
            std::memset(block + used, static_cast<int>(count), count);
            return count;
        }
        default:
            return AesErrParam;
    }
}

unsigned AesUnpadBlock(const unsigned char* block, unsigned size, int padding) {
    switch (padding) {
        case AesPaddingNone:
            return 0;
        case AesPaddingPkcs7: {
            if (size == 0) {
                return AesErrPadding;
            }
            const unsigned count = block[size - 1];
            if (count == 0 || count > size) {
                return AesErrPadding;
            }
            unsigned mismatch = 0;
            for (unsigned i = size - count; i < size; ++i) {
                mismatch |= block[i] ^ count;
            }
            return mismatch != 0 ? static_cast<unsigned>(AesErrPadding) : count;
        }
        default:
            return AesErrParam;
    }
}
