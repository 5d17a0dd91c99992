// The portable reader of version resources, on images built to order and on damaged copies.
#include "platform/peversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "support/pebuilder.h"

namespace {

using platform::pe::FindVersionBlock;
using platform::pe::FindVersionValue;
using platform::pe::VersionBlockLocation;
using platform::pe::VersionValue;
using testsupport::BuildPeImage;
using testsupport::DistinctVersions;
using testsupport::PeImage;
using testsupport::PeVersionSpec;

const std::uint8_t* Bytes(const std::string& text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

std::uint32_t U32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int index = 3; index >= 0; --index) {
        value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + index]);
    }
    return value;
}

std::uint16_t U16At(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                      (static_cast<std::uint8_t>(bytes[offset + 1]) << 8));
}

// The version block of an image as bytes; empty when the reader finds none.
std::string VersionBlockOf(const std::string& image) {
    VersionBlockLocation location;
    if (!FindVersionBlock(Bytes(image), image.size(), &location)) {
        return std::string();
    }
    return image.substr(location.offset, location.size);
}

struct ReadVersion {
    bool found = false;
    std::uint32_t productMS = 0;
    std::uint32_t productLS = 0;
    std::uint32_t fileMS = 0;
    std::uint32_t fileLS = 0;
};

ReadVersion ReadFixedInfo(const std::string& block) {
    ReadVersion version;
    VersionValue value;
    if (!FindVersionValue(Bytes(block), block.size(), L"\\", &value) || value.isText ||
        value.byteSize < 52 || U32At(block, value.offset) != 0xFEEF04BD) {
        return version;
    }
    version.found = true;
    version.fileMS = U32At(block, value.offset + 8);
    version.fileLS = U32At(block, value.offset + 12);
    version.productMS = U32At(block, value.offset + 16);
    version.productLS = U32At(block, value.offset + 20);
    return version;
}

