// GetLocaleInfoW(LOCALE_SENGLANGUAGE): in the Windows lane the real call, elsewhere ours.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr DWORD kUnset = 0xDEADBEEF;

std::wstring LanguageName(LCID lcid) {
    wchar_t szName[100] = {};
    return GetLocaleInfoW(lcid, LOCALE_SENGLANGUAGE, szName, 100) > 0 ? szName : L"";
}

TEST(GetLocaleInfoW, NamesTheLanguageWithoutItsRegion) {
    struct Case {
        LCID lcid;
        const wchar_t* name;
    };
    const Case kCases[] = {
        {0x0009, L"English"},
        {0x0409, L"English"},
        {0x0809, L"English"},
        {0x0407, L"German"},
        {0x0C07, L"German"},
        {0x00010407, L"German"},
        {0x040A, L"Spanish"},
        {0x0C0A, L"Spanish"},
        {0x0411, L"Japanese"},
        {0x0804, L"Chinese (Simplified)"},
        {0x0404, L"Chinese (Traditional)"},
        {0x0414, L"Norwegian Bokm\u00e5l"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(LanguageName(c.lcid), c.name) << std::hex << c.lcid;
    }
}

TEST(GetLocaleInfoW, SizeZeroMeasuresIncludingTheNul) {
    SetLastError(kUnset);
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SENGLANGUAGE, nullptr, 0), 7);  // "German" + NUL
    EXPECT_EQ(GetLastError(), kUnset);

    wchar_t szName[7];
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SENGLANGUAGE, szName, 7), 7);
    EXPECT_EQ(std::wstring(szName, 7), std::wstring(L"German\0", 7));
}

TEST(GetLocaleInfoW, TooSmallABufferFails) {
    wchar_t szName[6] = {};
    SetLastError(kUnset);
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SENGLANGUAGE, szName, 6), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(GetLocaleInfoW, UnknownLcidsFailWithInvalidParameter) {
    for (LCID lcid : {LCID{0x00FF}, LCID{0x3FF}, LCID{0x7C09}, LCID{0x0FFFF}, LCID{0x00FF0409},
                      LCID{0xFFFFFFFF}}) {
        wchar_t szName[100] = {};
        SetLastError(kUnset);
        EXPECT_EQ(GetLocaleInfoW(lcid, LOCALE_SENGLANGUAGE, szName, 100), 0) << std::hex << lcid;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << std::hex << lcid;
    }
}

}  // namespace
