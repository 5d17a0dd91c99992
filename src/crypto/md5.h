// The MD5 message digest of RFC 1321 over data given in any number of pieces.
//
//     MD5 md5;
//     md5.Update(data, length);   // any number of times
//     md5.Final(digest);          // 16 bytes; the object is then ready for a new message
#ifndef VELMORA_CRYPTO_MD5_H
#define VELMORA_CRYPTO_MD5_H

#include <cstdint>

class MD5 {
public:
    MD5();
    virtual ~MD5();

    // Starts a new message.
    void Init();

    // Absorbs length bytes; 0 bytes are allowed.
    void Update(const char* data, unsigned length);

    // Writes the 16-byte digest of everything absorbed since the last Init, then calls Init.
    void Final(char* digest);

protected:
    // The RFC 1321 compression of one 64-byte block into m_state.
    void Transform(const std::uint8_t* block);

    // Transform applied to m_buffer.
    void TransformBuffer();

    // Words to little-endian bytes and back, length counting bytes.
    void Encode(const std::uint32_t* words, char* bytes, unsigned length);
    void Decode(const std::uint8_t* bytes, std::uint32_t* words, unsigned length);

    std::uint32_t m_state[4];   // chaining values A, B, C, D
    std::uint32_t m_count[2];   // message bits absorbed, low word first
    std::uint8_t m_buffer[64];  // input not yet compressed: (m_count[0] >> 3) mod 64 bytes
};

#endif  // VELMORA_CRYPTO_MD5_H
