#include "crypto/base64engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "crypto/base64.h"
#include "crypto/base64simd.h"
#include "crypto/stackoffset.h"

namespace {

using crypto::Base64Engine;

const char* NameOf(Base64Engine engine) {
    switch (engine) {
        case Base64Engine::Portable:
            return "portable";
        case Base64Engine::Ssse3:
            return "SSSE3";
        case Base64Engine::Avx2:
            return "AVX2";
    }
    return "?";
}

// The vector engines this processor can run, each to be held against the portable one.
std::vector<Base64Engine> VectorEngines() {
    std::vector<Base64Engine> engines;
    for (const Base64Engine engine : {Base64Engine::Ssse3, Base64Engine::Avx2}) {
        if (crypto::Base64EngineAvailable(engine)) {
            engines.push_back(engine);
        }
    }
    return engines;
}

// Chooses an engine for one scope, then returns to the automatic choice.
class ScopedBase64Engine {
public:
    explicit ScopedBase64Engine(Base64Engine engine) {
        EXPECT_TRUE(crypto::UseBase64Engine(engine)) << NameOf(engine);
    }
    ~ScopedBase64Engine() { crypto::ForcePortableBase64(false); }
    ScopedBase64Engine(const ScopedBase64Engine&) = delete;
    ScopedBase64Engine& operator=(const ScopedBase64Engine&) = delete;
};

TEST(Base64EngineTest, ChoosingAndForcingTheEngine) {
    const Base64Engine fastest = crypto::FastestBase64Engine();
    EXPECT_TRUE(crypto::Base64EngineAvailable(Base64Engine::Portable));
    crypto::ForcePortableBase64(true);
    EXPECT_EQ(Base64Engine::Portable, crypto::ActiveBase64Engine());
    for (const Base64Engine engine : {Base64Engine::Ssse3, Base64Engine::Avx2}) {
        SCOPED_TRACE(NameOf(engine));
        const bool bAvailable = crypto::Base64EngineAvailable(engine);
        EXPECT_EQ(static_cast<int>(engine) <= static_cast<int>(fastest), bAvailable);
        const Base64Engine before = crypto::ActiveBase64Engine();
        EXPECT_EQ(bAvailable, crypto::UseBase64Engine(engine));
        EXPECT_EQ(bAvailable ? engine : before, crypto::ActiveBase64Engine());
    }
    crypto::ForcePortableBase64(false);
    EXPECT_EQ(fastest, crypto::ActiveBase64Engine());
#if !VELMORA_BASE64_AVX2_ENGINE
    EXPECT_NE(Base64Engine::Avx2, fastest);
#endif
#if !VELMORA_BASE64_SSSE3_ENGINE
    EXPECT_EQ(Base64Engine::Portable, fastest);
#endif
}

// The tests that hold the vector engines against the portable one, skipped where the processor
// runs none of them.
class Base64VectorEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (VectorEngines().empty()) {
            GTEST_SKIP() << "this processor runs only the portable engine";
        }
    }
};

// A text of every alphabet character at many offsets of a block, ending in one '='.
std::string SampleText() {
    std::string bytes;
    for (int i = 0; i < 149; ++i) {
        bytes += static_cast<char>(i * 37 + 11);
    }
    return Base64EncodeText(bytes);
}

// What the decoders give for one text: Base64DecodeText; Base64DecodeInto in place and into a
// buffer of exactly the room it asks for (the sanitizers see any access beyond either); and
// Base64Decode with the text it leaves split.
struct Decodings {
    std::string text;
    std::string inPlace;
    std::string into;
    std::string buffer;
    std::string split;
    bool operator==(const Decodings& other) const {
        return text == other.text && inPlace == other.inPlace && into == other.into &&
               buffer == other.buffer && split == other.split;
    }
};

Decodings DecodeEveryWay(const std::string& text) {
    Decodings decodings;
    decodings.text = Base64DecodeText(text);
    std::vector<unsigned char> chars(text.begin(), text.end());
    const std::size_t nInPlace = chars.empty()
                                     ? 0
                                     : Base64DecodeInto(reinterpret_cast<const char*>(chars.data()),
                                                        chars.size(), chars.data());
    decodings.inPlace.assign(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(nInPlace));
    std::vector<unsigned char> room(text.size() / 4 * 3 + 1);
    decodings.into.assign(reinterpret_cast<const char*>(room.data()),
                          Base64DecodeInto(text.data(), text.size(), room.data()));
    std::string terminated(text.c_str());
    int nBytes = -1;
    if (char* pBytes = Base64Decode(&terminated[0], &nBytes)) {
        decodings.buffer.assign(pBytes, static_cast<std::size_t>(nBytes));
        std::free(pBytes);
    }
    decodings.split = terminated;
    return decodings;
}

