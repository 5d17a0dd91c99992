// The SHA-1 digest of FIPS 180-4 over one buffer, in one call.
#ifndef VELMORA_CRYPTO_SHA1_H
#define VELMORA_CRYPTO_SHA1_H

// Writes the 20-byte digest of the length bytes at data, most significant byte of each state
// word first on every processor. A negative length is no message: the digest is all zero bytes.
void Sha1Digest(const void* data, int length, unsigned char digest[20]);

#endif  // VELMORA_CRYPTO_SHA1_H
