#include "crypto/aesengine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "crypto/aes.h"
#include "crypto/aesenginerun.h"
#include "crypto/aesmodes.h"
#include "crypto/aesni.h"
#include "crypto/hex.h"
#include "crypto/stackoffset.h"

using cryptotest::Bytes;
using cryptotest::FromHex;
using cryptotest::ScopedAesEngine;
using cryptotest::ToHex;

namespace {

TEST(AesEngineTest, ForcingGivesThePortableEngineAndReleasingTheProcessorsChoice) {
    {
        ScopedAesEngine portable(true);
        EXPECT_EQ(crypto::AesEngine::Portable, crypto::ActiveAesEngine());
    }
    ScopedAesEngine automatic(false);
    EXPECT_EQ(
        crypto::HardwareAesAvailable() ? crypto::AesEngine::AesNi : crypto::AesEngine::Portable,
        crypto::ActiveAesEngine());
}

struct Outcome {
    int result = AesOk;  // the first non-zero result, else 0
    Bytes out;
    Bytes feedback;  // the chaining block after the pass
    bool operator==(const Outcome& other) const {
        return result == other.result && out == other.out && feedback == other.feedback;
    }
};

// One pass over input, fed in pieces that end at the given offsets and at the end.
Outcome RunPass(bool bEncrypt, int mode, int padding, const Bytes& key, const Bytes& iv,
                const Bytes& input, const std::vector<std::size_t>& ends) {
    AesContext context;
    std::memset(&context, 0, sizeof context);
    AesInitContext(mode, padding, iv.data(), &context);
    const unsigned nKey = static_cast<unsigned>(key.size());
    Outcome outcome;
    outcome.result = bEncrypt || mode == AesModeOfb || mode == AesModeCfb
                         ? AesSetEncryptKey(key.data(), nKey, &context)
                         : AesSetDecryptKey(key.data(), nKey, &context);
    bEncrypt ? AesEncryptReset(&context) : AesDecryptReset(&context);
    outcome.out.resize(input.size() + 16);
    unsigned nOut = 0;
    std::size_t offset = 0;
    for (std::size_t end : ends) {
        unsigned nWritten = 0;
        const unsigned nIn = static_cast<unsigned>(end - offset);
        const int result = bEncrypt ? AesEncryptUpdate(&context, input.data() + offset, nIn,
                                                       outcome.out.data() + nOut, &nWritten)
                                    : AesDecryptUpdate(&context, input.data() + offset, nIn,
                                                       outcome.out.data() + nOut, &nWritten);
        outcome.result = outcome.result != AesOk ? outcome.result : result;
        nOut += nWritten;
        offset = end;
    }
    unsigned nFinal = 0;
    const int result = bEncrypt ? AesEncryptFinal(&context, outcome.out.data() + nOut, &nFinal)
                                : AesDecryptFinal(&context, outcome.out.data() + nOut, &nFinal);
    outcome.result = outcome.result != AesOk ? outcome.result : result;
    outcome.out.resize(nOut + nFinal);
    outcome.feedback.assign(context.feedback, context.feedback + 16);
    return outcome;
}

// The same passes on both engines: random keys of every size, IVs, lengths from nothing to a
// few hundred blocks (whole groups of parallel blocks and every remainder) and random splits,
// in every mode and both directions. Decrypting random bytes with PKCS#7 also compares the
// padding failures.
TEST(AesEngineTest, HardwareAndPortableEnginesAgree) {
    if (!crypto::HardwareAesAvailable()) {
        GTEST_SKIP() << "this processor has no AES instructions";
    }
    std::mt19937 random(20261224);
    auto below = [&random](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    auto fill = [&below](std::size_t count) {
        Bytes bytes(count);
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(below(256));
        }
        return bytes;
    };
    const int modes[] = {AesModeEcb, AesModeCbc, AesModeOfb, AesModeCfb};
    for (int round = 0; round < 600; ++round) {
        const int mode = modes[below(4)];
        const bool bEncrypt = below(2) == 0;
        const int padding = below(2) == 0 ? AesPaddingPkcs7 : AesPaddingNone;
        const Bytes key = fill(16 + 8 * below(3));
        const Bytes iv = fill(16);
        const std::size_t length = below(4) == 0 ? below(6000) : below(300);
        const Bytes input = fill(length);
        std::vector<std::size_t> ends;
        for (std::size_t end = 0; end < length && below(3) != 0;) {
            end += below(length - end + 1);
            ends.push_back(end);
        }
        ends.push_back(length);
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << ", mode " << mode << (bEncrypt ? " enc" : " dec")
                     << ", padding " << padding << ", key " << key.size() << ", length " << length
                     << ", pieces " << ends.size());
        Outcome hardware;
        {
            ScopedAesEngine engine(false);
            ASSERT_EQ(crypto::AesEngine::AesNi, crypto::ActiveAesEngine());
            hardware = RunPass(bEncrypt, mode, padding, key, iv, input, ends);
        }
        ScopedAesEngine engine(true);
        const Outcome portable = RunPass(bEncrypt, mode, padding, key, iv, input, ends);
        EXPECT_EQ(portable.result, hardware.result);
        EXPECT_EQ(ToHex(portable.out), ToHex(hardware.out));
        EXPECT_EQ(ToHex(portable.feedback), ToHex(hardware.feedback));
    }
}

