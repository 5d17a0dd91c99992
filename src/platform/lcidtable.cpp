// The English language names of the LCIDs Windows knows: the names Windows reports for
// LOCALE_SENGLANGUAGE, the language without its country or region (with the script or the
// variant where Windows names it, as in "Serbian (Latin)" or "Chinese (Traditional)").
// Neutral LCIDs (language only), regional LCIDs and the alternative sort orders (phone book,
// stroke count and the like) are all here. The LCIDs that stand for a default locale of the
// user or the system (0x0000, 0x0400, 0x0800, 0x0C00, 0x1000, 0x1400) are not: their language
// is a setting, which GetLocaleInfoW resolves before it asks the table.
#include "platform/lcidtable.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace platform {
namespace {

// Sorted by LCID, ascending, for the binary search below.
constexpr LanguageName kLanguageNames[] = {
    {0x00000001, L"Arabic", "ar"},
    {0x00000002, L"Bulgarian", "bg"},
    {0x00000003, L"Catalan", "ca"},
    {0x00000004, L"Chinese (Simplified)", "zh-Hans"},
    {0x00000005, L"Czech", "cs"},
    {0x00000006, L"Danish", "da"},
    {0x00000007, L"German", "de"},
    {0x00000008, L"Greek", "el"},
    {0x00000009, L"English", "en"},
    {0x0000000A, L"Spanish", "es"},
    {0x0000000B, L"Finnish", "fi"},
    {0x0000000C, L"French", "fr"},
    {0x0000000D, L"Hebrew", "he"},
    {0x0000000E, L"Hungarian", "hu"},
    {0x0000000F, L"Icelandic", "is"},
    {0x00000010, L"Italian", "it"},
    {0x00000011, L"Japanese", "ja"},
    {0x00000012, L"Korean", "ko"},
    {0x00000013, L"Dutch", "nl"},
    {0x00000014, L"Norwegian Bokm\u00e5l", "no"},
    {0x00000015, L"Polish", "pl"},
    {0x00000016, L"Portuguese", "pt"},
    {0x00000017, L"Romansh", "rm"},
    {0x00000018, L"Romanian", "ro"},
    {0x00000019, L"Russian", "ru"},
    {0x0000001A, L"Croatian", "hr"},
    {0x0000001B, L"Slovak", "sk"},
    {0x0000001C, L"Albanian", "sq"},
    {0x0000001D, L"Swedish", "sv"},
    {0x0000001E, L"Thai", "th"},
    {0x0000001F, L"Turkish", "tr"},
    {0x00000020, L"Urdu", "ur"},
    {0x00000021, L"Indonesian", "id"},
    {0x00000022, L"Ukrainian", "uk"},
    {0x00000023, L"Belarusian", "be"},
    {0x00000024, L"Slovenian", "sl"},
    {0x00000025, L"Estonian", "et"},
    {0x00000026, L"Latvian", "lv"},
    {0x00000027, L"Lithuanian", "lt"},
    {0x00000028, L"Tajik (Cyrillic)", "tg"},
    {0x00000029, L"Persian", "fa"},
    {0x0000002A, L"Vietnamese", "vi"},
    {0x0000002B, L"Armenian", "hy"},
    {0x0000002C, L"Azerbaijani (Latin)", "az"},
    {0x0000002D, L"Basque", "eu"},
    {0x0000002E, L"Upper Sorbian", "hsb"},
    {0x0000002F, L"Macedonian", "mk"},
    {0x00000030, L"Southern Sotho", "st"},
    {0x00000031, L"Tsonga", "ts"},
    {0x00000032, L"Tswana", "tn"},
    {0x00000033, L"Venda", "ve"},
    {0x00000034, L"Xhosa", "xh"},
    {0x00000035, L"Zulu", "zu"},
    {0x00000036, L"Afrikaans", "af"},
    {0x00000037, L"Georgian", "ka"},
    {0x00000038, L"Faroese", "fo"},
    {0x00000039, L"Hindi", "hi"},
    {0x0000003A, L"Maltese", "mt"},
    {0x0000003B, L"Northern Sami", "se"},
    {0x0000003C, L"Irish", "ga"},
    {0x0000003D, L"Yiddish", "yi"},
    {0x0000003E, L"Malay", "ms"},
    {0x0000003F, L"Kazakh", "kk"},
    {0x00000040, L"Kyrgyz", "ky"},
    {0x00000041, L"Swahili", "sw"},
    {0x00000042, L"Turkmen", "tk"},
    {0x00000043, L"Uzbek (Latin)", "uz"},
    {0x00000044, L"Tatar", "tt"},
    {0x00000045, L"Bangla", "bn"},
    {0x00000046, L"Punjabi (Gurmukhi)", "pa"},
    {0x00000047, L"Gujarati", "gu"},
    {0x00000048, L"Odia", "or"},
    {0x00000049, L"Tamil", "ta"},
    {0x0000004A, L"Telugu", "te"},
    {0x0000004B, L"Kannada", "kn"},
    {0x0000004C, L"Malayalam", "ml"},
    {0x0000004D, L"Assamese", "as"},
    {0x0000004E, L"Marathi", "mr"},
    {0x0000004F, L"Sanskrit", "sa"},
    {0x00000050, L"Mongolian", "mn"},
    {0x00000051, L"Tibetan", "bo"},
    {0x00000052, L"Welsh", "cy"},
    {0x00000053, L"Khmer", "km"},
    {0x00000054, L"Lao", "lo"},
    {0x00000055, L"Burmese", "my"},
    {0x00000056, L"Galician", "gl"},
    {0x00000057, L"Konkani", "kok"},
    {0x00000058, L"Manipuri (Bangla)", "mni"},
    {0x00000059, L"Sindhi (Arabic)", "sd"},
    {0x0000005A, L"Syriac", "syr"},
    {0x0000005B, L"Sinhala", "si"},
    {0x0000005C, L"Cherokee (Cherokee)", "chr"},
    {0x0000005D, L"Inuktitut (Latin)", "iu"},
    {0x0000005E, L"Amharic", "am"},
    {0x0000005F, L"Central Atlas Tamazight (Latin)", "tzm"},
    {0x00000060, L"Kashmiri (Arabic)", "ks"},
    {0x00000061, L"Nepali", "ne"},
    {0x00000062, L"Western Frisian", "fy"},
    {0x00000063, L"Pashto", "ps"},
    {0x00000064, L"Filipino", "fil"},
    {0x00000065, L"Divehi", "dv"},
    {0x00000066, L"Bini", "bin"},
    {0x00000067, L"Fula (Latin)", "ff"},
    {0x00000068, L"Hausa (Latin)", "ha"},
    {0x0000006A, L"Yoruba", "yo"},
    {0x0000006B, L"Quechua", "quz"},
    {0x0000006C, L"Northern Sotho", "nso"},
    {0x0000006D, L"Bashkir", "ba"},
    {0x0000006E, L"Luxembourgish", "lb"},
    {0x0000006F, L"Kalaallisut", "kl"},
    {0x00000070, L"Igbo", "ig"},
    {0x00000071, L"Kanuri (Latin)", "kr"},
    {0x00000072, L"Oromo", "om"},
    {0x00000073, L"Tigrinya", "ti"},
    {0x00000074, L"Guarani", "gn"},
    {0x00000075, L"Hawaiian", "haw"},
    {0x00000076, L"Latin", "la"},
    {0x00000077, L"Somali", "so"},
    {0x00000078, L"Sichuan Yi", "ii"},
    {0x0000007A, L"Mapuche", "arn"},
    {0x0000007C, L"Mohawk", "moh"},
    {0x0000007E, L"Breton", "br"},
    {0x0000007F, L"Invariant Language", ""},
    {0x00000080, L"Uyghur", "ug"},
    {0x00000081, L"M\u0101ori", "mi"},
    {0x00000082, L"Occitan", "oc"},
    {0x00000083, L"Corsican", "co"},
    {0x00000084, L"Swiss German", "gsw"},
    {0x00000085, L"Yakut", "sah"},
    {0x00000086, L"K\u02bciche\u02bc (Latin)", "quc"},
    {0x00000087, L"Kinyarwanda", "rw"},
    {0x00000088, L"Wolof", "wo"},
    {0x0000008C, L"Persian", "prs"},
    {0x00000091, L"Scottish Gaelic", "gd"},
    {0x00000092, L"Central Kurdish (Arabic)", "ku"},
    {0x00000401, L"Arabic", "ar-SA"},
    {0x00000402, L"Bulgarian", "bg-BG"},
    {0x00000403, L"Catalan", "ca-ES"},
    {0x00000404, L"Chinese (Traditional)", "zh-TW"},
    {0x00000405, L"Czech", "cs-CZ"},
    {0x00000406, L"Danish", "da-DK"},
    {0x00000407, L"German", "de-DE"},
    {0x00000408, L"Greek", "el-GR"},
    {0x00000409, L"English", "en-US"},
    {0x0000040A, L"Spanish", "es-ES_tradnl"},
    {0x0000040B, L"Finnish", "fi-FI"},
    {0x0000040C, L"French", "fr-FR"},
    {0x0000040D, L"Hebrew", "he-IL"},
    {0x0000040E, L"Hungarian", "hu-HU"},
    {0x0000040F, L"Icelandic", "is-IS"},
    {0x00000410, L"Italian", "it-IT"},
    {0x00000411, L"Japanese", "ja-JP"},
    {0x00000412, L"Korean", "ko-KR"},
    {0x00000413, L"Dutch", "nl-NL"},
    {0x00000414, L"Norwegian Bokm\u00e5l", "nb-NO"},
    {0x00000415, L"Polish", "pl-PL"},
    {0x00000416, L"Portuguese", "pt-BR"},
    {0x00000417, L"Romansh", "rm-CH"},
    {0x00000418, L"Romanian", "ro-RO"},
    {0x00000419, L"Russian", "ru-RU"},
    {0x0000041A, L"Croatian", "hr-HR"},
    {0x0000041B, L"Slovak", "sk-SK"},
    {0x0000041C, L"Albanian", "sq-AL"},
    {0x0000041D, L"Swedish", "sv-SE"},
    {0x0000041E, L"Thai", "th-TH"},
    {0x0000041F, L"Turkish", "tr-TR"},
    {0x00000420, L"Urdu", "ur-PK"},
    {0x00000421, L"Indonesian", "id-ID"},
    {0x00000422, L"Ukrainian", "uk-UA"},
    {0x00000423, L"Belarusian", "be-BY"},
    {0x00000424, L"Slovenian", "sl-SI"},
    {0x00000425, L"Estonian", "et-EE"},
    {0x00000426, L"Latvian", "lv-LV"},
    {0x00000427, L"Lithuanian", "lt-LT"},
    {0x00000428, L"Tajik (Cyrillic)", "tg-Cyrl-TJ"},
    {0x00000429, L"Persian", "fa-IR"},
    {0x0000042A, L"Vietnamese", "vi-VN"},
    {0x0000042B, L"Armenian", "hy-AM"},
    {0x0000042C, L"Azerbaijani (Latin)", "az-Latn-AZ"},
    {0x0000042D, L"Basque", "eu-ES"},
    {0x0000042E, L"Upper Sorbian", "hsb-DE"},
    {0x0000042F, L"Macedonian", "mk-MK"},
    {0x00000430, L"Southern Sotho", "st-ZA"},
    {0x00000431, L"Tsonga", "ts-ZA"},
    {0x00000432, L"Tswana", "tn-ZA"},
    {0x00000433, L"Venda", "ve-ZA"},
    {0x00000434, L"Xhosa", "xh-ZA"},
    {0x00000435, L"Zulu", "zu-ZA"},
    {0x00000436, L"Afrikaans", "af-ZA"},
    {0x00000437, L"Georgian", "ka-GE"},
    {0x00000438, L"Faroese", "fo-FO"},
    {0x00000439, L"Hindi", "hi-IN"},
    {0x0000043A, L"Maltese", "mt-MT"},
    {0x0000043B, L"Northern Sami", "se-NO"},
    {0x0000043D, L"Yiddish", "yi-001"},
    {0x0000043E, L"Malay", "ms-MY"},
    {0x0000043F, L"Kazakh", "kk-KZ"},
    {0x00000440, L"Kyrgyz", "ky-KG"},
    {0x00000441, L"Swahili", "sw-KE"},
    {0x00000442, L"Turkmen", "tk-TM"},
    {0x00000443, L"Uzbek (Latin)", "uz-Latn-UZ"},
    {0x00000444, L"Tatar", "tt-RU"},
    {0x00000445, L"Bangla", "bn-IN"},
    {0x00000446, L"Punjabi (Gurmukhi)", "pa-IN"},
    {0x00000447, L"Gujarati", "gu-IN"},
    {0x00000448, L"Odia", "or-IN"},
    {0x00000449, L"Tamil", "ta-IN"},
    {0x0000044A, L"Telugu", "te-IN"},
    {0x0000044B, L"Kannada", "kn-IN"},
    {0x0000044C, L"Malayalam", "ml-IN"},
    {0x0000044D, L"Assamese", "as-IN"},
    {0x0000044E, L"Marathi", "mr-IN"},
    {0x0000044F, L"Sanskrit", "sa-IN"},
    {0x00000450, L"Mongolian", "mn-MN"},
    {0x00000451, L"Tibetan", "bo-CN"},
    {0x00000452, L"Welsh", "cy-GB"},
    {0x00000453, L"Khmer", "km-KH"},
    {0x00000454, L"Lao", "lo-LA"},
    {0x00000455, L"Burmese", "my-MM"},
    {0x00000456, L"Galician", "gl-ES"},
    {0x00000457, L"Konkani", "kok-IN"},
    {0x00000458, L"Manipuri (Bangla)", "mni-IN"},
    {0x00000459, L"Sindhi (Devanagari)", "sd-Deva-IN"},
    {0x0000045A, L"Syriac", "syr-SY"},
    {0x0000045B, L"Sinhala", "si-LK"},
    {0x0000045C, L"Cherokee (Cherokee)", "chr-Cher-US"},
    {0x0000045D, L"Inuktitut (Unified Canadian Aboriginal Syllabics)", "iu-Cans-CA"},
    {0x0000045E, L"Amharic", "am-ET"},
    {0x00000460, L"Kashmiri (Arabic)", "ks-Arab"},
    {0x00000461, L"Nepali", "ne-NP"},
    {0x00000462, L"Western Frisian", "fy-NL"},
    {0x00000463, L"Pashto", "ps-AF"},
    {0x00000464, L"Filipino", "fil-PH"},
    {0x00000465, L"Divehi", "dv-MV"},
    {0x00000466, L"Bini", "bin-NG"},
    {0x00000467, L"Fula (Latin)", "ff-Latn-NG"},
    {0x00000468, L"Hausa (Latin)", "ha-Latn-NG"},
    {0x0000046A, L"Yoruba", "yo-NG"},
    {0x0000046B, L"Quechua", "quz-BO"},
    {0x0000046C, L"Northern Sotho", "nso-ZA"},
    {0x0000046D, L"Bashkir", "ba-RU"},
    {0x0000046E, L"Luxembourgish", "lb-LU"},
    {0x0000046F, L"Kalaallisut", "kl-GL"},
    {0x00000470, L"Igbo", "ig-NG"},
    {0x00000471, L"Kanuri (Latin)", "kr-Latn-NG"},
    {0x00000472, L"Oromo", "om-ET"},
    {0x00000473, L"Tigrinya", "ti-ET"},
    {0x00000474, L"Guarani", "gn-PY"},
    {0x00000475, L"Hawaiian", "haw-US"},
    {0x00000476, L"Latin", "la-VA"},
    {0x00000477, L"Somali", "so-SO"},
    {0x00000478, L"Sichuan Yi", "ii-CN"},
    {0x0000047A, L"Mapuche", "arn-CL"},
    {0x0000047C, L"Mohawk", "moh-CA"},
    {0x0000047E, L"Breton", "br-FR"},
    {0x00000480, L"Uyghur", "ug-CN"},
    {0x00000481, L"M\u0101ori", "mi-NZ"},
    {0x00000482, L"Occitan", "oc-FR"},
    {0x00000483, L"Corsican", "co-FR"},
    {0x00000484, L"Swiss German", "gsw-FR"},
    {0x00000485, L"Yakut", "sah-RU"},
    {0x00000486, L"K\u02bciche\u02bc (Latin)", "quc-Latn-GT"},
    {0x00000487, L"Kinyarwanda", "rw-RW"},
    {0x00000488, L"Wolof", "wo-SN"},
    {0x0000048C, L"Persian", "prs-AF"},
    {0x00000491, L"Scottish Gaelic", "gd-GB"},
    {0x00000492, L"Central Kurdish (Arabic)", "ku-Arab-IQ"},
    {0x00000801, L"Arabic", "ar-IQ"},
    {0x00000803, L"Catalan", "ca-ES-valencia"},
    {0x00000804, L"Chinese (Simplified)", "zh-CN"},
    {0x00000807, L"German", "de-CH"},
    {0x00000809, L"English", "en-GB"},
    {0x0000080A, L"Spanish", "es-MX"},
    {0x0000080C, L"French", "fr-BE"},
    {0x00000810, L"Italian", "it-CH"},
    {0x00000813, L"Dutch", "nl-BE"},
    {0x00000814, L"Norwegian Nynorsk", "nn-NO"},
    {0x00000816, L"Portuguese", "pt-PT"},
    {0x00000818, L"Romanian", "ro-MD"},
    {0x00000819, L"Russian", "ru-MD"},
    {0x0000081D, L"Swedish", "sv-FI"},
    {0x00000820, L"Urdu", "ur-IN"},
    {0x0000082C, L"Azerbaijani (Cyrillic)", "az-Cyrl-AZ"},
    {0x0000082E, L"Lower Sorbian", "dsb-DE"},
    {0x00000832, L"Tswana", "tn-BW"},
    {0x0000083B, L"Northern Sami", "se-SE"},
    {0x0000083C, L"Irish", "ga-IE"},
    {0x0000083E, L"Malay", "ms-BN"},
    {0x00000843, L"Uzbek (Cyrillic)", "uz-Cyrl-UZ"},
    {0x00000845, L"Bangla", "bn-BD"},
    {0x00000846, L"Punjabi (Arabic)", "pa-Arab-PK"},
    {0x00000849, L"Tamil", "ta-LK"},
    {0x00000850, L"Mongolian (Mongolian)", "mn-Mong-CN"},
    {0x00000859, L"Sindhi (Arabic)", "sd-Arab-PK"},
    {0x0000085D, L"Inuktitut (Latin)", "iu-Latn-CA"},
    {0x0000085F, L"Central Atlas Tamazight (Latin)", "tzm-Latn-DZ"},
    {0x00000860, L"Kashmiri (Devanagari)", "ks-Deva-IN"},
    {0x00000861, L"Nepali", "ne-IN"},
    {0x00000867, L"Fula (Latin)", "ff-Latn-SN"},
    {0x0000086B, L"Quechua", "quz-EC"},
    {0x00000873, L"Tigrinya", "ti-ER"},
    {0x00000C01, L"Arabic", "ar-EG"},
    {0x00000C04, L"Chinese (Traditional)", "zh-HK"},
    {0x00000C07, L"German", "de-AT"},
    {0x00000C09, L"English", "en-AU"},
    {0x00000C0A, L"Spanish", "es-ES"},
    {0x00000C0C, L"French", "fr-CA"},
    {0x00000C3B, L"Northern Sami", "se-FI"},
    {0x00000C50, L"Mongolian (Mongolian)", "mn-Mong-MN"},
    {0x00000C51, L"Dzongkha", "dz-BT"},
    {0x00000C6B, L"Quechua", "quz-PE"},
    {0x00001001, L"Arabic", "ar-LY"},
    {0x00001004, L"Chinese (Simplified)", "zh-SG"},
    {0x00001007, L"German", "de-LU"},
    {0x00001009, L"English", "en-CA"},
    {0x0000100A, L"Spanish", "es-GT"},
    {0x0000100C, L"French", "fr-CH"},
    {0x0000101A, L"Croatian", "hr-BA"},
    {0x0000103B, L"Lule Sami", "smj-NO"},
    {0x00001401, L"Arabic", "ar-DZ"},
    {0x00001404, L"Chinese (Traditional)", "zh-MO"},
    {0x00001407, L"German", "de-LI"},
    {0x00001409, L"English", "en-NZ"},
    {0x0000140A, L"Spanish", "es-CR"},
    {0x0000140C, L"French", "fr-LU"},
    {0x0000141A, L"Bosnian (Latin)", "bs-Latn-BA"},
    {0x0000143B, L"Lule Sami", "smj-SE"},
    {0x00001801, L"Arabic", "ar-MA"},
    {0x00001809, L"English", "en-IE"},
    {0x0000180A, L"Spanish", "es-PA"},
    {0x0000180C, L"French", "fr-MC"},
    {0x0000181A, L"Serbian (Latin)", "sr-Latn-BA"},
    {0x0000183B, L"Southern Sami", "sma-NO"},
    {0x00001C01, L"Arabic", "ar-TN"},
    {0x00001C09, L"English", "en-ZA"},
    {0x00001C0A, L"Spanish", "es-DO"},
    {0x00001C0C, L"French", "fr-029"},
    {0x00001C1A, L"Serbian (Cyrillic)", "sr-Cyrl-BA"},
    {0x00001C3B, L"Southern Sami", "sma-SE"},
    {0x00002001, L"Arabic", "ar-OM"},
    {0x00002009, L"English", "en-JM"},
    {0x0000200A, L"Spanish", "es-VE"},
    {0x0000200C, L"French", "fr-RE"},
    {0x0000201A, L"Bosnian (Cyrillic)", "bs-Cyrl-BA"},
    {0x0000203B, L"Skolt Sami", "sms-FI"},
    {0x00002401, L"Arabic", "ar-YE"},
    {0x00002409, L"English", "en-029"},
    {0x0000240A, L"Spanish", "es-CO"},
    {0x0000240C, L"French", "fr-CD"},
    {0x0000241A, L"Serbian (Latin)", "sr-Latn-RS"},
    {0x0000243B, L"Inari Sami", "smn-FI"},
    {0x00002801, L"Arabic", "ar-SY"},
    {0x00002809, L"English", "en-BZ"},
    {0x0000280A, L"Spanish", "es-PE"},
    {0x0000280C, L"French", "fr-SN"},
    {0x0000281A, L"Serbian (Cyrillic)", "sr-Cyrl-RS"},
    {0x00002C01, L"Arabic", "ar-JO"},
    {0x00002C09, L"English", "en-TT"},
    {0x00002C0A, L"Spanish", "es-AR"},
    {0x00002C0C, L"French", "fr-CM"},
    {0x00002C1A, L"Serbian (Latin)", "sr-Latn-ME"},
    {0x00003001, L"Arabic", "ar-LB"},
    {0x00003009, L"English", "en-ZW"},
    {0x0000300A, L"Spanish", "es-EC"},
    {0x0000300C, L"French", "fr-CI"},
    {0x0000301A, L"Serbian (Cyrillic)", "sr-Cyrl-ME"},
    {0x00003401, L"Arabic", "ar-KW"},
    {0x00003409, L"English", "en-PH"},
    {0x0000340A, L"Spanish", "es-CL"},
    {0x0000340C, L"French", "fr-ML"},
    {0x00003801, L"Arabic", "ar-AE"},
    {0x00003809, L"English", "en-ID"},
    {0x0000380A, L"Spanish", "es-UY"},
    {0x0000380C, L"French", "fr-MA"},
    {0x00003C01, L"Arabic", "ar-BH"},
    {0x00003C09, L"English", "en-HK"},
    {0x00003C0A, L"Spanish", "es-PY"},
    {0x00003C0C, L"French", "fr-HT"},
    {0x00004001, L"Arabic", "ar-QA"},
    {0x00004009, L"English", "en-IN"},
    {0x0000400A, L"Spanish", "es-BO"},
    {0x00004409, L"English", "en-MY"},
    {0x0000440A, L"Spanish", "es-SV"},
    {0x00004809, L"English", "en-SG"},
    {0x0000480A, L"Spanish", "es-HN"},
    {0x00004C09, L"English", "en-AE"},
    {0x00004C0A, L"Spanish", "es-NI"},
    {0x0000500A, L"Spanish", "es-PR"},
    {0x0000540A, L"Spanish", "es-US"},
    {0x0000580A, L"Spanish", "es-419"},
    {0x00005C0A, L"Spanish", "es-CU"},
    {0x0000641A, L"Bosnian (Cyrillic)", "bs-Cyrl"},
    {0x0000681A, L"Bosnian (Latin)", "bs-Latn"},
    {0x00006C1A, L"Serbian (Cyrillic)", "sr-Cyrl"},
    {0x0000701A, L"Serbian (Latin)", "sr-Latn"},
    {0x0000703B, L"Inari Sami", "smn"},
    {0x0000742C, L"Azerbaijani (Cyrillic)", "az-Cyrl"},
    {0x0000743B, L"Skolt Sami", "sms"},
    {0x00007804, L"Chinese (Simplified)", "zh"},
    {0x00007814, L"Norwegian Nynorsk", "nn"},
    {0x0000781A, L"Bosnian (Latin)", "bs"},
    {0x0000782C, L"Azerbaijani (Latin)", "az-Latn"},
    {0x0000783B, L"Southern Sami", "sma"},
    {0x00007843, L"Uzbek (Cyrillic)", "uz-Cyrl"},
    {0x00007850, L"Mongolian", "mn-Cyrl"},
    {0x0000785D, L"Inuktitut (Unified Canadian Aboriginal Syllabics)", "iu-Cans"},
    {0x00007C04, L"Chinese (Traditional)", "zh-Hant"},
    {0x00007C14, L"Norwegian Bokm\u00e5l", "nb"},
    {0x00007C1A, L"Serbian (Latin)", "sr"},
    {0x00007C28, L"Tajik (Cyrillic)", "tg-Cyrl"},
    {0x00007C2E, L"Lower Sorbian", "dsb"},
    {0x00007C3B, L"Lule Sami", "smj"},
    {0x00007C43, L"Uzbek (Latin)", "uz-Latn"},
    {0x00007C46, L"Punjabi (Arabic)", "pa-Arab"},
    {0x00007C50, L"Mongolian (Mongolian)", "mn-Mong"},
    {0x00007C59, L"Sindhi (Arabic)", "sd-Arab"},
    {0x00007C5C, L"Cherokee (Cherokee)", "chr-Cher"},
    {0x00007C5D, L"Inuktitut (Latin)", "iu-Latn"},
    {0x00007C5F, L"Central Atlas Tamazight (Latin)", "tzm-Latn"},
    {0x00007C67, L"Fula (Latin)", "ff-Latn"},
    {0x00007C68, L"Hausa (Latin)", "ha-Latn"},
    {0x00007C86, L"K\u02bciche\u02bc (Latin)", "quc-Latn"},
    {0x00007C92, L"Central Kurdish (Arabic)", "ku-Arab"},
    {0x0001007F, L"Invariant Language", "x-IV_mathan"},
    {0x00010407, L"German", "de-DE_phoneb"},
    {0x0001040E, L"Hungarian", "hu-HU_technl"},
    {0x00010437, L"Georgian", "ka-GE_modern"},
    {0x00020804, L"Chinese (Simplified)", "zh-CN_stroke"},
    {0x00021004, L"Chinese (Simplified)", "zh-SG_stroke"},
    {0x00021404, L"Chinese (Traditional)", "zh-MO_stroke"},
    {0x00030404, L"Chinese (Traditional)", "zh-TW_pronun"},
    {0x00040404, L"Chinese (Traditional)", "zh-TW_radstr"},
    {0x00040411, L"Japanese", "ja-JP_radstr"},
    {0x00040C04, L"Chinese (Traditional)", "zh-HK_radstr"},
    {0x00041404, L"Chinese (Traditional)", "zh-MO_radstr"},
    {0x00050804, L"Chinese (Simplified)", "zh-CN_phoneb"},
    {0x00051004, L"Chinese (Simplified)", "zh-SG_phoneb"},
};

// The regional locale that stands for a language without a region, where it is not the
// language's default sublanguage (LCID | 0x0400). Sorted by the first LCID.
constexpr std::uint32_t kRegionalLocaleOfNeutral[][2] = {
    {0x0004, 0x0804},  // zh-Hans
    {0x000A, 0x0C0A},  // es
    {0x003C, 0x083C},  // ga
    {0x0045, 0x0845},  // bn
    {0x0059, 0x0859},  // sd
    {0x005D, 0x085D},  // iu
    {0x005F, 0x085F},  // tzm
    {0x0067, 0x0867},  // ff
    {0x0073, 0x0873},  // ti
    {0x641A, 0x201A},  // bs-Cyrl
    {0x681A, 0x141A},  // bs-Latn
    {0x6C1A, 0x281A},  // sr-Cyrl
    {0x701A, 0x241A},  // sr-Latn
    {0x703B, 0x243B},  // smn
    {0x742C, 0x082C},  // az-Cyrl
    {0x743B, 0x203B},  // sms
    {0x7804, 0x0804},  // zh
    {0x7814, 0x0814},  // nn
    {0x781A, 0x141A},  // bs
    {0x782C, 0x042C},  // az-Latn
    {0x783B, 0x1C3B},  // sma
    {0x7843, 0x0843},  // uz-Cyrl
    {0x7850, 0x0450},  // mn-Cyrl
    {0x785D, 0x045D},  // iu-Cans
    {0x7C04, 0x0C04},  // zh-Hant
    {0x7C14, 0x0414},  // nb
    {0x7C1A, 0x241A},  // sr
    {0x7C28, 0x0428},  // tg-Cyrl
    {0x7C2E, 0x082E},  // dsb
    {0x7C3B, 0x143B},  // smj
    {0x7C43, 0x0443},  // uz-Latn
    {0x7C46, 0x0846},  // pa-Arab
    {0x7C50, 0x0850},  // mn-Mong
    {0x7C59, 0x0859},  // sd-Arab
    {0x7C5C, 0x045C},  // chr-Cher
    {0x7C5D, 0x085D},  // iu-Latn
    {0x7C5F, 0x085F},  // tzm-Latn
    {0x7C67, 0x0867},  // ff-Latn
    {0x7C68, 0x0468},  // ha-Latn
    {0x7C86, 0x0486},  // quc-Latn
    {0x7C92, 0x0492},  // ku-Arab
};

}  // namespace

