// The user's and the system's locale on POSIX: the environment's, read afresh on every call.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "locale_default_cases.h"
#include "platform/lcidtable.h"

namespace {

using locale_cases::kDefaultLocaleCases;
using locale_cases::kDefaultLocales;

// Clears the locale variables for the test and puts back what the test process had.
class DefaultLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (Saved& saved : m_saved) {
            if (const char* szValue = std::getenv(saved.szName)) {
                saved.strValue = szValue;
            }
        }
        Clear();
    }
    void TearDown() override {
        for (const Saved& saved : m_saved) {
            if (saved.strValue) {
                setenv(saved.szName, saved.strValue->c_str(), 1);
            } else {
                unsetenv(saved.szName);
            }
        }
    }
    void Clear() {
        for (const Saved& saved : m_saved) {
            unsetenv(saved.szName);
        }
    }
    static void Set(const char* szName, const char* szValue) { setenv(szName, szValue, 1); }

private:
    struct Saved {
        const char* szName;
        std::optional<std::string> strValue;
    };
    Saved m_saved[4] = {{"LC_ALL", {}}, {"LC_MESSAGES", {}}, {"LC_CTYPE", {}}, {"LANG", {}}};
};

std::wstring LanguageName(LCID lcid) {
    wchar_t szName[100] = {};
    return GetLocaleInfoW(lcid, LOCALE_SENGLANGUAGE, szName, 100) > 0 ? szName : L"";
}

TEST_F(DefaultLocaleTest, LcAllNamesTheLocaleOfEveryDefault) {
    for (const auto& c : kDefaultLocaleCases) {
        Set("LC_ALL", c.szLcAll);
        EXPECT_EQ(GetUserDefaultLCID(), c.lcid) << c.szLcAll;
        EXPECT_EQ(GetSystemDefaultLCID(), c.lcid) << c.szLcAll;
        const std::wstring wsExpected = platform::FindEnglishLanguageName(c.lcid);
        for (LCID lcid : kDefaultLocales) {
            EXPECT_EQ(LanguageName(lcid), wsExpected) << c.szLcAll << ", LCID " << std::hex << lcid;
        }
    }
}

TEST_F(DefaultLocaleTest, MessagesFollowTheUserAndCharactersTheSystem) {
    struct Case {
        const char* szLcAll;
        const char* szLcMessages;
        const char* szLcCtype;
        const char* szLang;
        LCID user;
        LCID system;
    };
    const Case kCases[] = {
        {nullptr, nullptr, nullptr, nullptr, 0x0409, 0x0409},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", 0x0407, 0x0407},
        {nullptr, "it_IT.UTF-8", nullptr, "de_DE.UTF-8", 0x0410, 0x0407},
        {nullptr, nullptr, "it_IT.UTF-8", "de_DE.UTF-8", 0x0407, 0x0410},
        {"fr_FR.UTF-8", "it_IT.UTF-8", "pt_BR", "de_DE.UTF-8", 0x040C, 0x040C},
        {"", "", "", "pt_BR", 0x0416, 0x0416},                       // empty is unset
        {nullptr, "xx_YY", nullptr, "de_DE.UTF-8", 0x0409, 0x0407},  // no fallback past it
        {"C", nullptr, nullptr, "de_DE.UTF-8", 0x0409, 0x0409},
    };
    for (const Case& c : kCases) {
        Clear();
        const char* const szNames[] = {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"};
        const char* const szValues[] = {c.szLcAll, c.szLcMessages, c.szLcCtype, c.szLang};
        for (int i = 0; i < 4; ++i) {
            if (szValues[i] != nullptr) {
                Set(szNames[i], szValues[i]);
            }
        }
        const std::string strCase = std::string("LC_MESSAGES=") +
                                    (c.szLcMessages ? c.szLcMessages : "-") +
                                    " LC_CTYPE=" + (c.szLcCtype ? c.szLcCtype : "-") +
                                    " LANG=" + (c.szLang ? c.szLang : "-");
        EXPECT_EQ(GetUserDefaultLCID(), c.user) << strCase;
        EXPECT_EQ(GetSystemDefaultLCID(), c.system) << strCase;
        EXPECT_EQ(LanguageName(LOCALE_USER_DEFAULT), platform::FindEnglishLanguageName(c.user))
            << strCase;
        EXPECT_EQ(LanguageName(LOCALE_SYSTEM_DEFAULT), platform::FindEnglishLanguageName(c.system))
            << strCase;
    }
}

}  // namespace
