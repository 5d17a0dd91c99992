// File names as bytes through UTF-16 and back: every byte string survives, and no UTF-16 text
// that some other text already stands for is accepted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf16.h"

namespace {

std::wstring Units(const std::vector<unsigned>& values) {
    std::wstring units;
    for (unsigned value : values) {
        units += static_cast<wchar_t>(value);
    }
    return units;
}

std::wstring Decode(const std::string& bytes) {
    return platform::DecodeFileNameBytes(bytes.data(), bytes.size());
}

// The units are those of Python 3's bytes.decode("utf-8", "surrogateescape"), written out as
// UTF-16 with "surrogatepass".
TEST(FileNameBytes, DecodeAsPythonsSurrogateEscapeAndEncodeBack) {
    const struct {
        std::string bytes;
        std::vector<unsigned> units;
    } kCases[] = {
        {"", {}},
        {"plain.txt", {0x70, 0x6C, 0x61, 0x69, 0x6E, 0x2E, 0x74, 0x78, 0x74}},
        {"caf\xE9.txt", {0x63, 0x61, 0x66, 0xDCE9, 0x2E, 0x74, 0x78, 0x74}},
        {"caf\xC3\xA9.txt", {0x63, 0x61, 0x66, 0xE9, 0x2E, 0x74, 0x78, 0x74}},
        {"\x80", {0xDC80}},
        {"\xFF\xFE", {0xDCFF, 0xDCFE}},
        {"\xC3", {0xDCC3}},
        {"\xC3(", {0xDCC3, 0x28}},
        {"\xC3\xC3", {0xDCC3, 0xDCC3}},
        {"\xE2\x82", {0xDCE2, 0xDC82}},
        {"\xE2\x82"
         "A",
         {0xDCE2, 0xDC82, 0x41}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xE0\x80\x80", {0xDCE0, 0xDC80, 0xDC80}},  // overlong
        {"\xC0\xAF", {0xDCC0, 0xDCAF}},              // overlong
        {"\xED\xA0\x80", {0xDCED, 0xDCA0, 0xDC80}},  // an encoded surrogate
        {"\xED\xB2\x80", {0xDCED, 0xDCB2, 0xDC80}},  // an encoded escape
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"\xF0\x9F\x98", {0xDCF0, 0xDC9F, 0xDC98}},
        {"\xF4\x90\x80\x80", {0xDCF4, 0xDC90, 0xDC80, 0xDC80}},  // beyond U+10FFFF
        {"\xF0\x9F\x98\x80\xE9", {0xD83D, 0xDE00, 0xDCE9}},
        {"\xF0\x9F\x92\x80", {0xD83D, 0xDC80}},  // a pair's low half, not an escape
        {"a\\b\xA0", {0x61, 0x5C, 0x62, 0xDCA0}},
    };
    for (const auto& test : kCases) {
        const std::wstring wsExpected = Units(test.units);
        EXPECT_EQ(Decode(test.bytes), wsExpected) << "case " << (&test - kCases);
        std::string bytes = "unchanged";
        ASSERT_TRUE(platform::EncodeFileNameBytes(wsExpected.data(), wsExpected.size(), &bytes))
            << "case " << (&test - kCases);
        EXPECT_EQ(bytes, test.bytes) << "case " << (&test - kCases);
    }
}

// Units that no byte string decodes to would name a file that cannot exist here, or, encoded
// loosely, the file of another text: they have no bytes.
TEST(FileNameBytes, RefuseUnitsThatNoBytesDecodeTo) {
    const std::vector<unsigned> kCases[] = {
        {0xD800},
        {0x61, 0xDBFF},
        {0xDBFF, 0x61},
        {0xDC00},
        {0xDC7F},  // an escape would stand for an ASCII byte, which is always valid
        {0xDD00},
        {0xDFFF},
        {0xDCC3, 0xDCA9},                  // the bytes of U+00E9
        {0xDCE2, 0xDC82, 0xDCAC},          // the bytes of U+20AC
        {0xDCF0, 0xDC9F, 0xDC98, 0xDC80},  // the bytes of U+1F600
        {0x2F, 0xDCC3, 0xDCA9, 0x2F},
    };
    for (const std::vector<unsigned>& test : kCases) {
        const std::wstring wsUnits = Units(test);
        std::string bytes = "unchanged";
        EXPECT_FALSE(platform::EncodeFileNameBytes(wsUnits.data(), wsUnits.size(), &bytes))
            << "case " << (&test - kCases);
        EXPECT_EQ(bytes, "unchanged");
    }
}

// Every string of one and two bytes, and of three bytes led by a byte that begins a multi-byte
// sequence, comes back unchanged, and its units are refused nowhere.
TEST(FileNameBytes, EveryShortByteStringComesBackUnchanged) {
    std::size_t failures = 0;
    const auto check = [&failures](const std::string& input) {
        const std::wstring wsUnits = Decode(input);
        std::string bytes;
        if (failures < 10 &&
            (!platform::EncodeFileNameBytes(wsUnits.data(), wsUnits.size(), &bytes) ||
             bytes != input)) {
            ++failures;
            ADD_FAILURE() << "byte string " << testing::PrintToString(input);
        }
    };
    for (unsigned first = 0; first < 0x100; ++first) {
        check(std::string(1, char(first)));
        for (unsigned second = 0; second < 0x100; ++second) {
            check({char(first), char(second)});
        }
    }
    for (unsigned lead = 0xE0; lead <= 0xF4; ++lead) {
        for (unsigned rest = 0; rest < 0x10000; ++rest) {
            check({char(lead), char(rest >> 8), char(rest & 0xFF)});
        }
    }
}

}  // namespace
