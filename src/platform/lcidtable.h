// The English language name and the locale name of a Windows locale identifier (LCID), kept as
// data, so that the POSIX layer answers GetLocaleInfoW(LOCALE_SENGLANGUAGE) as Windows does.
// Portable: the Windows lane checks every entry against the real GetLocaleInfoW.
#ifndef VELMORA_PLATFORM_LCIDTABLE_H
#define VELMORA_PLATFORM_LCIDTABLE_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

struct LanguageName {
    std::uint32_t lcid;
    const wchar_t* name;     // UTF-16 units, zero-terminated
    const char* localeName;  // as LCIDToLocaleName gives it, such as "de-DE" or "de-DE_phoneb"
};

struct LanguageNameTable {
    const LanguageName* entries;  // sorted by LCID, ascending, each LCID once
    std::size_t count;
};

// Every entry of the table.
LanguageNameTable AllLanguageNames();

// The English name of the language of `lcid`, such as "English" for 0x0409 and 0x0809; null
// for an LCID that Windows does not know.
const wchar_t* FindEnglishLanguageName(std::uint32_t lcid);

// The locale name of `lcid`, such as "de-DE"; null for an LCID that Windows does not know.
const char* FindLocaleName(std::uint32_t lcid);

// The LCID of the locale named `name` as LCIDToLocaleName gives it ("de-DE", "sr-Latn-RS"), in
// any letter case. A name without a region ("de", "sr-Latn") gives the regional locale Windows
// takes for that language (0x0407, 0x241A), as LocaleNameToLCID does. 0 for a name that Windows
// does not know.
std::uint32_t FindLcidByLocaleName(std::string_view name);

}  // namespace platform

#endif  // VELMORA_PLATFORM_LCIDTABLE_H