std::string Printable(const std::string& text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string printable;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            printable += c;
        } else {
            printable += "\\x";
            printable += kDigits[byte >> 4];
            printable += kDigits[byte & 15];
        }
    }
    return printable;
}

// Every vector engine gives, every way, the portable engine's bytes for each text.
void ExpectEnginesAgree(const std::vector<std::string>& texts) {
    std::vector<Decodings> expected;
    {
        ScopedBase64Engine portable(Base64Engine::Portable);
        for (const std::string& text : texts) {
            expected.push_back(DecodeEveryWay(text));
        }
    }
    for (const Base64Engine engine : VectorEngines()) {
        ScopedBase64Engine vector(engine);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (!(DecodeEveryWay(texts[i]) == expected[i])) {
                ADD_FAILURE() << NameOf(engine) << " differs on \"" << Printable(texts[i]) << '"';
                return;  // one text tells; thousands would drown it
            }
        }
    }
}

TEST_F(Base64VectorEngineTest, EnginesAgreeOnEveryPrefixOfAValidText) {
    const std::string sample = SampleText();
    std::vector<std::string> texts;
    for (std::size_t length = 0; length <= sample.size(); ++length) {
        texts.push_back(sample.substr(0, length));
    }
    ExpectEnginesAgree(texts);
}

// A separator in place of each character, or put between two, at every offset of the blocks
// and every remainder after them.
TEST_F(Base64VectorEngineTest, EnginesAgreeWithASeparatorAtEveryOffset) {
    const std::string sample = SampleText();
    std::vector<std::string> texts;
    for (const char separator : {'\r', '\n', '\t', ' '}) {
        for (std::size_t offset = 0; offset <= sample.size(); ++offset) {
            std::string inserted = sample;
            inserted.insert(offset, 1, separator);
            texts.push_back(inserted);
            if (offset < sample.size()) {
                std::string replaced = sample;
                replaced[offset] = separator;
                texts.push_back(replaced);
            }
        }
    }
    ExpectEnginesAgree(texts);
}

// Every byte value in place of each character of the first blocks: the translation of every
// alphabet character, and the rejection of every other byte, at every lane of a block.
TEST_F(Base64VectorEngineTest, EnginesAgreeWithEveryByteAtEveryOffsetOfABlock) {
    const std::string sample = SampleText();
    std::vector<std::string> texts;
    for (int value = 1; value < 256; ++value) {
        for (std::size_t offset = 0; offset < 80; ++offset) {
            std::string text = sample;
            text[offset] = static_cast<char>(value);
            texts.push_back(text);
        }
    }
    ExpectEnginesAgree(texts);
}

// The text ends at a NUL anywhere; padding anywhere, as texts that are several encodings one
// after the other have it.
TEST_F(Base64VectorEngineTest, EnginesAgreeOnNulsAndPaddingWithinTheText) {
    const std::string sample = SampleText();
    std::vector<std::string> texts;
    for (std::size_t offset = 0; offset < sample.size(); ++offset) {
        std::string text = sample;
        text[offset] = '\0';
        texts.push_back(text);
    }
    std::string joined;
    for (std::size_t length = 1; length <= 60; ++length) {
        joined += Base64EncodeText(sample.substr(length, length));
        texts.push_back(joined);
    }
    ExpectEnginesAgree(texts);
}

