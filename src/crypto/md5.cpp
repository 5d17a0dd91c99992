#include "crypto/md5.h"

#include <cstring>

#include "crypto/byteorder.h"

namespace crypto {
namespace {

const std::uint8_t Md5Padding[64] = {0x80};

inline std::uint32_t RotateLeft(std::uint32_t x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}

// F in an equivalent form with one operation less on the critical path.
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return z ^ (x & (y ^ z));  // (x & y) | (~x & z)
}
// (x & z) | (y & ~z) as a sum of its two disjoint halves: the half without x joins the early
// sum of a step, so that only one AND and one addition wait for x.
inline std::uint32_t GWithoutX(std::uint32_t y, std::uint32_t z) {
    return y & ~z;
}
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (x | ~z);
}

// One step of a round: a = b + ((a + f(b, c, d) + x + t) <<< s). The sum that does not wait
// for b is formed first, so that only f, one addition and the rotation wait for it.
template <std::uint32_t (*f)(std::uint32_t, std::uint32_t, std::uint32_t)>
inline void Step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                 std::uint32_t x, unsigned s, std::uint32_t t) {
    const std::uint32_t early = a + x + t;
    a = b + RotateLeft(early + f(b, c, d), s);
}

inline void StepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t x, unsigned s, std::uint32_t t) {
    const std::uint32_t early = a + x + t + GWithoutX(c, d);
    a = b + RotateLeft(early + (b & d), s);
}

}  // namespace
}  // namespace crypto

using crypto::F;
using crypto::H;
using crypto::I;
using crypto::Md5Padding;
using crypto::Step;
using crypto::StepG;

MD5::MD5() {
    Init();
}

MD5::~MD5() = default;

void MD5::Init() {
    m_count[0] = 0;
    m_count[1] = 0;
    m_state[0] = 0x67452301;
    m_state[1] = 0xEFCDAB89;
    m_state[2] = 0x98BADCFE;
    m_state[3] = 0x10325476;
    std::memset(m_buffer, 0, sizeof m_buffer);
}

void MD5::Update(const char* data, unsigned length) {
    const unsigned index = (m_count[0] >> 3) & 0x3F;
    const std::uint32_t nOldLow = m_count[0];
    m_count[0] += length << 3;
    if (m_count[0] < nOldLow) {
        ++m_count[1];
    }
    m_count[1] += length >> 29;

    const unsigned part = 64 - index;
    if (length < part) {
        if (length != 0) {
            std::memcpy(m_buffer + index, data, length);
        }
        return;
    }
    std::memcpy(m_buffer + index, data, part);
    Transform(m_buffer);
    unsigned offset = part;
    for (; length - offset >= 64; offset += 64) {
        Transform(reinterpret_cast<const std::uint8_t*>(data + offset));
    }
    std::memcpy(m_buffer, data + offset, length - offset);
}

void MD5::Final(char* digest) {
    char bits[8];
    Encode(m_count, bits, 8);
    const unsigned index = (m_count[0] >> 3) & 0x3F;
    const unsigned nPad = index < 56 ? 56 - index : 120 - index;
    Update(reinterpret_cast<const char*>(Md5Padding), nPad);
    Update(bits, 8);
    Encode(m_state, digest, 16);
    Init();
}

void MD5::Transform(const std::uint8_t* block) {
    std::uint32_t a = m_state[0];
    std::uint32_t b = m_state[1];
    std::uint32_t c = m_state[2];
    std::uint32_t d = m_state[3];
    std::uint32_t x[16];
    Decode(block, x, 64);

    // Round 1
    Step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
    Step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    Step<F>(c, d, a, b, x[2], 17, 0x242070db);
    Step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    Step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
    Step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    Step<F>(c, d, a, b, x[6], 17, 0xa8304613);
    Step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    Step<F>(a, b, c, d, x[8], 7, 0x698098d8);
    Step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    Step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
    Step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    Step<F>(a, b, c, d, x[12], 7, 0x6b901122);
    Step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    Step<F>(c, d, a, b, x[14], 17, 0xa679438e);
    Step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    // Round 2
    StepG(a, b, c, d, x[1], 5, 0xf61e2562);
    StepG(d, a, b, c, x[6], 9, 0xc040b340);
    StepG(c, d, a, b, x[11], 14, 0x265e5a51);
    StepG(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    StepG(a, b, c, d, x[5], 5, 0xd62f105d);
    StepG(d, a, b, c, x[10], 9, 0x02441453);
    StepG(c, d, a, b, x[15], 14, 0xd8a1e681);
    StepG(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    StepG(a, b, c, d, x[9], 5, 0x21e1cde6);
    StepG(d, a, b, c, x[14], 9, 0xc33707d6);
    StepG(c, d, a, b, x[3], 14, 0xf4d50d87);
    StepG(b, c, d, a, x[8], 20, 0x455a14ed);
    StepG(a, b, c, d, x[13], 5, 0xa9e3e905);
    StepG(d, a, b, c, x[2], 9, 0xfcefa3f8);
    StepG(c, d, a, b, x[7], 14, 0x676f02d9);
    StepG(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Round 3
    Step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
    Step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    Step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
    Step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    Step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
    Step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    Step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
    Step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    Step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
    Step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    Step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
    Step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    Step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
    Step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    Step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
    Step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    // Round 4
    Step<I>(a, b, c, d, x[0], 6, 0xf4292244);
    Step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    Step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
    Step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    Step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
    Step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    Step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
    Step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    Step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
    Step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    Step<I>(c, d, a, b, x[6], 15, 0xa3014314);
    Step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    Step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
    Step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    Step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    Step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::TransformBuffer() {
    Transform(m_buffer);
}

// Both serve whole words only: the digest, the bit count and a block are 16, 8 and 64 bytes.
void MD5::Encode(const std::uint32_t* words, char* bytes, unsigned length) {
    for (unsigned i = 0; i + 4 <= length; i += 4) {
        crypto::StoreLe32(bytes + i, words[i / 4]);
    }
}

void MD5::Decode(const std::uint8_t* bytes, std::uint32_t* words, unsigned length) {
    for (unsigned i = 0; i + 4 <= length; i += 4) {
        words[i / 4] = crypto::LoadLe32(bytes + i);
    }
}
