// The version functions on image files built to order and on other files. On Windows these are
// the real functions, so the same expectations hold our POSIX ones to what Windows does.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/pebuilder.h"
#include "support/versiondata.h"

namespace {

using testsupport::BuildPeImage;
using testsupport::DistinctVersions;
using testsupport::LoadVersionData;
using testsupport::PeImage;
using testsupport::PeVersionSpec;
using testsupport::TempDir;
using testsupport::WriteFileOf;

class VersionFiles : public ::testing::TestWithParam<bool> {};

TEST_P(VersionFiles, GiveFixedRecordTranslationAndStrings) {
    TempDir directory;
    const std::wstring path =
        WriteFileOf(directory, "module.exe", BuildPeImage(DistinctVersions(GetParam())).bytes);
    DWORD handle = 77;
    SetLastError(ERROR_GEN_FAILURE);
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    std::vector<std::uint8_t> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, data.data()));

    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00020005u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x000E012Du);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);

    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0409);
    EXPECT_EQ(static_cast<const WORD*>(value)[1], 0x04B0);

    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\ProductVersion", &value,
                               &length));
    EXPECT_EQ(length, 11u);  // units, the terminating zero included
    EXPECT_EQ(std::wstring(static_cast<const WCHAR*>(value)), L"2.5.14.301");
    ASSERT_TRUE(
        VerQueryValueW(data.data(), L"\\stringfileinfo\\040904B0\\fileversion", &value, nullptr));
    EXPECT_EQ(std::wstring(static_cast<const WCHAR*>(value)), L"1.2.3.4");
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, VersionFiles, ::testing::Bool());

TEST(GetFileVersionInfoW, TakesTheUsEnglishResourceOfSeveral) {
    TempDir directory;
    PeVersionSpec english = DistinctVersions(false);
    PeVersionSpec german = DistinctVersions(false);
    german.language = 0x0407;
    german.productVersion = {7, 0, 0, 7};
    const std::vector<std::uint8_t> data = LoadVersionData(
        WriteFileOf(directory, "module.exe", BuildPeImage(english, {german}).bytes));
    ASSERT_FALSE(data.empty());
    LPVOID value = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, nullptr));
    EXPECT_EQ(static_cast<const VS_FIXEDFILEINFO*>(value)->dwProductVersionMS, 0x00020005u);
}

TEST(GetFileVersionInfoSizeW, FailsWithTheCodeWindowsGives) {
    TempDir directory;
    PeVersionSpec noVersion;
    noVersion.withVersionResource = false;
    PeImage noResources = BuildPeImage(DistinctVersions(false));
    noResources.bytes.replace(noResources.layout.dataDirectories + 16, 8, 8, '\0');
    PeImage otherName = BuildPeImage(DistinctVersions(true));
    otherName.bytes[otherName.layout.versionNames + 16] = 2;
    struct Case {
        std::wstring path;
        DWORD error;
    };
    const Case kCases[] = {
        {directory.WidePath("missing.exe"), ERROR_FILE_NOT_FOUND},
        {directory.WidePath("missing/module.exe"), ERROR_PATH_NOT_FOUND},
        {directory.WidePath(""), ERROR_ACCESS_DENIED},  // the directory itself
        {WriteFileOf(directory, "empty.exe", ""), ERROR_RESOURCE_DATA_NOT_FOUND},
        {WriteFileOf(directory, "text.txt", "not an image\n"), ERROR_RESOURCE_DATA_NOT_FOUND},
        {WriteFileOf(directory, "mz.exe", "MZ"), ERROR_RESOURCE_DATA_NOT_FOUND},
        {WriteFileOf(directory, "plain.exe", BuildPeImage(noVersion).bytes),
         ERROR_RESOURCE_DATA_NOT_FOUND},
        {WriteFileOf(directory, "nores.exe", noResources.bytes), ERROR_RESOURCE_DATA_NOT_FOUND},
        {WriteFileOf(directory, "othername.exe", otherName.bytes), ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const Case& testCase : kCases) {
        const std::string name(testCase.path.begin(), testCase.path.end());
        DWORD handle = 77;
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetFileVersionInfoSizeW(testCase.path.c_str(), &handle), 0u) << name;
        EXPECT_EQ(GetLastError(), testCase.error) << name;
        EXPECT_EQ(handle, 0u) << name;
        std::vector<std::uint8_t> data(4096);
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(GetFileVersionInfoW(testCase.path.c_str(), 0, 4096, data.data())) << name;
        EXPECT_EQ(GetLastError(), testCase.error) << name;
    }
}

TEST(VerQueryValueW, MissingValuesFailWithTypeNotFound) {
    TempDir directory;
    const std::vector<std::uint8_t> data = LoadVersionData(
        WriteFileOf(directory, "module.exe", BuildPeImage(DistinctVersions(false)).bytes));
    ASSERT_FALSE(data.empty());
    for (const wchar_t* path :
         {L"\\Nope", L"\\StringFileInfo\\040904b0\\Missing",
          L"\\StringFileInfo\\04090000\\ProductVersion", L"\\VarFileInfo\\Translations"}) {
        LPVOID value = nullptr;
        UINT length = 99;
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(VerQueryValueW(data.data(), path, &value, &length));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
        EXPECT_EQ(length, 0u);
    }
}

}  // namespace
