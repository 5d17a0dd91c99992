/*
 * Holds the Base64 encoder and its tolerant decoder to fixed texts and to round trips. The pointer
 * forms take and return lengths through a pointer and hand back a buffer the caller must free; the
 * string forms carry their own length and so keep zero bytes. The tolerant, round-trip and long
 * texts are decoded twice, into a new string and over the input itself, and both must give the
 * same bytes.
 */
#include "crypto/base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "crypto/hex.h"

namespace {

using namespace std::string_literals;

// RFC 4648, section 10.
const struct {
    const char* bytes;
    const char* text;
} kRfc4648Vectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

// The vectors cover each remainder of a group: "foo" fills one exactly, "foob" leaves one byte and
// takes two '=', "fooba" leaves two and takes one.
TEST(Base64Test, Rfc4648VectorsEncodeAndDecodeBack) {
    for (const auto& vector : kRfc4648Vectors) {
        SCOPED_TRACE(vector.bytes);
        EXPECT_EQ(vector.text, Base64EncodeText(vector.bytes));
        EXPECT_EQ(vector.bytes, Base64DecodeText(vector.text));
    }
}

TEST(Base64Test, EncodeReportsTheCharacterCountOfATerminatedText) {
    const unsigned char bytes[] = {'f', 'o', 'o', 'b'};
    // The count goes in as bytes and comes back as characters: 4 bytes make two groups, so 8,
    // without the terminator.
    unsigned nLength = sizeof bytes;
    char* pText = Base64Encode(bytes, &nLength);
    ASSERT_NE(nullptr, pText);
    EXPECT_EQ(8u, nLength);
    EXPECT_STREQ("Zm9vYg==", pText);
    std::free(pText);
}

// A refusal returns null and leaves the caller's count as it was.
TEST(Base64Test, EncodeRefusesMissingOrEmptyInput) {
    const unsigned char bytes[] = {1, 2, 3};
    unsigned nLength = 0;
    EXPECT_EQ(nullptr, Base64Encode(bytes, &nLength));
    EXPECT_EQ(0u, nLength);
    nLength = 3;
    EXPECT_EQ(nullptr, Base64Encode(nullptr, &nLength));
    EXPECT_EQ(3u, nLength);
    EXPECT_EQ(nullptr, Base64Encode(bytes, nullptr));
}

TEST(Base64Test, DecodeRefusesMissingOrEmptyTextAndSplitsInPlace) {
    // Starts nonzero so that the check after both refusals can tell an untouched count from one
    // set to 0.
    int nLength = 7;
    EXPECT_EQ(nullptr, Base64Decode(nullptr, &nLength));
    char szEmpty[] = "";
    EXPECT_EQ(nullptr, Base64Decode(szEmpty, &nLength));
    EXPECT_EQ(7, nLength);

    // Has to be a writable array, since the decoder puts a NUL over the separator.
    char szText[] = "QUJD REVG";
    char* pBytes = Base64Decode(szText, &nLength);
    ASSERT_NE(nullptr, pBytes);
    EXPECT_EQ(6, nLength);
    EXPECT_STREQ("ABCDEF", pBytes);
    EXPECT_EQ('\0', szText[4]);  // the separator that ended the first run
    std::free(pBytes);
}

// Groups count only within a run between separators, and a short rest of a run is dropped. A byte
// comes out only if the character giving its low bits is valid, which '=' is not. So "Q\x80JD"
// loses its first byte; the second takes 0xF0 from the invalid character and 2 from 'J' (9 >> 2),
// giving 0xF2, and "C" follows.
TEST(Base64Test, TolerantDecoding) {
    const struct {
        const char* name;
        std::string text;
        std::string bytes;
    } cases[] = {
        {"whole group", "QUJD", "ABC"},
        {"one pad character", "QUI=", "AB"},
        {"two pad characters", "QQ==", "A"},
        {"CR LF between groups", "QUJD\r\nREVG", "ABCDEF"},
        {"space between groups", "QUJD REVG", "ABCDEF"},
        {"mixed separators around and between", " \t\r\nQUJD\n \t\rREVG\r\n ", "ABCDEF"},
        {"two-character rest ignored", "QUJDRA", "ABC"},
        {"run of one character", "Q", ""},
        {"run of two characters", "QU", ""},
        {"short runs between groups", "QUJD QU Q REVG", "ABCDEF"},
        {"padding ends only its own group", "QQ==QUJD", "AABC"},
        {"group split by a separator is lost", "QU\r\nJD", ""},
        {"separators only", "\r\n\t  \n", ""},
        {"stray padding", "====", ""},
        {"zero bytes", "AAAA", "\0\0\0"s},
        // An invalid character counts with all bits set where it enters a byte.
        {"invalid first character", "\x80UJD",
         "\xfd"
         "BC"},
        {"invalid second character", "Q\x80JD",
         "\xf2"
         "C"},
        {"invalid third character",
         "QU\xff"
         "D",
         "A\xc3"},
        {"text ends at its first NUL", "QUJD\0REVG"s, "ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bytes, Base64DecodeText(c.text));
        // The same bytes decoded in place of the text's own characters.
        std::string inPlace = c.text;
        auto* pOut = reinterpret_cast<unsigned char*>(&inPlace[0]);
        // Decoding finishes before the resize cuts the string to the bytes written: the 9
        // characters of "QUJD REVG" become 6.
        inPlace.resize(Base64DecodeInto(inPlace.data(), inPlace.size(), pOut));
        EXPECT_EQ(c.bytes, inPlace);
    }
}

TEST(Base64Test, BytesWithZerosAndHighValuesRoundTrip) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
        bytes += '\0';
    }
    // 37 leaves 1 when divided by 3, so successive lengths cycle through no padding, two '=' and
    // one '='.
    for (std::size_t length = 0; length <= bytes.size(); length += 37) {
        SCOPED_TRACE(length);
        const std::string prefix = bytes.substr(0, length);
        const std::string text = Base64EncodeText(prefix);
        // Groups are rounded up: 37 bytes give 39 / 3 * 4 = 52 characters.
        EXPECT_EQ((length + 2) / 3 * 4, text.size());
        EXPECT_EQ(prefix, Base64DecodeText(text));
        std::string inPlace = text;
        inPlace.resize(Base64DecodeInto(inPlace.data(), inPlace.size(),
                                        reinterpret_cast<unsigned char*>(&inPlace[0])));
        EXPECT_EQ(prefix, inPlace);
    }
}