#if VELMORA_AESNI_ENGINE && defined(__i386__)
using cryptotest::CallWithStackOffset;

// The engine's entry points realign the stack for their vectors: on 32-bit x86 a caller owes
// only 4-byte alignment, and a spilled vector at a misaligned address would fault.
TEST(AesEngineTest, EntryPointsTakeAnyStackAlignment) {
    if (!crypto::HardwareAesAvailable()) {
        GTEST_SKIP() << "this processor has no AES instructions";
    }
    const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f");
    AesContext encrypt;
    AesContext decrypt;
    std::memset(&encrypt, 0, sizeof encrypt);
    std::memset(&decrypt, 0, sizeof decrypt);
    ASSERT_EQ(AesOk, AesSetEncryptKey(key.data(), 16, &encrypt));
    ASSERT_EQ(AesOk, AesSetDecryptKey(key.data(), 16, &decrypt));
    const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    const char kCipher[] = "69c4e0d86a7b0430d8cdb78070b4c55a";
    auto word = [](const void* pointer) { return reinterpret_cast<std::uint32_t>(pointer); };
    for (unsigned offset : {4u, 8u, 12u}) {
        SCOPED_TRACE(offset);
        Bytes block = plain;
        CallWithStackOffset(reinterpret_cast<std::uint32_t>(&crypto::AesNiEncryptBlock),
                            {word(&encrypt.keySchedule), word(block.data()), 0, 0, 0}, offset);
        EXPECT_EQ(kCipher, ToHex(block));
        CallWithStackOffset(reinterpret_cast<std::uint32_t>(&crypto::AesNiDecryptBlock),
                            {word(&decrypt.keySchedule), word(block.data()), 0, 0, 0}, offset);
        EXPECT_EQ(ToHex(plain), ToHex(block));

        // Runs long enough for the parallel groups: ECB and CBC of 9 copies of the block.
        Bytes run;
        for (int i = 0; i < 9; ++i) {
            run.insert(run.end(), plain.begin(), plain.end());
        }
        Bytes out(run.size());
        CallWithStackOffset(reinterpret_cast<std::uint32_t>(&crypto::AesNiEcbEncrypt),
                            {word(&encrypt.keySchedule), word(run.data()), word(out.data()), 9, 0},
                            offset);
        EXPECT_EQ(kCipher, ToHex(out.data() + 128, 16));
        CallWithStackOffset(reinterpret_cast<std::uint32_t>(&crypto::AesNiEcbDecrypt),
                            {word(&decrypt.keySchedule), word(out.data()), word(out.data()), 9, 0},
                            offset);
        EXPECT_EQ(ToHex(run), ToHex(out));

        unsigned char feedback[16] = {};
        CallWithStackOffset(
            reinterpret_cast<std::uint32_t>(&crypto::AesNiCbcEncrypt),
            {word(&encrypt.keySchedule), word(feedback), word(run.data()), word(out.data()), 9},
            offset);
        EXPECT_EQ(kCipher, ToHex(out.data(), 16));
        std::memset(feedback, 0, sizeof feedback);
        CallWithStackOffset(
            reinterpret_cast<std::uint32_t>(&crypto::AesNiCbcDecrypt),
            {word(&decrypt.keySchedule), word(feedback), word(out.data()), word(out.data()), 9},
            offset);
        EXPECT_EQ(ToHex(run), ToHex(out));
    }
}
#endif

#if VELMORA_AESNI_ENGINE
// Not a test of the library: it runs the AES instructions without asking the processor first,
// so that a run on an emulated processor without them can show that it really stops there.
// On a processor with them it checks FIPS-197 C.1.
TEST(AesEngineProbe, DISABLED_RunsTheInstructionsWithoutAsking) {
    const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f");
    AesContext context;
    std::memset(&context, 0, sizeof context);
    ASSERT_EQ(AesOk, AesSetEncryptKey(key.data(), 16, &context));
    Bytes block = FromHex("00112233445566778899aabbccddeeff");
    crypto::AesNiEncryptBlock(&context.keySchedule, block.data());
    EXPECT_EQ("69c4e0d86a7b0430d8cdb78070b4c55a", ToHex(block));
}
#endif

}  // namespace
