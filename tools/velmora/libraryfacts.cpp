#include "libraryfacts.h"

#include <algorithm>

#include "linknames.h"
#include "platform/lcidtable.h"
#include "public/linkmanager.h"

namespace tool {
namespace {

// Edits (insertions, deletions, substitutions, swaps of neighbours) between two texts.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> distance(a.size() + 1,
                                                   std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        distance[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        distance[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t nCost = a[i - 1] == b[j - 1] ? 0 : 1;
            distance[i][j] = std::min(
                {distance[i - 1][j] + 1, distance[i][j - 1] + 1, distance[i - 1][j - 1] + nCost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                distance[i][j] = std::min(distance[i][j], distance[i - 2][j - 2] + 1);
            }
        }
    }
    return distance[a.size()][b.size()];
}

// An LCID's low ten bits name the language; the sublanguage 1 above them its primary region.
constexpr QNCommon::LinkLcid kPrimaryLanguageMask = 0x03FF;
constexpr QNCommon::LinkLcid kPrimaryRegion = 0x0400;

// A link manager that reads no file, for its tables and its language names.
const LinkManager& Library() {
    static const LinkManager linkManager(AgentConfig::FromSettings(std::string()));
    return linkManager;
}

}  // namespace

const std::vector<std::string>& BuiltInLinkKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> result;
        for (int kind = 0; kind < kBuiltInKindCount; ++kind) {
            result.push_back(
                Library().GetLinkKey(static_cast<QNCommon::tagQNProductLinkType>(kind)));
        }
        return result;
    }();
    return keys;
}

const std::set<std::string>& KnownLanguageNames() {
    static const std::set<std::string> names = [] {
        std::set<std::string> result;
        const platform::LanguageNameTable table = platform::AllLanguageNames();
        for (std::size_t i = 0; i < table.count; ++i) {
            const std::string strName = Library().GetLanguageName(table.entries[i].lcid);
            if (!strName.empty()) {
                result.insert(strName);
            }
        }
        return result;
    }();
    return names;
}

namespace {

// An LCID whose language has this name, the primary regional one (such as 0x0409) where
// there is one; false when Windows names no LCID so.
bool FindLcidOf(const std::string& language, QNCommon::LinkLcid* lcid) {
    const platform::LanguageNameTable table = platform::AllLanguageNames();
    bool bFound = false;
    for (std::size_t i = 0; i < table.count; ++i) {
        const QNCommon::LinkLcid lcidEntry = table.entries[i].lcid;
        if (Library().GetLanguageName(lcidEntry) != language) {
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

// Short names tolerate one slip, longer ones two.
std::size_t ToleranceFor(const std::string& name) {
    return name.size() >= 6 ? 2 : 1;
}

}  // namespace

std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    });
    return text;
}

LanguageSelection FindSelection(const AgentConfig& config, const std::string& language) {
    using Way = LanguageSelection::Way;
    QNCommon::LinkLcid lcid = 0;
    if (!FindLcidOf(language, &lcid)) {
        return {Way::NoLcid, 0};
    }
    LinkManager linkManager{AgentConfig(config)};
    if (linkManager.SetLanguage(lcid)) {
        return {Way::SetLanguage, lcid};
    }
    return {linkManager.GetLanguageName(kInitialLcid) == language ? Way::Initial : Way::Refused,
            lcid};
}

bool IsWebAddress(const std::string& address) {
    const std::string strLower = AsciiLower(address.substr(0, 8));
    return strLower.rfind("http://", 0) == 0 || strLower.rfind("https://", 0) == 0;
}

bool LooksLike(const std::string& text, const std::string& name) {
    if (text == name || text.empty()) {
        return false;
    }
    return EditDistance(AsciiLower(text), AsciiLower(name)) <= ToleranceFor(name);
}

std::string FindLookalike(const std::string& text, const std::vector<std::string>& names) {
    std::string strClosest;
    std::size_t nClosest = 0;
    for (const std::string& name : names) {
        if (!LooksLike(text, name)) {
            continue;
        }
        const std::size_t nDistance = EditDistance(AsciiLower(text), AsciiLower(name));
        if (strClosest.empty() || nDistance < nClosest) {
            strClosest = name;
            nClosest = nDistance;
        }
    }
    return strClosest;
}

}  // namespace tool