// Texts long enough for the vector engines' blocks: the alphabet in order decodes to bytes that
// any Base64 decoder gives, in one line, in lines, and around padding within the text.
TEST(Base64Test, LongTextsOfTheWholeAlphabet) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Written out in hex so that the expectation doesn't rest on the encoder: "ABCD" has the
    // values 0 to 3, which pack into 00 10 83.
    const cryptotest::Bytes decoded = cryptotest::FromHex(
        "00108310518720928b30d38f41149351559761969b71d79f8218a39259a7a29aabb2dbafc31cb3d35db7e39e"
        "bbf3dfbf");
    // Built from a range because the first byte is zero, where a C string would end.
    const std::string bytes(decoded.begin(), decoded.end());
    // Line breaks move the later alphabets to offsets 66, 132 and 197, off the multiples of 64.
    // "QQ==" is a whole group, so the groups after it stay aligned.
    const struct {
        const char* name;
        std::string text;
        std::string bytes;
    } cases[] = {
        {"one line", alphabet + alphabet + alphabet + alphabet, bytes + bytes + bytes + bytes},
        {"lines", alphabet + "\r\n" + alphabet + "\r\n" + alphabet + "\n" + alphabet,
         bytes + bytes + bytes + bytes},
        {"padding within", alphabet + alphabet + "QQ==" + alphabet + alphabet,
         bytes + bytes + "A" + bytes + bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bytes, Base64DecodeText(c.text));
        std::string inPlace = c.text;
        inPlace.resize(Base64DecodeInto(inPlace.data(), inPlace.size(),
                                        reinterpret_cast<unsigned char*>(&inPlace[0])));
        EXPECT_EQ(c.bytes, inPlace);
    }
}

}  // namespace
