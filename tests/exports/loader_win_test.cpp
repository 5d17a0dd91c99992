// Velmora.dll as Windows sees it: the one export resolves by its decorated name and by ordinal 1
// to the same function, the g++ name is not exported, the function works with the settings beside
// the host executable (this test), not beside the DLL, and the version resource names the build.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/workedexample.h"
#include "velmora/ILinkManager.h"

namespace {

using GetLinkManagerObjFunction = QNCommon::ILinkManager* (*)();

std::wstring ConfigBesideThisExecutable() {
    wchar_t szPath[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, szPath, MAX_PATH * 4);
    std::wstring wsPath(szPath);
    return wsPath.substr(0, wsPath.rfind(L'\\') + 1) + L"QNConfig.json";
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LibraryLoader, OneExportByNameAndOrdinal) {
    const std::wstring wsConfig = ConfigBesideThisExecutable();
    const std::string strConfig = testsupport::ConfigFile(
        R"({"Domain": "d", "ProdutctIds": 7, "HomeForShow": {"Base": "beside the host"}})");
    std::ofstream(wsConfig.c_str(), std::ios::binary | std::ios::trunc) << strConfig;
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
    EXPECT_EQ(links->GetProductId(), 7);
    EXPECT_TRUE(links->SetLanguage(0x0409));
    char szHome[32] = {};
    EXPECT_TRUE(links->GetHomeForShow(szHome, sizeof szHome));
    EXPECT_STREQ(szHome, "beside the host");
    // Unloading destroys the link manager, which writes nothing.
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(ReadAll(wsConfig), strConfig);
    DeleteFileW(wsConfig.c_str());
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
