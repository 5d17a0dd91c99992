// The portable reader against the real version functions: on the same images, every value is
// found at the same place with the same length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/peversion.h"
#include "platform/platform.h"
#include "support/pebuilder.h"

namespace {

using testsupport::BuildPeImage;
using testsupport::PeVersionSpec;
using testsupport::TempDir;
using testsupport::WriteFileOf;

struct ImageCase {
    const char* name;
    PeVersionSpec spec;
    std::vector<PeVersionSpec> otherLanguages;
};

std::vector<ImageCase> ImageCases() {
    PeVersionSpec plain;
    plain.fileVersion = {1, 2, 3, 4};
    plain.productVersion = {2, 5, 14, 301};
    plain.strings = {{L"FileVersion", L"1.2.3.4"}, {L"ProductVersion", L"2.5.14.301"}};
    PeVersionSpec wide = plain;
    wide.is64Bit = true;
    PeVersionSpec odd = plain;
    odd.language = 0x0407;
    odd.codePage = 0x04E4;
    odd.productVersion = {65535, 0, 32768, 1};
    odd.strings = {{L"Comments", L""},
                   {L"CompanyName", L"Ab"},
                   {L"FileDescription", L"Abc"},
                   {L"ProductName", L"Stra\u00DFe \u00E9t\u00E9 \u4E2D\u6587"},
                   {L"ProductVersion", L"65535.0.32768.1"}};
    PeVersionSpec noStrings = plain;
    noStrings.strings.clear();
    PeVersionSpec german = plain;
    german.language = 0x0407;
    german.productVersion = {7, 0, 0, 7};
    PeVersionSpec french = plain;
    french.language = 0x040C;
    french.productVersion = {12, 0, 0, 12};
    return {
        {"PE32", plain, {}},
        {"PE32+", wide, {}},
        {"German strings", odd, {}},
        {"no string table", noStrings, {}},
        {"English among others", plain, {german, french}},
    };
}

std::wstring Hex8(std::uint32_t value) {
    std::wstring text;
    for (int shift = 28; shift >= 0; shift -= 4) {
        text.push_back(L"0123456789abcdef"[(value >> shift) & 0xF]);
    }
    return text;
}

TEST(VersionReader, FindsWhatWindowsFinds) {
    TempDir directory;
    for (const ImageCase& image : ImageCases()) {
        SCOPED_TRACE(image.name);
        const std::string bytes = BuildPeImage(image.spec, image.otherLanguages).bytes;
        const std::wstring path = WriteFileOf(directory, "module.exe", bytes);
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
        ASSERT_GT(size, 0u);
        std::vector<std::uint8_t> data(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));

        platform::pe::VersionBlockLocation location;
        ASSERT_TRUE(platform::pe::FindVersionBlock(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &location));
        const std::string block = bytes.substr(location.offset, location.size);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(data.data()), block.size()), block);

        std::vector<std::wstring> paths = {
            L"\\", L"\\VarFileInfo\\Translation",
            L"\\StringFileInfo\\" + Hex8((image.spec.language << 16) | image.spec.codePage) +
                L"\\Missing"};
        for (const auto& [key, text] : image.spec.strings) {
            paths.push_back(L"\\StringFileInfo\\" +
                            Hex8((image.spec.language << 16) | image.spec.codePage) + L"\\" + key);
        }
        for (const std::wstring& subBlock : paths) {
            SCOPED_TRACE(std::string(subBlock.begin(), subBlock.end()));
            LPVOID value = nullptr;
            UINT length = 0;
            const bool found = VerQueryValueW(data.data(), subBlock.c_str(), &value, &length);
            platform::pe::VersionValue portable;
            ASSERT_EQ(
                platform::pe::FindVersionValue(reinterpret_cast<const std::uint8_t*>(block.data()),
                                               block.size(), subBlock, &portable),
                found);
            if (found) {
                EXPECT_EQ(static_cast<std::size_t>(static_cast<std::uint8_t*>(value) - data.data()),
                          portable.offset);
                EXPECT_EQ(length, portable.valueLength);
            }
        }
    }
}

}  // namespace
