#include "lcidsearch.h"

#include "platform/lcidtable.h"
#include "public/linkresolver.h"
#include "public/settingsformat.h"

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

}  // namespace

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