// Long texts as they come, in one line or in lines of 64 or 76 with either line break, and
// random texts with a few characters of every kind put in or overwritten.
TEST_F(Base64VectorEngineTest, EnginesAgreeOnLinesAndRandomDamage) {
    std::mt19937 random(20261226);
    auto below = [&random](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    std::string bytes;
    for (int i = 0; i < 6000; ++i) {
        bytes += static_cast<char>(below(256));
    }
    const std::string line = Base64EncodeText(bytes);
    std::vector<std::string> texts = {line};
    for (const std::size_t width : {64u, 76u}) {
        for (const char* szBreak : {"\n", "\r\n"}) {
            std::string lines;
            for (std::size_t i = 0; i < line.size(); i += width) {
                lines += line.substr(i, width) + szBreak;
            }
            texts.push_back(lines);
        }
    }
    const char kDamage[] = "\r\n\t =\x80\xff-_.*@[`{\x01";
    for (int round = 0; round < 3000; ++round) {
        std::string text = line.substr(below(line.size()), below(400));
        for (std::size_t n = below(5); n > 0 && !text.empty(); --n) {
            const char c = below(8) == 0 ? '\0' : kDamage[below(sizeof kDamage - 1)];
            const std::size_t offset = below(text.size());
            if (below(2) == 0) {
                text[offset] = c;
            } else {
                text.insert(offset, 1, c);
            }
        }
        texts.push_back(text);
    }
    ExpectEnginesAgree(texts);
}

// The block decoders do take the plain stretches: all of a valid text but fewer than 20
// characters, its wide stores' due, and up to the block that holds the first other character.
TEST_F(Base64VectorEngineTest, BlockDecodersTakeTheBlocksBeforeTheFirstOtherCharacter) {
    const std::string sample = SampleText();
    const auto* pSample = reinterpret_cast<const unsigned char*>(sample.data());
    std::string expected;
    {
        ScopedBase64Engine portable(Base64Engine::Portable);
        EXPECT_EQ(nullptr, crypto::ActiveBase64BlockDecoder());
        expected = Base64DecodeText(sample);
    }
    for (const Base64Engine engine : VectorEngines()) {
        SCOPED_TRACE(NameOf(engine));
        ScopedBase64Engine vector(engine);
        const crypto::Base64BlockDecoder decodeBlocks = crypto::ActiveBase64BlockDecoder();
        ASSERT_NE(nullptr, decodeBlocks);
        for (std::size_t length = 0; length <= sample.size(); ++length) {
            std::vector<unsigned char> out(length / 4 * 3 + 1);
            const std::size_t nDone = decodeBlocks(pSample, length, out.data());
            EXPECT_EQ(0u, nDone % 16) << length;
            EXPECT_LE(nDone, length);
            EXPECT_LT(length - nDone, 20u) << length;
            EXPECT_EQ(
                expected.substr(0, nDone / 4 * 3),
                std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(nDone / 4 * 3)));
        }
        for (std::size_t offset = 0; offset < 100; ++offset) {
            std::string text = sample;
            text[offset] = '=';
            std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
            const std::size_t nDone = decodeBlocks(
                reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data());
            EXPECT_EQ(offset / 16 * 16, nDone) << offset;
        }
    }
}

#if VELMORA_BASE64_SSSE3_ENGINE && defined(__i386__)
// The SSSE3 entry point realigns the stack for its vectors.
TEST(Base64EngineTest, Ssse3BlocksTakeAnyStackAlignment) {
    if (!crypto::Base64EngineAvailable(Base64Engine::Ssse3)) {
        GTEST_SKIP() << "this processor has no SSSE3";
    }
    const std::string sample = SampleText();
    std::string expected;
    {
        ScopedBase64Engine portable(Base64Engine::Portable);
        expected = Base64DecodeText(sample).substr(0, 144);  // 192 of its 200 characters
    }
    auto word = [](const void* pointer) { return reinterpret_cast<std::uint32_t>(pointer); };
    for (unsigned offset : {4u, 8u, 12u}) {
        SCOPED_TRACE(offset);
        std::vector<unsigned char> out(sample.size() / 4 * 3 + 1);
        cryptotest::CallWithStackOffset(
            reinterpret_cast<std::uint32_t>(&crypto::Base64Ssse3DecodeBlocks),
            {word(sample.data()), static_cast<std::uint32_t>(sample.size()), word(out.data()), 0,
             0},
            offset);
        EXPECT_EQ(expected, std::string(out.begin(), out.begin() + 144));
    }
}
#endif

// Not tests of the library: they run the vector instructions without asking the processor
// first, so that a run on an emulated processor without them can show that it really stops
// there. On a processor with them they decode the blocks of a known text.
#if VELMORA_BASE64_SSSE3_ENGINE || VELMORA_BASE64_AVX2_ENGINE
const char kProbeText[] = "TWFuIGlzIGRpc3Rpbmd1aXNoZWQsIG5vdCBvbmx5IGJ5IGhpcyByZWFzb24s";
const char kProbeBytes[] = "Man is distinguished, not only by his reason,";

std::string ProbeBlocks(crypto::Base64BlockDecoder decodeBlocks) {
    const std::string text = kProbeText;
    std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
    const std::size_t nDone =
        decodeBlocks(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data());
    return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(nDone / 4 * 3));
}
#endif

#if VELMORA_BASE64_SSSE3_ENGINE
TEST(Base64EngineProbe, DISABLED_RunsTheSsse3InstructionsWithoutAsking) {
    EXPECT_EQ(std::string(kProbeBytes).substr(0, 36), ProbeBlocks(crypto::Base64Ssse3DecodeBlocks));
}
#endif

#if VELMORA_BASE64_AVX2_ENGINE
TEST(Base64EngineProbe, DISABLED_RunsTheAvx2InstructionsWithoutAsking) {
    EXPECT_EQ(std::string(kProbeBytes).substr(0, 36), ProbeBlocks(crypto::Base64Avx2DecodeBlocks));
}
#endif

}  // namespace
