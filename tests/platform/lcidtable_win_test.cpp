// The LCID table against the real GetLocaleInfoW, as Wine provides it.
//
// Where Wine and the table differ:
// - Names: nowhere. The table keeps the names Windows 10 reports, and Wine's locale data gives
//   the same name for every LCID in the table.
// - LCIDs: Wine also answers for the LCIDs that stand for a default locale (kDefaultLocales),
//   with the language of the user's or the system's locale. The table leaves them out: they
//   are settings, which the POSIX GetLocaleInfoW resolves before it asks the table.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/lcidtable.h"

namespace {

// LOCALE_NEUTRAL, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, LOCALE_CUSTOM_DEFAULT,
// LOCALE_CUSTOM_UNSPECIFIED, LOCALE_CUSTOM_UI_DEFAULT.
constexpr LCID kDefaultLocales[] = {0x0000, 0x0400, 0x0800, 0x0C00, 0x1000, 0x1400};

// The name Windows gives, or nothing when the call fails.
bool RealName(LCID lcid, std::wstring* name) {
    wchar_t szName[100] = {};
    if (GetLocaleInfoW(lcid, LOCALE_SENGLANGUAGE, szName, 100) == 0) {
        return false;
    }
    *name = szName;
    return true;
}

TEST(LcidTable, EveryEntryMatchesWindows) {
    const platform::LanguageNameTable table = platform::AllLanguageNames();
    for (std::size_t i = 0; i < table.count; ++i) {
        const platform::LanguageName& entry = table.entries[i];
        std::wstring wsReal;
        ASSERT_TRUE(RealName(entry.lcid, &wsReal))
            << "unknown to Windows: " << std::hex << entry.lcid;
        EXPECT_EQ(std::wstring(entry.name), wsReal) << std::hex << entry.lcid;
    }
}

TEST(LcidTable, EveryLocaleNameMatchesWindows) {
    const platform::LanguageNameTable table = platform::AllLanguageNames();
    for (std::size_t i = 0; i < table.count; ++i) {
        const platform::LanguageName& entry = table.entries[i];
        wchar_t szReal[LOCALE_NAME_MAX_LENGTH] = {};
        LCIDToLocaleName(entry.lcid, szReal, LOCALE_NAME_MAX_LENGTH, LOCALE_ALLOW_NEUTRAL_NAMES);
        const std::string strTable(entry.localeName);
        EXPECT_EQ(std::wstring(strTable.begin(), strTable.end()), szReal) << std::hex << entry.lcid;
    }
}

TEST(LcidTable, LacksNoLcidWindowsKnows) {
    // Every language id (primary language and sublanguage) with each sort order.
    std::vector<LCID> missing;
    for (LCID sort = 0; sort < 16; ++sort) {
        for (LCID languageId = 0; languageId <= 0xFFFF; ++languageId) {
            const LCID lcid = (sort << 16) | languageId;
            std::wstring wsReal;
            if (!RealName(lcid, &wsReal) || platform::FindEnglishLanguageName(lcid) != nullptr) {
                continue;
            }
            if (std::find(std::begin(kDefaultLocales), std::end(kDefaultLocales), lcid) ==
                std::end(kDefaultLocales)) {
                missing.push_back(lcid);
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << "first missing: " << std::hex
                                 << (missing.empty() ? 0 : missing.front()) << ", " << std::dec
                                 << missing.size() << " in all";
}

TEST(LcidTable, DefaultLocalesAreAnsweredByWindowsOnly) {
    for (LCID lcid : kDefaultLocales) {
        std::wstring wsReal;
        EXPECT_TRUE(RealName(lcid, &wsReal)) << std::hex << lcid;
        EXPECT_EQ(platform::FindEnglishLanguageName(lcid), nullptr) << std::hex << lcid;
    }
}

}  // namespace
