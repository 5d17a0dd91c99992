// The locale of the environment as the user's default: one table for both lanes. The Windows
// lane asks Wine, which takes the user's locale from the environment when a process starts.
#ifndef VELMORA_TESTS_PLATFORM_LOCALE_DEFAULT_CASES_H
#define VELMORA_TESTS_PLATFORM_LOCALE_DEFAULT_CASES_H

#include <cstdint>

namespace locale_cases {

struct DefaultLocaleCase {
    const char* szLcAll;  // the value of LC_ALL
    std::uint32_t lcid;   // the user's and the system's default LCID
};

// LCIDs that stand for a default locale: neutral, user, system, custom default, custom
// unspecified, custom user-interface default.
constexpr std::uint32_t kDefaultLocales[] = {0x0000, 0x0400, 0x0800, 0x0C00, 0x1000, 0x1400};

constexpr DefaultLocaleCase kDefaultLocaleCases[] = {
    {"de_DE.UTF-8", 0x0407},
    {"pt_BR", 0x0416},
    {"de_DE@euro", 0x0407},
    {"de_DE.ISO-8859-1", 0x0407},
    {"ja_JP.eucJP", 0x0411},
    {"DE_de", 0x0407},  // letter case does not matter
    {"de-DE", 0x0407},
    {"es_419", 0x580A},
    {"zh_TW.UTF-8", 0x0404},
    {"zh_SG", 0x1004},
    {"nb_NO", 0x0414},
    {"nn_NO", 0x0814},
    {"ga_IE@euro", 0x083C},
    // The script modifiers, and a variant.
    {"sr_RS@latin", 0x241A},
    {"sr_RS@cyrillic", 0x281A},
    {"sr_ME@latin", 0x2C1A},
    {"uz_UZ@cyrillic", 0x0843},
    {"ca_ES@valencia", 0x0803},
    // A language alone: the region Windows takes for it.
    {"de", 0x0407},
    {"de.UTF-8", 0x0407},
    {"pt", 0x0416},
    {"es", 0x0C0A},
    {"zh", 0x0804},
    {"sr", 0x241A},
    {"sr@latin", 0x241A},
    // No locale Windows knows: English (United States).
    {"C", 0x0409},
    {"POSIX", 0x0409},
    {"C.UTF-8", 0x0409},
    {"xx_YY", 0x0409},
    {"de_XX", 0x0409},
    {"sr_RS", 0x0409},  // Serbian needs its script
    {"no_NO", 0x0409},  // Norwegian has no region of its own
    {"iw_IL", 0x0409},  // an old language code
    // No language part: no locale either, not the invariant one (0x007F) of the empty name.
    // Wine, asked with the same LC_ALL, agrees.
    {".UTF-8", 0x0409},
    {"@euro", 0x0409},
    {".", 0x0409},
    {"@latin", 0x0409},
    {"_DE.UTF-8", 0x0409},
};

}  // namespace locale_cases

#endif  // VELMORA_TESTS_PLATFORM_LOCALE_DEFAULT_CASES_H
