#include "crypto/md5.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "crypto/hex.h"

using cryptotest::ToHex;

namespace {

std::string DigestOf(MD5& md5) {
    unsigned char digest[16];
    md5.Final(reinterpret_cast<char*>(digest));
    return ToHex(digest, sizeof digest);
}

// The message fed in pieces that end at the given offsets, then the rest.
std::string DigestInPieces(const std::string& message, const std::vector<std::size_t>& splits) {
    MD5 md5;
    std::size_t offset = 0;
    for (std::size_t split : splits) {
        md5.Update(message.data() + offset, static_cast<unsigned>(split - offset));
        offset = split;
    }
    md5.Update(message.data() + offset, static_cast<unsigned>(message.size() - offset));
    return DigestOf(md5);
}

const struct {
    std::string message;
    const char* digest;
} kKnownDigests[] = {
    // RFC 1321, appendix A.5.
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    // Lengths around the padding boundary; from 56 bytes on the padding needs another block.
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
};

TEST(Md5Test, KnownDigestsInOnePieceAndInPieces) {
    const std::vector<std::vector<std::size_t>> splitSets = {{7},  {55}, {56},
                                                             {63}, {64}, {1, 2, 3, 64, 65, 119}};
    for (const auto& known : kKnownDigests) {
        SCOPED_TRACE(known.message.size());
        EXPECT_EQ(known.digest, DigestInPieces(known.message, {}));
        for (const auto& splits : splitSets) {
            std::vector<std::size_t> inRange;
            for (std::size_t split : splits) {
                if (split <= known.message.size()) {
                    inRange.push_back(split);
                }
            }
            EXPECT_EQ(known.digest, DigestInPieces(known.message, inRange))
                << ::testing::PrintToString(inRange);
        }
    }
}

TEST(Md5Test, FinalStartsANewMessage) {
    MD5 md5;
    md5.Update("abc", 3);
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", DigestOf(md5));
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", DigestOf(md5));
    md5.Update("a", 1);
    EXPECT_EQ("0cc175b9c0f1b6a831c399e269772661", DigestOf(md5));
}

TEST(Md5Test, InitDiscardsWhatWasAbsorbed) {
    MD5 md5;
    md5.Update("discarded", 9);
    md5.Init();
    md5.Update("abc", 3);
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", DigestOf(md5));
}

class CountingMd5 : public MD5 {
public:
    explicit CountingMd5(int* destroyed) : m_destroyed(destroyed) {}
    ~CountingMd5() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

TEST(Md5Test, DeletesThroughABasePointer) {
    int nDestroyed = 0;
    std::unique_ptr<MD5> md5 = std::make_unique<CountingMd5>(&nDestroyed);
    md5.reset();
    EXPECT_EQ(1, nDestroyed);
}

}  // namespace
