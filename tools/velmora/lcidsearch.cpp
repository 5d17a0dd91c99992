#include "lcidsearch.h"

#include <algorithm>
#include <map>

#include "localename.h"
#include "platform/lcidtable.h"
#include "public/linkresolver.h"
#include "public/settingsformat.h"
#include "textmatch.h"

namespace tool {
namespace {

// An LCID's low ten bits name the language; the sublanguage 1 above them its primary region.
constexpr QNCommon::LinkLcid kPrimaryLanguageMask = 0x03FF;
constexpr QNCommon::LinkLcid kPrimaryRegion = 0x0400;

// An LCID whose language has this name, the primary regional one (such as 0x0409) where
// there is one; false when Windows names no LCID so.
bool FindLcidOf(const std::string& language, QNCommon::LinkLcid* lcid) {
    const platform::LanguageNameTable table = platform::AllLanguageNames();
    bool bFound = false;
    for (std::size_t i = 0; i < table.count; ++i) {
        const QNCommon::LinkLcid lcidEntry = table.entries[i].lcid;
        if (settingsformat::LanguageNameOf(lcidEntry) != language) {
            continue;
        }
        if ((lcidEntry & ~kPrimaryLanguageMask) == kPrimaryRegion) {
            *lcid = lcidEntry;
            return true;
        }
        if (!bFound) {
            *lcid = lcidEntry;
            bFound = true;
        }
    }
    return bFound;
}

// An LCID written as Windows documents them: decimal digits, or 0x and hexadecimal digits.
bool ParseLcidText(const std::string& text, QNCommon::LinkLcid* lcid) {
    const bool bHex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string strDigits = bHex ? text.substr(2) : text;
    const char* szDigits = bHex ? "0123456789abcdefABCDEF" : "0123456789";
    if (strDigits.empty() || strDigits.size() > 8 ||
        strDigits.find_first_not_of(szDigits) != std::string::npos) {
        return false;
    }
    *lcid = static_cast<QNCommon::LinkLcid>(std::stoul(strDigits, nullptr, bHex ? 16 : 10));
    return true;
}

// The language names by the lower-case spelling of themselves and of their LCIDs' locale
// names; a name the table gives more than one language keeps the first.
struct NameMaps {
    std::map<std::string, std::string> byLowerCase;
    std::map<std::string, std::string> byLocaleName;
    LookalikeIndex spellings;
};

const NameMaps& LanguageNameMaps() {
    static const NameMaps maps = [] {
        NameMaps result;
        for (const std::string& name : KnownLanguageNames()) {
            result.byLowerCase.emplace(AsciiLower(name), name);
            result.spellings.Add(name);
        }
        const platform::LanguageNameTable table = platform::AllLanguageNames();
        for (std::size_t i = 0; i < table.count; ++i) {
            const std::string strName = settingsformat::LanguageNameOf(table.entries[i].lcid);
            const std::string strLocale = LocaleNameOf(table.entries[i].lcid);
            if (!strName.empty() && !strLocale.empty()) {
                result.byLocaleName.emplace(AsciiLower(strLocale), strName);
            }
        }
        return result;
    }();
    return maps;
}

}  // namespace

LanguageSuggestion SuggestLanguageName(const std::string& text) {
    using From = LanguageSuggestion::From;
    const NameMaps& maps = LanguageNameMaps();
    std::string strLower = AsciiLower(text);
    const auto byCase = maps.byLowerCase.find(strLower);
    if (byCase != maps.byLowerCase.end()) {
        return {From::LetterCase, byCase->second};
    }
    QNCommon::LinkLcid lcid = 0;
    if (ParseLcidText(text, &lcid) && !settingsformat::LanguageNameOf(lcid).empty()) {
        return {From::Lcid, settingsformat::LanguageNameOf(lcid)};
    }
    std::replace(strLower.begin(), strLower.end(), '_', '-');
    const auto byLocale = maps.byLocaleName.find(strLower);
    if (byLocale != maps.byLocaleName.end()) {
        return {From::LocaleName, byLocale->second};
    }
    const std::string strSpelling = maps.spellings.Find(text);
    return {strSpelling.empty() ? From::None : From::Spelling, strSpelling};
}

const std::set<std::string>& KnownLanguageNames() {
    static const std::set<std::string> names = [] {
        std::set<std::string> result;
        const platform::LanguageNameTable table = platform::AllLanguageNames();
        for (std::size_t i = 0; i < table.count; ++i) {
            const std::string strName = settingsformat::LanguageNameOf(table.entries[i].lcid);
            if (!strName.empty()) {
                result.insert(strName);
            }
        }
        return result;
    }();
    return names;
}

LanguageSelection FindSelection(const AgentConfig& config, const std::string& language) {
    using Way = LanguageSelection::Way;
    QNCommon::LinkLcid lcid = 0;
    if (!FindLcidOf(language, &lcid)) {
        return {Way::NoLcid, 0};
    }
    if (LinkResolver(config).Selects(language)) {
        return {Way::SetLanguage, lcid};
    }
    const bool isInitial = settingsformat::LanguageNameOf(settingsformat::kInitialLcid) == language;
    return {isInitial ? Way::Initial : Way::Refused, lcid};
}

}  // namespace tool
