// Locale information: the English language name of an LCID, the one item the library asks for,
// and the user's and the system's locale, which on POSIX are the environment's.
#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/lcidtable.h"
#include "platform/posix/winapi.h"

namespace platform {
namespace posix {
namespace {

constexpr LCID kEnglishUnitedStates = 0x0409;

// The locale a category of the C library follows: the first of the variables that is set and
// not empty, as setlocale(category, "") reads them.
std::string LocaleOfCategory(const char* szCategory) {
    for (const char* szVariable : {"LC_ALL", szCategory, "LANG"}) {
        const char* const szValue = std::getenv(szVariable);
        if (szValue != nullptr && *szValue != '\0') {
            return szValue;
        }
    }
    return std::string();
}

// The Windows name of a POSIX locale: language[_territory][.codeset][@modifier] becomes
// language[-Script][-territory][-variant] ("sr_RS.UTF-8@latin" is "sr-Latn-RS").
std::string WindowsLocaleName(const std::string& strPosix) {
    const std::string::size_type at = strPosix.find('@');
    const std::string strModifier = at == std::string::npos ? "" : strPosix.substr(at + 1);
    std::string strName = strPosix.substr(0, std::min(at, strPosix.find('.')));
    for (char& c : strName) {
        if (c == '_') {
            c = '-';
        }
    }
    const std::string::size_type languageEnd = std::min(strName.find('-'), strName.size());
    if (strModifier == "latin") {
        strName.insert(languageEnd, "-Latn");
    } else if (strModifier == "cyrillic") {
        strName.insert(languageEnd, "-Cyrl");
    } else if (strModifier == "valencia") {
        strName += "-valencia";
    }
    return strName;
}

// The LCID of the locale a category follows; English (United States) when it names none that
// Windows knows, as for "C", "POSIX" and ".UTF-8".
LCID LcidOfCategory(const char* szCategory) {
    const std::string strName = WindowsLocaleName(LocaleOfCategory(szCategory));
    // A locale without a language part (".UTF-8", "@euro", ".") names no language; the empty
    // name would otherwise find the invariant locale.
    const bool hasLanguage = !strName.empty() && strName[0] != '-';
    const LCID lcid = hasLanguage ? platform::FindLcidByLocaleName(strName) : 0;
    return lcid != 0 ? lcid : kEnglishUnitedStates;
}

// The locale an LCID that stands for a default locale stands for; any other LCID itself.
LCID ResolveDefaultLocale(LCID locale) {
    switch (locale) {
        case LOCALE_SYSTEM_DEFAULT:
            return GetSystemDefaultLCID();
        case LOCALE_NEUTRAL:
        case LOCALE_USER_DEFAULT:
        case LOCALE_CUSTOM_DEFAULT:
        case LOCALE_CUSTOM_UNSPECIFIED:
        case LOCALE_CUSTOM_UI_DEFAULT:
            return GetUserDefaultLCID();
        default:
            return locale;
    }
}

}  // namespace
}  // namespace posix
}  // namespace platform

using platform::posix::LcidOfCategory;
using platform::posix::ResolveDefaultLocale;

// The user's language, for messages and text, follows LC_MESSAGES; the system's, for the
// character set, LC_CTYPE.
LCID GetUserDefaultLCID() {
    return LcidOfCategory("LC_MESSAGES");
}

LCID GetSystemDefaultLCID() {
    return LcidOfCategory("LC_CTYPE");
}

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
    const wchar_t* const name = platform::FindEnglishLanguageName(ResolveDefaultLocale(locale));
    if (type != LOCALE_SENGLANGUAGE || name == nullptr || size < 0 ||
        (data == nullptr && size != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(std::wcslen(name)) + 1;
    if (size == 0) {
        return needed;
    }
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(data, name, static_cast<std::size_t>(needed));
    return needed;
}
