// Locale names to LCIDs in the table against the real LocaleNameToLCID, as Wine provides it.
//
// Where Wine and the table differ: Wine gives "gsw", "ks" and "ks-Arab" no LCID
// (LOCALE_CUSTOM_UNSPECIFIED); the table gives them a locale of the same language, as it does
// for every other name.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/lcidtable.h"

namespace {

std::wstring Widen(const std::string& strAscii) {
    return std::wstring(strAscii.begin(), strAscii.end());
}

std::string Upper(std::string str) {
    for (char& c : str) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return str;
}

TEST(LocaleNames, EveryNameGivesTheLcidWindowsGives) {
    const platform::LanguageNameTable table = platform::AllLanguageNames();
    for (std::size_t i = 0; i < table.count; ++i) {
        const std::string strName = table.entries[i].localeName;
        if (strName.empty()) {
            continue;  // the invariant locale: no name to look up
        }
        const LCID real = LocaleNameToLCID(Widen(strName).c_str(), 0);
        const std::uint32_t found = platform::FindLcidByLocaleName(strName);
        EXPECT_EQ(platform::FindLcidByLocaleName(Upper(strName)), found) << strName;
        if (real == LOCALE_CUSTOM_UNSPECIFIED) {
            ASSERT_NE(platform::FindEnglishLanguageName(found), nullptr) << strName;
            EXPECT_EQ(std::wstring(platform::FindEnglishLanguageName(found)), table.entries[i].name)
                << strName;
        } else {
            EXPECT_EQ(found, real) << strName;
        }
    }
}

TEST(LocaleNames, NamesInOtherLetterCasesGiveTheLcidWindowsGives) {
    for (const char* szName : {"DE-de", "sr-latn", "SR-LATN-RS", "ZH-HANT", "ca-es-VALENCIA",
                               "es-es_TRADNL", "De-De_PhoneB"}) {
        EXPECT_EQ(platform::FindLcidByLocaleName(szName),
                  LocaleNameToLCID(Widen(szName).c_str(), 0))
            << szName;
    }
}

TEST(LocaleNames, NamesWindowsDoesNotKnowGiveNothing) {
    for (const char* szName : {"xx", "de-XX", "sr-RS", "no-NO", "iw-IL", "be-Latn-BY", "en-", "-US",
                               "en-US-", "C", "POSIX"}) {
        EXPECT_EQ(LocaleNameToLCID(Widen(szName).c_str(), 0), 0u) << szName;
        EXPECT_EQ(platform::FindLcidByLocaleName(szName), 0u) << szName;
    }
}

}  // namespace
