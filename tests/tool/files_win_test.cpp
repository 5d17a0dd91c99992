// Windows files: one held without sharing cannot be read (one message, no crash), and a
// device name is written in place.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "files.h"
#include "support/tempdir.h"

namespace {

TEST(ReadTextFile, RefusesAFileItMayNotRead) {
    testsupport::TempDir directory;
    directory.WriteFile("locked.json", "{}");
    const std::wstring wsPath = directory.WidePath("locked.json");
    HANDLE hFile = CreateFileW(wsPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    const std::string strPath = directory.Path("locked.json").string();
    const tool::FileContent file = tool::ReadTextFile(strPath);
    CloseHandle(hFile);
    EXPECT_FALSE(file.ok);
    EXPECT_EQ(file.error.rfind(strPath + ": cannot be read", 0), 0u) << file.error;
}

// NUL is a device in every directory: written in place, with no temporary file beside it.
TEST(WriteOutputFile, WritesADeviceInPlace) {
    testsupport::TempDir directory;
    for (const std::string& name : {std::string("NUL"), directory.Path("nul").string()}) {
        std::string strError;
        EXPECT_TRUE(tool::WriteOutputFile(name, "content", &strError)) << name << ": " << strError;
    }
    EXPECT_TRUE(std::filesystem::is_empty(directory.Path()));
}

}  // namespace