LanguageNameTable AllLanguageNames() {
    return {kLanguageNames, std::size(kLanguageNames)};
}

namespace {

const LanguageName* FindEntry(std::uint32_t lcid) {
    const LanguageName* const end = std::end(kLanguageNames);
    const LanguageName* const found = std::lower_bound(
        std::begin(kLanguageNames), end, lcid,
        [](const LanguageName& entry, std::uint32_t key) { return entry.lcid < key; });
    return found != end && found->lcid == lcid ? found : nullptr;
}

}  // namespace

const wchar_t* FindEnglishLanguageName(std::uint32_t lcid) {
    const LanguageName* const entry = FindEntry(lcid);
    return entry != nullptr ? entry->name : nullptr;
}

const char* FindLocaleName(std::uint32_t lcid) {
    const LanguageName* const entry = FindEntry(lcid);
    return entry != nullptr ? entry->localeName : nullptr;
}

namespace {

bool EqualIgnoringCase(std::string_view left, std::string_view right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::uint32_t RegionalLcid(std::uint32_t lcid) {
    const auto* const end = std::end(kRegionalLocaleOfNeutral);
    const auto* const found = std::lower_bound(
        std::begin(kRegionalLocaleOfNeutral), end, lcid,
        [](const std::uint32_t(&pair)[2], std::uint32_t key) { return pair[0] < key; });
    if (found != end && (*found)[0] == lcid) {
        return (*found)[1];
    }
    constexpr std::uint32_t kSublanguageDefault = 0x0400;
    if (lcid < kSublanguageDefault && FindEntry(lcid | kSublanguageDefault) != nullptr) {
        return lcid | kSublanguageDefault;
    }
    return lcid;
}

}  // namespace

std::uint32_t FindLcidByLocaleName(std::string_view name) {
    for (const LanguageName& entry : kLanguageNames) {
        if (EqualIgnoringCase(entry.localeName, name)) {
            return RegionalLcid(entry.lcid);
        }
    }
    return 0;
}

}  // namespace platform
