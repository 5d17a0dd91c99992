// The version block that stands for a package note, read by the real VerQueryValueW: the root
// gives the fixed record, and nothing else is there.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/peversion.h"
#include "platform/platform.h"

namespace {

TEST(BuildVersionBlock, ReadsAsWindowsReadsAVersionBlock) {
    const platform::pe::VersionNumbers kVersions[] = {
        {2, 5, 14, 0}, {65535, 0, 32768, 1}, {0, 0, 0, 0}};
    for (const platform::pe::VersionNumbers& version : kVersions) {
        std::vector<std::uint8_t> data = platform::pe::BuildVersionBlock(version);
        data.resize(data.size() * 3);  // room for what GetFileVersionInfoW would add
        LPVOID value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(data.data(), L"\\", &value, &length));
        ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        const DWORD high = static_cast<DWORD>(version[0]) << 16 | version[1];
        const DWORD low = static_cast<DWORD>(version[2]) << 16 | version[3];
        EXPECT_EQ(fixed->dwProductVersionMS, high);
        EXPECT_EQ(fixed->dwProductVersionLS, low);
        EXPECT_EQ(fixed->dwFileVersionMS, high);
        EXPECT_EQ(fixed->dwFileVersionLS, low);
        EXPECT_FALSE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length));
        EXPECT_FALSE(VerQueryValueW(data.data(), L"\\StringFileInfo\\040904b0\\ProductVersion",
                                    &value, &length));
    }
}

}  // namespace
