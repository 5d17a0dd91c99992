// The system's random bytes: every byte asked for is drawn, on both systems' sources.
#include "platform/systemrandom.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

TEST(SystemRandomTest, FillsEveryByteAskedFor) {
    // Sizes around the Windows source's words of four bytes. Each draw fills a buffer that
    // starts as a copy of the last one: an unfilled tail would stay equal.
    for (const std::size_t size : {1u, 3u, 4u, 5u, 16u, 17u, 257u}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char> first(size + 1, 0xA5);
        ASSERT_TRUE(platform::DrawSystemRandom(first.data(), size));
        EXPECT_EQ(0xA5, first[size]) << "a byte behind the buffer was written";
        // A byte stays the same by chance one time in 256: five draws never all leave it.
        std::vector<bool> changed(size, false);
        for (int draw = 0; draw < 5; ++draw) {
            std::vector<unsigned char> next = first;
            ASSERT_TRUE(platform::DrawSystemRandom(next.data(), size));
            for (std::size_t i = 0; i < size; ++i) {
                changed[i] = changed[i] || next[i] != first[i];
            }
        }
        for (std::size_t i = 0; i < size; ++i) {
            EXPECT_TRUE(changed[i]) << "byte " << i << " was never drawn";
        }
    }
}

TEST(SystemRandomTest, DrawsNothingForAnEmptyBuffer) {
    unsigned char byte = 0x5A;
    EXPECT_TRUE(platform::DrawSystemRandom(&byte, 0));
    EXPECT_EQ(0x5A, byte);
}

}  // namespace
