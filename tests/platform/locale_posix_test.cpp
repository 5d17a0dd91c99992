// What our GetLocaleInfoW refuses: it knows only LOCALE_SENGLANGUAGE.
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

TEST(GetLocaleInfoW, OtherItemsFailWithInvalidParameter) {
    wchar_t szData[100] = {};
    for (LCTYPE type :
         {LCTYPE{0}, LCTYPE{0x0002} /* LOCALE_SLANGUAGE */, LCTYPE{0x1002} /* LOCALE_SENGCOUNTRY */,
          LCTYPE{0x80001001} /* with LOCALE_NOUSEROVERRIDE */}) {
        SetLastError(0);
        EXPECT_EQ(GetLocaleInfoW(0x0409, type, szData, 100), 0) << std::hex << type;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST(GetLocaleInfoW, BadBuffersFailWithInvalidParameter) {
    wchar_t szData[100] = {};
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SENGLANGUAGE, nullptr, 100), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SENGLANGUAGE, szData, -1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
