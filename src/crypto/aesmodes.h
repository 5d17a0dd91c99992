// Streaming AES in ECB, CBC, OFB and 128-bit CFB mode, with no padding or PKCS#7 padding for
// ECB and CBC. A pass is one reset, any number of updates and one final of the same direction:
//
//     AesInitContext(AesModeCbc, AesPaddingPkcs7, iv, &context);   // on a zeroed context
//     AesSetDecryptKey(key, 16, &context);
//     AesDecryptReset(&context);
//     AesDecryptUpdate(&context, in, inLen, out, &updateLen);
//     AesDecryptFinal(&context, out + updateLen, &finalLen);
//
// ECB and CBC need the key schedule of their direction; OFB and CFB run the forward cipher both
// ways, so they always take an encryption schedule. Results are AesResult codes (aes.h).
#ifndef VELMORA_CRYPTO_AESMODES_H
#define VELMORA_CRYPTO_AESMODES_H

#include "crypto/aes.h"

enum AesMode : int {
    AesModeEcb = 1,
    AesModeCbc = 2,
    AesModeOfb = 3,
    AesModeCfb = 4,
};

enum AesPadding : int {
    AesPaddingNone = 1,
    AesPaddingPkcs7 = 2,
};

// Stores mode and padding (unchecked; updates and finals reject bad values) and the 16-byte IV,
// or a zero IV when iv is null.
void AesInitContext(int mode, int padding, const unsigned char* iv, AesContext* context);

// Start a pass: nothing pending and, except in ECB, the IV copied into the feedback block.
int AesEncryptReset(AesContext* context);
int AesDecryptReset(AesContext* context);

// Process inLen bytes. out needs room for pendingCount + inLen bytes; *outLen receives the
// number written. Input and output must not overlap; an equal start address is rejected once
// there are blocks to process. Decryption always holds back at least one byte for the final.
int AesEncryptUpdate(AesContext* context, const unsigned char* in, unsigned inLen,
                     unsigned char* out, unsigned* outLen);
int AesDecryptUpdate(AesContext* context, const unsigned char* in, unsigned inLen,
                     unsigned char* out, unsigned* outLen);

// A whole ECB or CBC decryption pass over length bytes of cipher text, in place: the context is
// reset, the blocks are decrypted where they lie and the padding is checked and dropped, as a
// reset, an update and a final would (an empty text decrypts to nothing). *outLen receives the
// length of the plain text, which starts at data. A text of no whole number of blocks is
// AesErrCipherLength and is left as it was; OFB and CFB are AesErrParam.
int AesDecryptInPlace(AesContext* context, unsigned char* data, unsigned length, unsigned* outLen);

// End a pass, writing 0 to 16 bytes; out needs room for 16.
int AesEncryptFinal(AesContext* context, unsigned char* out, unsigned* outLen);
int AesDecryptFinal(AesContext* context, unsigned char* out, unsigned* outLen);

// Pads bytes used .. blockSize - 1 of a block. The number of padding bytes (0 for no padding
// of an empty block), or a result code: any result above 16 is a code.
unsigned AesPadBlock(unsigned char* block, unsigned used, unsigned blockSize, int padding);

// The number of padding bytes at the end of a decrypted block of size bytes, or a result code
// (above 16).
unsigned AesUnpadBlock(const unsigned char* block, unsigned size, int padding);

#endif  // VELMORA_CRYPTO_AESMODES_H
