// Locale names to LCIDs in the table, in both lanes; the Windows lane also checks every name
// against the real LocaleNameToLCID.
#include "platform/lcidtable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LocaleNames, EveryNameGivesARegionalLocaleOfItsLanguage) {
    const platform::LanguageNameTable table = platform::AllLanguageNames();
    for (std::size_t i = 0; i < table.count; ++i) {
        const platform::LanguageName& entry = table.entries[i];
        if (*entry.localeName == '\0') {
            continue;  // the invariant locale
        }
        const std::uint32_t lcid = platform::FindLcidByLocaleName(entry.localeName);
        ASSERT_NE(platform::FindEnglishLanguageName(lcid), nullptr) << entry.localeName;
        EXPECT_EQ(std::wstring(platform::FindEnglishLanguageName(lcid)), entry.name)
            << entry.localeName;
        // A regional locale stands for itself.
        EXPECT_EQ(platform::FindLcidByLocaleName(platform::FindLocaleName(lcid)), lcid)
            << entry.localeName;
    }
}

TEST(LocaleNames, FindsRegardlessOfLetterCase) {
    struct Case {
        const char* szName;
        std::uint32_t lcid;
    };
    const Case kCases[] = {
        {"de-DE", 0x0407},
        {"DE-de", 0x0407},
        {"de", 0x0407},
        {"es", 0x0C0A},
        {"es-ES_tradnl", 0x040A},
        {"zh-Hant", 0x0C04},
        {"sr-latn", 0x241A},
        {"SR-LATN-RS", 0x241A},
        {"ca-ES-valencia", 0x0803},
        {"de-DE_phoneb", 0x10407},
        {"de-XX", 0},
        {"C", 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(platform::FindLcidByLocaleName(c.szName), c.lcid) << c.szName;
    }
}

}  // namespace