// The text value at a path, without its terminating zero; "<none>" when there is none.
std::wstring ReadText(const std::string& block, const std::wstring& path) {
    VersionValue value;
    if (!FindVersionValue(Bytes(block), block.size(), path, &value) || !value.isText) {
        return L"<none>";
    }
    std::wstring text;
    for (std::size_t at = value.offset; at < value.offset + value.byteSize; at += 2) {
        const std::uint16_t unit = U16At(block, at);
        if (unit == 0) {
            break;
        }
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

class PeVersionImages : public ::testing::TestWithParam<bool> {};

TEST_P(PeVersionImages, ReadsFixedRecordTranslationAndStrings) {
    PeVersionSpec spec = DistinctVersions(GetParam());
    spec.language = 0x0407;
    spec.codePage = 0x04E4;
    const PeImage image = BuildPeImage(spec);
    VersionBlockLocation location;
    ASSERT_TRUE(FindVersionBlock(Bytes(image.bytes), image.bytes.size(), &location));
    EXPECT_EQ(location.offset, image.layout.versionBlock);
    EXPECT_EQ(location.size, image.layout.versionBlockSize);

    const std::string block = VersionBlockOf(image.bytes);
    const ReadVersion version = ReadFixedInfo(block);
    ASSERT_TRUE(version.found);
    EXPECT_EQ(version.productMS, 0x00020005u);
    EXPECT_EQ(version.productLS, 0x000E012Du);
    EXPECT_EQ(version.fileMS, 0x00010002u);
    EXPECT_EQ(version.fileLS, 0x00030004u);

    VersionValue translation;
    ASSERT_TRUE(
        FindVersionValue(Bytes(block), block.size(), L"\\VarFileInfo\\Translation", &translation));
    EXPECT_FALSE(translation.isText);
    ASSERT_EQ(translation.byteSize, 4u);
    EXPECT_EQ(U16At(block, translation.offset), 0x0407);
    EXPECT_EQ(U16At(block, translation.offset + 2), 0x04E4);

    EXPECT_EQ(ReadText(block, L"\\StringFileInfo\\040704e4\\ProductVersion"), L"2.5.14.301");
    EXPECT_EQ(ReadText(block, L"\\StringFileInfo\\040704e4\\FileVersion"), L"1.2.3.4");
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, PeVersionImages, ::testing::Bool());

TEST(FindVersionValue, PathsAreCaseBlindAndSkipEmptyComponents) {
    const std::string block = VersionBlockOf(BuildPeImage(DistinctVersions(false)).bytes);
    ASSERT_FALSE(block.empty());
    VersionValue root;
    ASSERT_TRUE(FindVersionValue(Bytes(block), block.size(), L"\\", &root));
    struct Case {
        const wchar_t* path;
        bool found;
    };
    const Case kCases[] = {
        {L"", true},
        {L"\\\\", true},
        {L"\\VarFileInfo\\Translation", true},
        {L"VarFileInfo\\Translation", true},
        {L"\\\\varfileinfo\\\\TRANSLATION\\", true},
        {L"\\StringFileInfo\\040904B0\\productversion", true},
        {L"\\StringFileInfo\\040904b0", true},
        {L"\\StringFileInfo\\040904b0\\Missing", false},
        {L"\\StringFileInfo\\040904b1\\ProductVersion", false},
        {L"\\VarFileInfo\\Translatio", false},
        {L"\\VarFileInfo\\Translations", false},
        {L"\\Nothing", false},
        {L"\\VS_VERSION_INFO", false},
    };
    for (const Case& testCase : kCases) {
        VersionValue value;
        EXPECT_EQ(FindVersionValue(Bytes(block), block.size(), testCase.path, &value),
                  testCase.found)
            << std::string(testCase.path, testCase.path + std::wcslen(testCase.path));
    }
    VersionValue value;
    ASSERT_TRUE(FindVersionValue(Bytes(block), block.size(), L"", &value));
    EXPECT_EQ(value.offset, root.offset);
    EXPECT_EQ(value.byteSize, 52u);
}

TEST(BuildVersionBlock, HoldsTheFixedRecordAlone) {
    struct Case {
        platform::pe::VersionNumbers version;
        std::uint32_t high;
        std::uint32_t low;
    };
    const Case kCases[] = {
        {{2, 5, 14, 0}, 0x00020005u, 0x000E0000u},
        {{65535, 0, 32768, 1}, 0xFFFF0000u, 0x80000001u},
        {{0, 0, 0, 0}, 0, 0},
    };
    for (const Case& testCase : kCases) {
        const std::vector<std::uint8_t> bytes = platform::pe::BuildVersionBlock(testCase.version);
        const std::string block(bytes.begin(), bytes.end());
        ASSERT_EQ(U16At(block, 0), block.size());
        const ReadVersion version = ReadFixedInfo(block);
        ASSERT_TRUE(version.found);
        EXPECT_EQ(version.productMS, testCase.high);
        EXPECT_EQ(version.productLS, testCase.low);
        EXPECT_EQ(version.fileMS, testCase.high);
        EXPECT_EQ(version.fileLS, testCase.low);
        VersionValue value;
        EXPECT_FALSE(FindVersionValue(Bytes(block), block.size(), L"\\VarFileInfo", &value));
        EXPECT_FALSE(FindVersionValue(Bytes(block), block.size(), L"\\StringFileInfo", &value));
    }
}

TEST(FindVersionBlock, PrefersUsEnglishOverOtherLanguages) {
    PeVersionSpec german = DistinctVersions(false);
    german.language = 0x0407;
    german.productVersion = {7, 0, 0, 7};
    PeVersionSpec english = DistinctVersions(false);
    english.language = 0x0409;
    PeVersionSpec french = DistinctVersions(false);
    french.language = 0x040C;
    french.productVersion = {12, 0, 0, 12};

    EXPECT_EQ(ReadFixedInfo(VersionBlockOf(BuildPeImage(english, {german}).bytes)).productMS,
              0x00020005u);
    EXPECT_EQ(ReadFixedInfo(VersionBlockOf(BuildPeImage(french, {german}).bytes)).productMS,
              0x00070000u);
}

TEST(FindVersionBlock, ImagesWithoutVersionResourceAndOtherFilesHaveNone) {
    PeVersionSpec noVersion;
    noVersion.withVersionResource = false;
    PeImage noResources = BuildPeImage(DistinctVersions(false));
    noResources.bytes.replace(noResources.layout.dataDirectories + 16, 8, 8, '\0');
    PeImage fewDirectories = BuildPeImage(DistinctVersions(true));
    fewDirectories.bytes[fewDirectories.layout.dataDirectories - 4] = 2;
    PeImage otherName = BuildPeImage(DistinctVersions(false));
    otherName.bytes[otherName.layout.versionNames + 16] = 2;
    PeImage romImage = BuildPeImage(DistinctVersions(false));
    romImage.bytes[romImage.layout.optionalHeader] = 0x07;  // ROM magic 0x107
    PeImage noSignature = BuildPeImage(DistinctVersions(false));
    noSignature.bytes[noSignature.layout.peHeader + 1] = 'X';
    PeImage resourcesPastEnd = BuildPeImage(DistinctVersions(false));
    resourcesPastEnd.bytes[resourcesPastEnd.layout.sectionTable + 40 + 22] = 0x10;
    PeImage typeAsLeaf = BuildPeImage(DistinctVersions(false));
    typeAsLeaf.bytes[typeAsLeaf.layout.versionTypeEntry + 7] = 0;
    PeImage noLanguages = BuildPeImage(DistinctVersions(true));
    noLanguages.bytes[noLanguages.layout.versionLanguages + 14] = 0;

    const std::string kInputs[] = {
        std::string(),
        "MZ",
        "hello, not an image",
        std::string("\x7F"
                    "ELF\x01\x01\x01",
                    7) +
            std::string(64, '\0'),
        std::string(4096, '\0'),
        BuildPeImage(noVersion).bytes,
        noResources.bytes,
        fewDirectories.bytes,
        otherName.bytes,
        romImage.bytes,
        noSignature.bytes,
        resourcesPastEnd.bytes,
        typeAsLeaf.bytes,
        noLanguages.bytes,
    };
    for (std::size_t index = 0; index < std::size(kInputs); ++index) {
        VersionBlockLocation location;
        EXPECT_FALSE(FindVersionBlock(Bytes(kInputs[index]), kInputs[index].size(), &location))
            << "input " << index;
    }
    VersionBlockLocation location;
    EXPECT_FALSE(FindVersionBlock(nullptr, 4096, &location));
    VersionValue value;
    EXPECT_FALSE(FindVersionValue(nullptr, 4096, L"\\", &value));
}

// The block of a truncated image is found exactly when the file still holds all of it, and
// then it reads as before.
TEST(FindVersionBlock, EveryTruncationFailsCleanlyOrReadsTheSame) {
    for (bool is64Bit : {false, true}) {
        const PeImage image = BuildPeImage(DistinctVersions(is64Bit));
        const std::size_t blockEnd = image.layout.versionBlock + image.layout.versionBlockSize;
        for (std::size_t size = 0; size <= image.bytes.size(); ++size) {
            // A copy of exactly `size` bytes, so that the sanitizer sees every overread.
            const std::vector<std::uint8_t> copy(image.bytes.begin(), image.bytes.begin() + size);
            VersionBlockLocation location;
            const bool found = FindVersionBlock(copy.data(), copy.size(), &location);
            ASSERT_EQ(found, size >= blockEnd) << "size " << size;
            if (found) {
                EXPECT_EQ(location.offset, image.layout.versionBlock);
            }
        }
        // A block cut short inside itself: every path either fails or stays inside the cut.
        const std::string block = VersionBlockOf(image.bytes);
        for (std::size_t size = 0; size < block.size(); ++size) {
            const std::vector<std::uint8_t> copy(block.begin(), block.begin() + size);
            VersionValue value;
            EXPECT_FALSE(FindVersionValue(copy.data(), copy.size(), L"\\", &value))
                << "a root longer than its bytes must not parse, size " << size;
        }
    }
}

// Damage one byte at a time, everywhere: the reader never leaves the bytes, and whatever it
// finds lies inside them.
TEST(FindVersionBlock, EveryFlippedByteFailsCleanlyOrStaysInBounds) {
    const std::wstring kPaths[] = {L"\\", L"\\VarFileInfo\\Translation",
                                   L"\\StringFileInfo\\040904b0\\ProductVersion"};
    for (bool is64Bit : {false, true}) {
        const PeImage image = BuildPeImage(DistinctVersions(is64Bit));
        const std::size_t resourceEnd = image.layout.versionBlock + image.layout.versionBlockSize;
        for (std::size_t offset = 0; offset < resourceEnd; ++offset) {
            for (std::uint8_t mask : {0xFF, 0x80, 0x01}) {
                std::vector<std::uint8_t> damaged(image.bytes.begin(), image.bytes.end());
                damaged[offset] ^= mask;
                VersionBlockLocation location;
                if (!FindVersionBlock(damaged.data(), damaged.size(), &location)) {
                    continue;
                }
                ASSERT_LE(location.offset + location.size, damaged.size()) << "offset " << offset;
                const std::vector<std::uint8_t> block(
                    damaged.begin() + static_cast<std::ptrdiff_t>(location.offset),
                    damaged.begin() + static_cast<std::ptrdiff_t>(location.offset + location.size));
                for (const std::wstring& path : kPaths) {
                    VersionValue value;
                    if (FindVersionValue(block.data(), block.size(), path, &value)) {
                        EXPECT_LE(value.offset + value.byteSize, block.size())
                            << "offset " << offset;
                    }
                }
            }
        }
    }
}

}  // namespace
