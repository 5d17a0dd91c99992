// The shape of the LCID table: the binary search relies on it.
#include "platform/lcidtable.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

TEST(LcidTable, IsSortedWithEachLcidOnceAndEveryNameSet) {
    const platform::LanguageNameTable table = platform::AllLanguageNames();
    ASSERT_GT(table.count, 0u);
    for (std::size_t i = 0; i < table.count; ++i) {
        const platform::LanguageName& entry = table.entries[i];
        ASSERT_NE(entry.name, nullptr) << std::hex << entry.lcid;
        ASSERT_NE(entry.localeName, nullptr) << std::hex << entry.lcid;
        EXPECT_GT(std::wcslen(entry.name), 0u) << std::hex << entry.lcid;
        EXPECT_LT(std::wcslen(entry.name), 100u) << std::hex << entry.lcid;  // the caller's buffer
        if (i > 0) {
            EXPECT_LT(table.entries[i - 1].lcid, entry.lcid) << "entry " << i;
        }
    }
}

TEST(LcidTable, FindsEveryEntryAndNothingBetween) {
    const platform::LanguageNameTable table = platform::AllLanguageNames();
    for (std::size_t i = 0; i < table.count; ++i) {
        const platform::LanguageName& entry = table.entries[i];
        EXPECT_EQ(platform::FindEnglishLanguageName(entry.lcid), entry.name);
        EXPECT_EQ(platform::FindLocaleName(entry.lcid), entry.localeName);
        const std::uint32_t next = entry.lcid + 1;
        if (i + 1 == table.count || table.entries[i + 1].lcid != next) {
            EXPECT_EQ(platform::FindEnglishLanguageName(next), nullptr) << std::hex << next;
            EXPECT_EQ(platform::FindLocaleName(next), nullptr) << std::hex << next;
        }
    }
    EXPECT_EQ(platform::FindEnglishLanguageName(0), nullptr);
    EXPECT_EQ(platform::FindEnglishLanguageName(0xFFFFFFFF), nullptr);
    EXPECT_STREQ(platform::FindLocaleName(0x0407), "de-DE");
    EXPECT_STREQ(platform::FindLocaleName(0x10407), "de-DE_phoneb");
    EXPECT_EQ(platform::FindLocaleName(0xFFFFFFFF), nullptr);
}

}  // namespace
