// Where the POSIX version functions are stricter than Windows: buffers too small for the data,
// bad arguments, devices, and damaged images, which Windows reads without looking.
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

TEST(GetFileVersionInfoSizeW, FindsNoImageInDevices) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetFileVersionInfoSizeW(L"/dev/null", nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
    // An endless device is not read into memory.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetFileVersionInfoSizeW(L"/dev/zero", nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST(GetFileVersionInfoW, RefusesBuffersThatCannotHoldTheData) {
    TempDir directory;
    const std::wstring path =
        WriteFileOf(directory, "module.exe", BuildPeImage(DistinctVersions(false)).bytes);
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<std::uint8_t> data(size);
    for (DWORD smaller : {DWORD{0}, DWORD{2}, size / 2, size - 1}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(GetFileVersionInfoW(path.c_str(), 0, smaller, data.data())) << smaller;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    }
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(GetFileVersionInfoW(path.c_str(), 0, size, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(VerQueryValueW, BadArgumentsFailCleanly) {
    TempDir directory;
    const std::vector<std::uint8_t> data = LoadVersionData(
        WriteFileOf(directory, "module.exe", BuildPeImage(DistinctVersions(false)).bytes));
    ASSERT_FALSE(data.empty());
    LPVOID value = nullptr;
    UINT length = 0;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(VerQueryValueW(nullptr, L"\\", &value, &length));
    EXPECT_FALSE(VerQueryValueW(data.data(), nullptr, &value, &length));
    EXPECT_FALSE(VerQueryValueW(data.data(), L"\\", nullptr, &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Whatever a damaged file yields stays inside the data that GetFileVersionInfoW filled.
void ExpectQueriesInBounds(const std::vector<std::uint8_t>& data, const std::string& what) {
    const auto* begin = data.data();
    const auto* end = data.data() + data.size();
    for (const wchar_t* path :
         {L"\\", L"\\VarFileInfo\\Translation", L"\\StringFileInfo\\040904b0\\ProductVersion"}) {
        LPVOID value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data.data(), path, &value, &length)) {
            continue;
        }
        const auto* found = static_cast<const std::uint8_t*>(value);
        ASSERT_TRUE(found >= begin && found <= end) << what;
        // Text lengths count WCHARs of the widened copy, other lengths bytes.
        const std::size_t unit = path[1] == L'S' ? sizeof(WCHAR) : 1;
        EXPECT_LE(std::size_t{length} * unit, static_cast<std::size_t>(end - found)) << what;
    }
}

TEST(GetFileVersionInfoW, DamagedFilesFailCleanlyOrStayInBounds) {
    TempDir directory;
    const PeImage image = BuildPeImage(DistinctVersions(false));
    const std::size_t blockEnd = image.layout.versionBlock + image.layout.versionBlockSize;
    for (std::size_t size = image.layout.resourceSection; size <= image.bytes.size(); ++size) {
        const std::vector<std::uint8_t> data =
            LoadVersionData(WriteFileOf(directory, "cut.exe", image.bytes.substr(0, size)));
        EXPECT_EQ(data.empty(), size < blockEnd) << "cut at " << size;
        ExpectQueriesInBounds(data, "cut at " + std::to_string(size));
    }
    for (std::size_t offset = image.layout.versionDataEntry; offset < blockEnd; ++offset) {
        std::string damaged = image.bytes;
        damaged[offset] = static_cast<char>(damaged[offset] ^ 0xFF);
        const std::vector<std::uint8_t> data =
            LoadVersionData(WriteFileOf(directory, "bad.exe", damaged));
        ExpectQueriesInBounds(data, "flipped at " + std::to_string(offset));
    }
}

}  // namespace
