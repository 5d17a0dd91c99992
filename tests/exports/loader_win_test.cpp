// Velmora.dll as the Windows loader sees it: the one export resolves by its decorated name and by
// ordinal 1 to the same function, the g++ name is not exported, and the function works.
#include <gtest/gtest.h>
#include <windows.h>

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

    const auto getLinkManagerObj = reinterpret_cast<GetLinkManagerObjFunction>(
        reinterpret_cast<void*>(byName));
    QNCommon::ILinkManager* links = getLinkManagerObj();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links, getLinkManagerObj());
    EXPECT_EQ(links->GetProductId(), 0);  // no QNConfig.json beside this executable
    EXPECT_FALSE(links->SetLanguage(0x0409));
    FreeLibrary(library);
}

}  // namespace
