// Version text of module files, from images built to order.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "public/util/common.h"
#include "support/pebuilder.h"

namespace {

using testsupport::BuildPeImage;
using testsupport::PeVersionSpec;
using testsupport::TempDir;
using testsupport::WriteFileOf;

std::wstring VersionTextOf(const PeVersionSpec& spec, int fieldCount) {
    TempDir directory;
    return GetVersionText(WriteFileOf(directory, "module.exe", BuildPeImage(spec).bytes),
                          fieldCount);
}

PeVersionSpec Versions(std::array<std::uint16_t, 4> product, bool is64Bit = false) {
    PeVersionSpec spec;
    spec.is64Bit = is64Bit;
    spec.productVersion = product;
    spec.fileVersion = {9, 8, 7, 6};
    return spec;
}

TEST(GetVersionText, GivesTheProductVersionWithTheFieldsAskedFor) {
    struct Case {
        int fieldCount;
        const wchar_t* text;
    };
    // 1 and 2 give that many numbers; every count but 1, 2 and 3 gives all four.
    const Case kCases[] = {
        {3, L"2.5.14"},      {4, L"2.5.14.301"}, {0, L"2.5.14.301"}, {5, L"2.5.14.301"},
        {-1, L"2.5.14.301"}, {1, L"2"},          {2, L"2.5"},
    };
    for (bool is64Bit : {false, true}) {
        const PeVersionSpec spec = Versions({2, 5, 14, 301}, is64Bit);
        for (const Case& testCase : kCases) {
            EXPECT_EQ(VersionTextOf(spec, testCase.fieldCount), testCase.text)
                << "field count " << testCase.fieldCount << (is64Bit ? ", PE32+" : ", PE32");
        }
    }
}

TEST(GetVersionText, PrintsEveryNumberAsUnsignedDecimal) {
    EXPECT_EQ(VersionTextOf(Versions({0, 0, 0, 0}), 3), L"0.0.0");
    EXPECT_EQ(VersionTextOf(Versions({0, 0, 0, 0}), 4), L"0.0.0.0");
    EXPECT_EQ(VersionTextOf(Versions({65535, 65535, 65535, 65535}), 4), L"65535.65535.65535.65535");
    EXPECT_EQ(VersionTextOf(Versions({32768, 1, 40000, 0}), 4), L"32768.1.40000.0");
}

TEST(GetVersionText, IsEmptyWithoutAVersionResource) {
    TempDir directory;
    PeVersionSpec noVersion;
    noVersion.withVersionResource = false;
    EXPECT_EQ(GetVersionText(WriteFileOf(directory, "plain.exe", BuildPeImage(noVersion).bytes), 3),
              L"");
    EXPECT_EQ(GetVersionText(WriteFileOf(directory, "text.txt", "not an image"), 3), L"");
    EXPECT_EQ(GetVersionText(directory.WidePath("missing.exe"), 3), L"");
    EXPECT_EQ(GetVersionText(directory.WidePath("missing/module.exe"), 4), L"");
    EXPECT_EQ(GetVersionText(L"", 3), L"");
}

}  // namespace
