// Velmora.dll as Windows sees it: the one export resolves by its decorated name and by ordinal 1
// to the same function, the g++ name is not exported, the function works, and the version
// resource names the build.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "velmora/ILinkManager.h"

namespace {

using GetLinkManagerObjFunction = QNCommon::ILinkManager* (*)();

TEST(LibraryLoader, OneExportByNameAndOrdinal) {
    HMODULE library = LoadLibraryA(VELMORA_DLL_PATH);
    ASSERT_NE(library, nullptr) << "LoadLibrary failed: " << GetLastError();
    FARPROC byName = GetProcAddress(library, VELMORA_EXPORT_NAME);
    FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCEA(1));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName, byOrdinal);
    EXPECT_EQ(GetProcAddress(library, "_ZN8QNCommon17GetLinkManagerObjEv"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "GetLinkManagerObj"), nullptr);
    EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCEA(2)), nullptr);

    const auto getLinkManagerObj =
        reinterpret_cast<GetLinkManagerObjFunction>(reinterpret_cast<void*>(byName));
    QNCommon::ILinkManager* links = getLinkManagerObj();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links, getLinkManagerObj());
    EXPECT_EQ(links->GetProductId(), 0);  // no QNConfig.json beside this executable
    EXPECT_FALSE(links->SetLanguage(0x0409));
    FreeLibrary(library);
}

TEST(LibraryLoader, VersionResourceNamesTheBuild) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(VELMORA_DLL_PATH, &handle);
    ASSERT_NE(size, 0u) << GetLastError();
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(VELMORA_DLL_PATH, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, (VELMORA_VERSION_MAJOR << 16) | VELMORA_VERSION_MINOR);
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(VELMORA_VERSION_PATCH << 16));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    char* text = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\ProductName",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, "Velmora");
}

}  // namespace
